/*
 * Turns lines of the two circulation logs into the column values of circ_recover. Raw bytes go
 * through ReadLogLine, then PreparedLine, then StageLine, which checks the type against the
 * format, splits the line and brings its time into one notation with StampText. The functions
 * share no state; a refused line is reported through the return value and an optional error text.
 */
#include "recovery/logline.h"

#include "platform/gbk.h"

#include <QDateTime>
#include <QIODevice>

#include <algorithm>

namespace recovery {

namespace {
constexpr int kOnlineFields = 9;
constexpr int kOfflineFields = 6;
}

LogFormat FormatOfType(const QString &circType)
{
    // The test is case-sensitive; offline lines meet it because PreparedLine upper-cases them.
    return circType.startsWith(u'O') ? LogFormat::Offline : LogFormat::Online;
}

bool SplitLogLine(const QString &line, LogFormat format, QStringList *fields, QString *error)
{
    QStringList parts = line.split(u'|');
    const int need = format == LogFormat::Online ? kOnlineFields : kOfflineFields;
    if (parts.size() < need) {
        if (error)
            *error = QStringLiteral("日志记录字段数不足（应为%1个，实为%2个）").arg(need).arg(parts.size());
        fields->clear();
        return false;
    }
    // With 11 fields, field 10 becomes the worker and field 9 the location; fields 6 to 8 are
    // joined again with the separator, which leaves nine. The worker has to be taken first, as it
    // stands last.
    if (format == LogFormat::Online && parts.size() > kOnlineFields) {
        const QString worker = parts.takeLast();
        const QString location = parts.takeLast();
        const QString attachment = parts.mid(6).join(u'|');
        parts = parts.mid(0, 6);
        parts << attachment << location << worker;
    }
    *fields = parts;
    return true;
}

QString StampText(const QString &text)
{
    // The first form that fits wins, so 2024/3/5 8:05:09 comes out as 2024-03-0508:05:09.
    static const char *const forms[] = {"yyyy-MM-ddHH:mm:ss", "yyyy-MM-dd HH:mm:ss", "yyyy/MM/dd HH:mm:ss",
                                        "yyyy/M/d H:mm:ss",   "yyyy-M-d H:mm:ss"};
    const QString t = text.trimmed();
    for (const char *form : forms) {
        const QDateTime at = QDateTime::fromString(t, QString::fromLatin1(form));
        if (at.isValid())
            return at.toString(QStringLiteral("yyyy-MM-ddHH:mm:ss"));
    }
    for (const char *form : {"yyyy-MM-dd", "yyyy/MM/dd", "yyyy/M/d", "yyyy-M-d"}) {
        const QDate day = QDate::fromString(t, QString::fromLatin1(form));
        if (day.isValid())
            return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("00:00:00");
    }
    return text;
}

QString ReadLogLine(QIODevice &in, bool *wholeGbk)
{
    QByteArray bytes = in.readLine();
    while (bytes.endsWith('\n') || bytes.endsWith('\r'))
        bytes.chop(1);
    const QString text = platform::fromGbk(bytes);
    // GBK holds no replacement character: one stands for bytes that did not read; nor does a log name
    // a character of the user-defined area, where stray bytes such as FF or FE 80 land
    if (wholeGbk)
        *wholeGbk = std::none_of(text.cbegin(), text.cend(), [](QChar c) {
            return c == QChar::ReplacementCharacter || c.category() == QChar::Other_PrivateUse;
        });
    return text;
}

QString PreparedLine(const QString &rawLine, LogFormat format)
{
    return format == LogFormat::Online ? rawLine.trimmed() : rawLine.toUpper().trimmed();
}

bool StageLine(const QString &preparedLine, LogFormat format, StagedLine *out, QString *error)
{
    // The type is compared before the split, so a six-field OL line in the online log is refused
    // for its type and not for its length. The upper-casing serves this comparison; the staged
    // type keeps the line's own case.
    const QString type = preparedLine.section(u'|', 0, 0).trimmed().toUpper();
    const bool online = type == QLatin1String("L") || type == QLatin1String("R");
    const bool offline = type == QLatin1String("OL") || type == QLatin1String("OR");
    if ((format == LogFormat::Offline && online) || (format == LogFormat::Online && offline)) {
        if (error)
            *error = QStringLiteral("日志记录类型不符（应为%1，实为%2）")
                         .arg(format == LogFormat::Offline ? QStringLiteral("OL或OR") : QStringLiteral("L或R"), type);
        return false;
    }
    QStringList f;
    if (!SplitLogLine(preparedLine, format, &f, error))
        return false;
    // Reached after a successful split, so a refused line leaves *out untouched. Online fields 4
    // to 6 get no column of their own but survive in the remark, which holds the whole line.
    out->type = f[0];
    out->time = StampText(f[1]);
    out->readerId = f[2];
    out->bookId = f[3];
    if (format == LogFormat::Online) {
        out->location = f[7];
        out->worker = f[8];
    } else {
        out->location = f[4];
        out->worker = f[5];
    }
    out->remark = preparedLine;
    return true;
}
}
