/*
 * Turns the text a card delivers into the card barcode. LoadBarReadRule fills the globals from the
 * settings and an ini file, and ApplyBarReadRule picks one of two ways by gblnBarReadRuleType:
 * joining pieces cut by position, or taking the text behind the fourth equals sign. Segments stay
 * text until a code is read, so a bad number shows at the scan and not while loading.
 */
#include "circ/barreadrule.h"

#include "platform/gbk.h"
#include "platform/settingsstore.h"
#include "runtime/basLibCommon.h"
#include "runtime/raisederror.h"

#include <QFile>
#include <cmath>

namespace basLTFunc {

bool gblnBarReadRuleType = false;
int gintBarReadRuleUsed = 0;
QList<BarReadSegment> gvarBarReadRule;

namespace {

// "True" in any case and any number other than 0 switch on; an empty or other text is false.
bool settingBool(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && v != 0;
}

// Text that is no number, or is out of range, quietly becomes 0, where wholeNumber raises an
// error.
int settingInt(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::fabs(v) <= 32767 ? int(std::nearbyint(v)) : 0;
}

int wholeNumber(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok)
        basLibCommon::RaiseError(13, QStringLiteral("basLTFunc"), QStringLiteral("类型不匹配"));
    if (std::fabs(v) > 32767)
        basLibCommon::RaiseError(6, QStringLiteral("basLTFunc"), QStringLiteral("溢出"));
    return int(std::nearbyint(v));
}

// Mid$ of the code: fewer characters when the code ends earlier, none past its end.
QString midChars(const QString &code, int start, int length)
{
    if (start < 1 || length < 0)
        basLibCommon::RaiseError(5, QStringLiteral("basLTFunc"), QStringLiteral("无效的过程调用或参数"));
    return code.mid(start - 1, length);
}
}

void LoadBarReadRule()
{
    gblnBarReadRuleType = settingBool(platform::GetSetting(QStringLiteral("LT"), QStringLiteral("BarReadRule"),
                                                           QStringLiteral("Type"), QStringLiteral("False")));
    gintBarReadRuleUsed = settingInt(platform::GetSetting(QStringLiteral("LT"), QStringLiteral("BarReadRule"),
                                                          QStringLiteral("Used"), QStringLiteral("0")));
    QFile file(basLibCommon::LocalPath(basLibCommon::GetSysInfo(14).toString() + QStringLiteral("LT\\BarReadRule.ini")));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    gvarBarReadRule.clear();
    // "1,4\n5,3\n" splits into three pieces, the last one empty. A blank line further up stays as
    // a segment of empty texts, on which wholeNumber raises.
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();  // the line break after the last line ends it, it starts no line
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QString text = platform::fromGbk(line);
        const qsizetype comma = text.indexOf(u',');
        gvarBarReadRule.append(comma < 0 ? BarReadSegment{text, QString()}
                                         : BarReadSegment{text.left(comma), text.mid(comma + 1)});
    }
}

QString ApplyBarReadRule(const QString &varCode)
{
    QString code = varCode;
    // Done before either way is chosen, so positions and lengths count the changed code:
    // "AB12*SS*" has five characters afterwards, not eight.
    if (code.endsWith(QLatin1String("*SS*"))) {
        code.chop(4);
        code += QStringLiteral("成");
    }
    if (gblnBarReadRuleType) {
        if (gvarBarReadRule.isEmpty())
            return code;
        QString result;
        for (qsizetype i = 0; i < gvarBarReadRule.size(); ++i) {
            const int start = wholeNumber(gvarBarReadRule[i].start);
            const int length = wholeNumber(gvarBarReadRule[i].length);
            // a code too short for the first segment is no card code of this kind
            if (i == 0 && code.size() < start + length - 1)
                return code;
            result += midChars(code, start, length);
        }
        return result;
    }
    // Characters 8 to 10 must read "025"; other codes pass unchanged.
    if (code.mid(7, 3) != QLatin1String("025"))
        return code;
    QString rest = code;
    // Each pass drops the text up to the next equals sign. "1234567025=a=b=c=876543210" leaves
    // "876543210", and the result is "587654321". With fewer than four signs the result is empty.
    for (int field = 0; field < 4; ++field) {
        const qsizetype eq = rest.indexOf(u'=');
        rest = eq < 0 ? QString() : rest.mid(eq + 1);
    }
    return rest.isEmpty() ? QString() : QStringLiteral("5") + rest.left(8);
}
}
