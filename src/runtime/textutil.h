#pragma once
#include <QDate>
#include <QString>
#include <QVariant>

// Text and date routines of the common runtime. Positions count characters from 1; byte counts are
// GBK bytes (a Chinese character counts 2).
namespace basLibCommon {

// Trims, folds runs of blanks into one and drops every blank next to a double-byte character, so a
// blank survives only between two single-byte characters. Only the ASCII space is a blank.
QString TrimCjkSpaces(const QString &text);

// Drops leading and trailing blanks: the ASCII space only, so tabs and the ideographic space stay.
QString TrimBlanks(const QString &text);

// Replaces every occurrence of find from position start on; a replacement is never searched again.
// start 0 counts as 1 and is written back; it is 0 when the text has been searched to its end, and
// untouched when text or find is empty.
QString ReplaceStr(const QString &text, const QString &find, const QString &replacement, int &start);
QString ReplaceStr(const QString &text, const QString &find, const QString &replacement);

// The text before the first delimiter; source keeps what follows the delimiter, or becomes empty when
// there is none. An empty delimiter answers "" and leaves source alone.
QString PopToken(QString &source, const QString &delimiter);

// The text between the first start marker and the end marker after it; source keeps only what follows
// the end marker. Without the start marker, or without an end marker after it, both become empty.
QString PopBetween(QString &source, const QString &startMarker, const QString &endMarker);

// True when the text is 2 GBK bytes long: for one character, whether it is a double-byte character.
bool IsDoubleByteChar(const QString &text);

// Number of leading characters of the text that fit in limit GBK bytes without splitting a character,
// less the blanks at the end of that part.
int FitInBytesCount(const QString &text, int limit);

// Normalises a date value or date text ("1998/12/31 10:20", "2008.5.3", "08", "民国97年5月3日") and
// formats it with a format of y, m, d (and h, n, s) letters such as "yyyy-mm-dd" or "yyyy". Answers
// "" for a text without digits and the input as text when it is no date.
QString FormatDateStr(const QVariant &date, const QString &format);

// A date text "yyyy-mm-dd" read as QDate::fromString reads it with the format "yyyy-MM-dd": invalid
// for any other text and for a day the calendar lacks. Dates are read on every scan, and the general
// parser costs more than the rest of a due date's reckoning.
QDate DayOfText(QStringView text);

// A date as the text "yyyy-mm-dd", as QDate::toString writes it with that format; "" when invalid.
QString DayText(QDate day);
}
