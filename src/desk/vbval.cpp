#include "desk/vbval.h"

#include "runtime/basLibCommon.h"

#include <cmath>
#include <limits>

namespace basLTMore {

double ValLeading(const QString &text)
{
    QString number;
    bool digits = false, point = false, exponent = false, expDigits = false;
    for (const QChar c : text) {
        if (c == u' ' || c == u'\t' || c == u'\n')
            continue;
        if ((c == u'+' || c == u'-') && (number.isEmpty() || (exponent && number.back().toUpper() == u'E'))) {
            number += c;
        } else if (c >= u'0' && c <= u'9') {
            number += c;
            (exponent ? expDigits : digits) = true;
        } else if (c == u'.' && !point && !exponent) {
            number += c;
            point = true;
        } else if ((c == u'e' || c == u'E' || c == u'd' || c == u'D') && digits && !exponent) {
            number += u'E';
            exponent = true;
        } else {
            break;
        }
    }
    if (!digits)
        return 0;
    if (exponent && !expDigits)
        number = number.left(number.indexOf(u'E'));
    return number.toDouble();
}

int IntValLeading(const QString &text)
{
    const double v = std::nearbyint(ValLeading(text));
    // Checked before the cast, which is undefined for a double outside the int range; such a value
    // gives 0.
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
        return 0;
    return static_cast<int>(v);
}

double SysParaNumber(int code)
{
    return ValLeading(variantText(basLibCommon::GetSysPara(code)));
}

bool CreditPointsOn() { return SysParaNumber(50) == 1; }

double FineRounding() { return SysParaNumber(9); }

bool PregOwnLocationTakes() { return SysParaNumber(41) == 1; }
}
