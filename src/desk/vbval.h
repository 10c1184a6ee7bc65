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

// The parameters compared with a number, each read here alone so that every reader agrees ("1.0" and
// "1abc" are 1, "1.5" is not).
// Credit points are in use (system parameter 50 is 1).
bool CreditPointsOn();
// The rounding of the amount the fine dialog proposes (system parameter 9: 0, 1 or 2; any other value
// leaves the amount as it was).
double FineRounding();
// A reservation's own location is a pick-up place (system parameter 41 is 1).
bool PregOwnLocationTakes();
}
