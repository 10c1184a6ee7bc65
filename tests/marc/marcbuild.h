/*
 * Turns pairs of tag and data into a record text with leader, directory and fields, and can run
 * such a text through the parser to hand a test a filled MarcRecord. Callers join sub() pieces
 * into field data without a terminator, because iso2709() adds one to each field.
 */
#pragma once
// Builds ISO 2709 record texts for the tests, lengths and offsets in GBK bytes.
#include "platform/gbk.h"
#include "runtime/marc/MarcRecord.h"

#include <QList>
#include <QPair>
#include <QString>

namespace marctest {

inline const QChar SF(0x1F), FT(0x1E), RT(0x1D);

inline QString sub(QChar code, const QString &value) { return QString(SF) + code + value; }

using Fields = QList<QPair<QString, QString>>;

inline QString iso2709(const Fields &fields, bool recordEnd = true)
{
    QString dir, body;
    int pos = 0;
    for (const auto &[tag, data] : fields) {
        const QString text = data + FT;
        const int n = platform::gbkLength(text);
        dir += tag + QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')) + QStringLiteral("%1").arg(pos, 5, 10, QLatin1Char('0'));
        body += text;
        pos += n;
    }
    dir += FT;
    // The leader takes 24 characters. Two fields with three-character tags give a directory of 2 ×
    // 12 + 1 = 25, so base is 49.
    const int base = 24 + int(dir.size());
    // Counts the record terminator even when recordEnd is false, so that text is one byte shorter
    // than its leader says.
    const int total = base + pos + 1;
    const QString leader = QStringLiteral("%1nam0 22%2   450 ")
                               .arg(total, 5, 10, QLatin1Char('0'))
                               .arg(base, 5, 10, QLatin1Char('0'));
    return leader + dir + body + (recordEnd ? QString(RT) : QString());
}

inline basBMFunc::MarcRecord parsed(const QString &text, const QString &type = QStringLiteral("C"))
{
    basBMFunc::MarcRecord rec;
    rec.MarcType = basBMFunc::FixedText(type, 1);
    basBMFunc::ParseIso2709(platform::toGbk(text), rec);
    return rec;
}
}
