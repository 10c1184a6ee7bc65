#pragma once
#include <QString>

namespace basLTMore {
// The leading number of a text the way the old runtime's Val read it: blanks, tabs and line feeds are
// skipped anywhere, an optional sign, digits with one decimal point and an optional exponent; reading
// stops at the first character that cannot continue the number; no number gives 0.
double ValLeading(const QString &text);
// The same, rounded to a whole number with halves to even (the old integer conversion).
int IntValLeading(const QString &text);
// The numeric value of a system parameter: the leading number of its text, so "01" is 1, "2小时" is 2
// and "" or "abc" is 0.
double SysParaNumber(int code);
}
