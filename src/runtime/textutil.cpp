/*
 * Trims, cuts and replaces text, measures it in GBK bytes and turns loosely written dates into
 * formatted ones. PopToken and PopBetween shorten the caller's string as they read it, so repeated
 * calls walk through it. FormatDateStr reduces its input to digits and dashes, lets
 * parseDashedDate check it against the calendar and has formatDate write it out. DayOfText and
 * DayText are the direct way for the fixed yyyy-mm-dd form. No routine keeps state between calls.
 */
#include "runtime/textutil.h"

#include "platform/gbk.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

namespace basLibCommon {
namespace {

bool isDoubleByteAt(const QString &text, qsizetype i)
{
    // A position outside the text answers false, so TrimCjkSpaces can ask about the neighbours of
    // the first and last character.
    return i >= 0 && i < text.size() && platform::gbkCharBytes(text, i) == 2;
}

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

QString pad2(int v) { return QString::number(v).rightJustified(2, u'0'); }

// The date and time codes of the format language the callers use; other characters are copied.
QString formatDate(const QDate &date, const QString &format)
{
    QString out;
    // Tells minutes from months: an m after an h is a minute. Separators leave the flag set, so
    // "hh:mm" gives "00:00" and not the month.
    bool afterHour = false;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i).toLower();
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run).toLower() == c)
            ++run;
        switch (c.unicode()) {
        case 'y':
            if (run >= 4)
                out += QString::number(date.year()).rightJustified(4, u'0');
            else if (run >= 2)
                out += pad2(date.year() % 100);
            else
                out += QString::number(date.dayOfYear());
            // A single y is the day of the year: 1 February gives 32.
            break;
        case 'm':
            if (afterHour)
                out += run >= 2 ? QStringLiteral("00") : QStringLiteral("0");
            else
                out += run >= 2 ? pad2(date.month()) : QString::number(date.month());
            afterHour = false;
            break;
        case 'd':
            out += run >= 2 ? pad2(date.day()) : QString::number(date.day());
            break;
        case 'h':
        case 'n':
        case 's':
            // The input is a date without a time, so hours, minutes and seconds are written as
            // zeros.
            out += run >= 2 ? QStringLiteral("00") : QStringLiteral("0");
            afterHour = c == u'h';
            break;
        default:
            out += format.mid(i, run);
            break;
        }
        if (c != u'h' && c != u'm' && c.isLetter())
            afterHour = false;
        i += run;
    }
    return out;
}

// Year-month-day or year-month with "-" between the parts; a year of one or two digits is read the
// way the system reads a short year (00-29 this century, 30-99 the last).
bool parseDashedDate(const QString &text, QDate *date)
{
    const QStringList parts = text.split(u'-');
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    // The day starts at 1, so "2008-05" is read as 1 May 2008.
    int v[3] = {0, 0, 1};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        v[i] = parts[i].toInt(&ok);
        if (!ok || parts[i].isEmpty())
            return false;
    }
    const qsizetype yearDigits = parts[0].size();
    if (yearDigits == 3 || yearDigits > 4)
        return false;
    if (yearDigits <= 2)
        v[0] += v[0] < 30 ? 2000 : 1900;
    *date = QDate(v[0], v[1], v[2]);
    return date->isValid();
}
}

QString TrimBlanks(const QString &text)
{
    // For a text of blanks only, from runs up to to, the second loop has nothing left and the
    // result is empty.
    qsizetype from = 0, to = text.size();
    while (from < to && text.at(from) == u' ')
        ++from;
    while (to > from && text.at(to - 1) == u' ')
        --to;
    return text.mid(from, to - from);
}

QString TrimCjkSpaces(const QString &text)
{
    const QString trimmed = TrimBlanks(text);
    if (trimmed.isEmpty())
        return QString();
    // Folding comes first so that every blank left has a non-blank on both sides. The second pass
    // can then judge a blank by its two direct neighbours: "a  b 中 c" folds to "a b 中 c" and ends
    // as "a b中c".
    QString folded;
    folded.reserve(trimmed.size());
    for (QChar c : trimmed) {
        if (c == u' ' && folded.endsWith(u' '))
            continue;
        folded += c;
    }
    QString out;
    out.reserve(folded.size());
    for (qsizetype i = 0; i < folded.size(); ++i) {
        if (folded.at(i) == u' ' && (isDoubleByteAt(folded, i - 1) || isDoubleByteAt(folded, i + 1)))
            continue;
        out += folded.at(i);
    }
    return out;
}

QString ReplaceStr(const QString &text, const QString &find, const QString &replacement, int &start)
{
    if (text.isEmpty() || find.isEmpty())
        return text;
    if (start == 0)
        start = 1;
    // A negative start is handed back unchanged, with the text as it was.
    if (start < 0)
        return text;
    QString result = text;
    qsizetype from = start - 1;
    for (;;) {
        const qsizetype at = result.indexOf(find, from);
        if (at < 0)
            break;
        result.replace(at, find.size(), replacement);
        // Going on behind the replacement ends the loop even when the replacement contains find:
        // "a" to "aa" turns "aba" into "aabaa".
        from = at + replacement.size();
    }
    start = 0;
    return result;
}

QString ReplaceStr(const QString &text, const QString &find, const QString &replacement)
{
    int start = 1;
    return ReplaceStr(text, find, replacement, start);
}

QString PopToken(QString &source, const QString &delimiter)
{
    if (source.isEmpty() || delimiter.isEmpty())
        return QString();
    const qsizetype at = source.indexOf(delimiter);
    if (at < 0) {
        // The last token has no delimiter behind it: "a,b" answers "a", then "b", and leaves
        // source empty.
        const QString token = source;
        source.clear();
        return token;
    }
    const QString token = source.left(at);
    source = source.mid(at + delimiter.size());
    return token;
}

QString PopBetween(QString &source, const QString &startMarker, const QString &endMarker)
{
    const qsizetype at = source.indexOf(startMarker);
    if (at < 0) {
        source.clear();
        return QString();
    }
    const qsizetype from = at + startMarker.size();
    // An empty end marker would match at once at from, so it is counted as not found. With "<" and
    // ">", "x<a>y" answers "a" and leaves "y".
    const qsizetype end = endMarker.isEmpty() ? -1 : source.indexOf(endMarker, from);
    if (end < 0) {
        source.clear();
        return QString();
    }
    const QString between = source.mid(from, end - from);
    source = source.mid(end + endMarker.size());
    return between;
}

bool IsDoubleByteChar(const QString &text)
{
    return !text.isEmpty() && platform::gbkLength(text) == 2;
}

int FitInBytesCount(const QString &text, int limit)
{
    // A text that fits whole keeps its trailing blanks in the count; only a cut text loses them.
    if (platform::gbkLength(text) <= limit)
        return int(text.size());
    // "中文 ab" is 7 bytes long; with limit 5 the first three characters fit, and dropping the blank
    // at the cut answers 2. A negative limit counts as 0.
    qsizetype n = platform::gbkFitUnits(text, qMax(limit, 0));
    while (n > 0 && text.at(n - 1) == u' ')
        --n;
    return int(n);
}

QString FormatDateStr(const QVariant &date, const QString &format)
{
    QString input;
    if (date.typeId() == QMetaType::QDate) {
        input = date.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    } else if (date.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = date.toDateTime();
        input = dt.toString(dt.time() == QTime(0, 0) ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    } else {
        input = date.toString();
    }

    const bool minguo = input.startsWith(QStringLiteral("民国")) || input.startsWith(QStringLiteral("民國"));
    qsizetype first = 0;
    while (first < input.size() && !isAsciiDigit(input.at(first)))
        ++first;
    QString t = input.mid(first);
    qsizetype end = 0;
    // The scan stops at the first character that cannot belong to a numeric date, which drops a
    // time: "1998/12/31 10:20" leaves "1998/12/31". "民国97年" leaves "97".
    while (end < t.size() && (isAsciiDigit(t.at(end)) || t.at(end) == u'.' || t.at(end) == u'-' || t.at(end) == u'/'))
        ++end;
    t.truncate(end);
    if (t.isEmpty())
        return QString();

    if (t.size() == 2) {
        bool ok = false;
        const int year = t.toInt(&ok);
        // Two characters need not be two digits: "5-" ends here and is answered as it came in.
        if (!ok)
            return input;
        // A bare short year gets its century here: 民国 97 becomes 2008, otherwise "08" becomes 2008
        // and "98" 1998. It has four digits by the time parseDashedDate sees it.
        if (minguo)
            t = QString::number(year + 1911);
        else
            t.prepend(year > 50 ? QStringLiteral("19") : QStringLiteral("20"));
    }
    // A year alone becomes its January, because parseDashedDate wants at least two parts; "2008"
    // ends as 1 January 2008.
    if (t.size() == 4)
        t += QStringLiteral("-01");
    for (QChar &c : t) {
        if (!isAsciiDigit(c))
            c = u'-';
    }

    // The year alone is taken without the calendar check, so "2008.13" still answers "2008".
    if (format.compare(QStringLiteral("yyyy"), Qt::CaseInsensitive) == 0)
        return t.left(4);
    QDate d;
    if (!parseDashedDate(t, &d))
        return input;
    // The result is held to the format's length; "yyyy-mm-dd" writes ten characters for ten and
    // loses nothing.
    return formatDate(d, format).left(format.size());
}
}

namespace basLibCommon {

QDate DayOfText(QStringView text)
{
    const auto digit = [&](int i) { return text[i].unicode() - u'0'; };
    const auto isDigit = [&](int i) { return text[i].unicode() >= u'0' && text[i].unicode() <= u'9'; };
    // Only the exact shape with ASCII digits is worked out by hand; any other text goes to the
    // general parser below.
    if (text.size() == 10 && text[4] == u'-' && text[7] == u'-' && isDigit(0) && isDigit(1) && isDigit(2)
        && isDigit(3) && isDigit(5) && isDigit(6) && isDigit(8) && isDigit(9)) {
        const int y = digit(0) * 1000 + digit(1) * 100 + digit(2) * 10 + digit(3);
        // year 0 is no year to the parser either; left to it so that both stay alike
        if (y > 0)
            return QDate(y, digit(5) * 10 + digit(6), digit(8) * 10 + digit(9));
    }
    return QDate::fromString(text.toString(), QStringLiteral("yyyy-MM-dd"));
}

QString DayText(QDate day)
{
    if (!day.isValid())
        return {};
    const int y = day.year();
    // The digit arithmetic below writes exactly four year digits, so other years go through Qt.
    if (y < 1 || y > 9999)
        return day.toString(QStringLiteral("yyyy-MM-dd"));
    const int m = day.month(), d = day.day();
    const char16_t text[10] = {char16_t(u'0' + y / 1000),     char16_t(u'0' + y / 100 % 10), char16_t(u'0' + y / 10 % 10),
                               char16_t(u'0' + y % 10),       u'-',                          char16_t(u'0' + m / 10),
                               char16_t(u'0' + m % 10),       u'-',                          char16_t(u'0' + d / 10),
                               char16_t(u'0' + d % 10)};
    // The array has no closing zero, so its length is passed; QString copies the characters before
    // the array goes out of scope.
    return QString(reinterpret_cast<const QChar *>(text), 10);
}
}
