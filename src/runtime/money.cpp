/*
 * Converts decimal text to whole fen and scales amounts in integer arithmetic, so no binary
 * fraction enters a sum. readDecimal splits a text into digits and a point position, and fenOf
 * rounds that to fen. parse insists that the whole text was read, while leading accepts whatever
 * number it starts with. The scaling methods multiply in 128 bits and round once, after the
 * division. Unusable input becomes 0, and only parse can tell the caller so.
 */
#include "runtime/money.h"

#include "runtime/QueryResult.h"

#include <optional>

namespace {

// A decimal number as its digits (no leading zeros) and the count of them before the point, which
// may be negative or larger than the digits (0.005 is "5", -2; 1200 is "12", 4).
struct Decimal {
    bool negative = false;
    QByteArray digits;
    int intDigits = 0;
};

// Other scripts' digits are refused, because the code subtracts '0' to get a digit's value.
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Reads sign, digits, point, digits and an exponent ("E", "e", "D" or "d" with its own sign) from s.
// `end` is where reading stopped. nullopt when there is no digit before the exponent.
std::optional<Decimal> readDecimal(const QString &s, qsizetype &end)
{
    Decimal d;
    qsizetype i = 0;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        d.negative = s[i++] == u'-';
    bool anyDigit = false;
    int pointAt = -1;
    QByteArray all;
    for (; i < s.size(); ++i) {
        if (isAsciiDigit(s[i])) {
            all += char(s[i].unicode());
            anyDigit = true;
        } else if (s[i] == u'.' && pointAt < 0) {
            // The point is kept as the number of digits before it: "12.5" is "125" with 2. A
            // second point ends the reading.
            pointAt = int(all.size());
        } else {
            break;
        }
    }
    if (!anyDigit) {
        end = 0;
        return std::nullopt;
    }
    if (pointAt < 0)
        pointAt = int(all.size());
    // Set before the exponent is tried, so an "E" without digits stays unread: "12E" is 12 for
    // leading and a failure for parse.
    end = i;
    if (i < s.size() && (s[i] == u'E' || s[i] == u'e' || s[i] == u'D' || s[i] == u'd')) {
        qsizetype j = i + 1;
        bool expNegative = false;
        if (j < s.size() && (s[j] == u'+' || s[j] == u'-'))
            expNegative = s[j++] == u'-';
        const qsizetype expFrom = j;
        int exponent = 0;
        while (j < s.size() && isAsciiDigit(s[j])) {
            // Stops growing at four digits, so a long exponent cannot overflow the int; its
            // remaining digits are still consumed.
            if (exponent < 1000)
                exponent = exponent * 10 + (s[j].unicode() - '0');
            ++j;
        }
        if (j > expFrom) {
            pointAt += expNegative ? -exponent : exponent;
            end = j;
        }
    }
    qsizetype lead = 0;
    while (lead < all.size() && all[lead] == '0')
        ++lead;
    d.digits = all.mid(lead);
    // Each dropped zero moves the point: "0.005" is read as "0005" with 1, loses three zeros and
    // ends as "5" with -2. A zero amount ends with no digits at all.
    d.intDigits = pointAt - int(lead);
    return d;
}

// The decimal in fen, half away from zero; nullopt beyond 10^15 yuan.
std::optional<qint64> fenOf(const Decimal &d)
{
    if (d.digits.isEmpty())
        return 0;
    const int keep = d.intDigits + 2;  // digits that make whole fen
    // Seventeen digits stay well inside qint64, even after rounding up.
    if (keep > 17)
        return std::nullopt;
    // Below 0.001 yuan, which cannot round up to a fen. A keep of 0 must go on: 0.005 has no whole
    // fen, but its 5 rounds to 1.
    if (keep < 0)
        return 0;
    QByteArray digits = d.digits;
    // Pads with zeros so that digits[keep], the rounding digit, exists: "12" becomes "12000" and
    // gives 1200.
    if (digits.size() < keep + 1)
        digits.append(QByteArray(keep + 1 - digits.size(), '0'));
    qint64 fen = 0;
    for (int k = 0; k < keep; ++k)
        fen = fen * 10 + (digits[k] - '0');
    // The first dropped digit alone decides: 12.345 keeps 1234 and becomes 1235. The sign comes
    // afterwards, so negative halves move away from zero too.
    if (digits[keep] >= '5')
        ++fen;
    return d.negative ? -fen : fen;
}

QString rateText(double rate) { return QString::number(rate, 'g', 15); }
}

Money Money::parse(const QString &text, bool *ok)
{
    const QString s = text.trimmed();
    qsizetype end = 0;
    const std::optional<Decimal> d = readDecimal(s, end);
    const std::optional<qint64> fen = d && end == s.size() ? fenOf(*d) : std::nullopt;
    if (ok)
        *ok = fen.has_value();
    return fromFen(fen.value_or(0));
}

Money Money::leading(const QString &text)
{
    QString s;
    // Blanks are dropped inside the number as well: "1 2.5" reads as 12.50.
    for (const QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            s.append(c);
    qsizetype end = 0;
    const std::optional<Decimal> d = readDecimal(s, end);
    return fromFen(d ? fenOf(*d).value_or(0) : 0);
}

Money Money::of(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return parse(rateText(value.toDouble()));
    default:
        return parse(variantText(value));
    }
}

QString Money::text() const
{
    // The sign is written separately, since -5 / 100 is 0 and would lose it.
    const qint64 a = m_fen < 0 ? -m_fen : m_fen;
    return (m_fen < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 100) + u'.'
        + QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
}

QString Money::shortText() const
{
    QString t = text();
    // Stops at the point at the latest, so zeros of the whole part survive: "100.00" becomes
    // "100." and then "100".
    while (t.endsWith(u'0'))
        t.chop(1);
    if (t.endsWith(u'.'))
        t.chop(1);
    return t;
}

Money Money::scaledBy(const QString &rate) const
{
    const QString s = rate.trimmed();
    qsizetype end = 0;
    const std::optional<Decimal> d = readDecimal(s, end);
    if (!d || end != s.size() || d->digits.size() > 18)
        return {};
    // rate = digits / 10^scale
    int scale = int(d->digits.size()) - d->intDigits;
    __int128 r = 0;
    for (const char c : d->digits)
        r = r * 10 + (c - '0');
    // An exponent can leave fewer digits than whole places: "1.2E3" is 12 with scale -2, so r
    // becomes 1200. The bound stops r before the next multiplication could overflow.
    while (scale < 0) {
        r *= 10;
        ++scale;
        if (r > __int128(1) << 100)
            return {};
    }
    if (scale > 30)
        return {};
    __int128 divisor = 1;
    for (int k = 0; k < scale; ++k)
        divisor *= 10;
    const qint64 a = m_fen < 0 ? -m_fen : m_fen;
    const __int128 product = __int128(a) * r;
    __int128 q = product / divisor;
    // Compares twice the remainder with the divisor to find a half exactly: 10 fen at 0.25 is 250
    // / 100, 2 with remainder 50, so 3.
    if ((product % divisor) * 2 >= divisor)
        ++q;
    // The limit of fenOf, 10^15 yuan, checked before narrowing to qint64; beyond it the result is
    // 0.
    if (q > __int128(100'000'000'000'000'000LL))
        return {};
    const bool negative = (m_fen < 0) != d->negative;
    return fromFen(negative ? -qint64(q) : qint64(q));
}

Money Money::scaledBy(double rate) const { return scaledBy(rateText(rate)); }

// Each share is rounded on its own, so shares need not add up to the amount: 10.00 split over
// three equal fines gives 3.33 each, and the caller has to place the last fen.
Money Money::scaledBy(Money part, Money whole) const
{
    if (whole.m_fen == 0)
        return {};
    // Two 64-bit amounts multiplied need the wider type.
    __int128 product = __int128(m_fen) * part.m_fen;
    __int128 divisor = whole.m_fen;
    const bool negative = (product < 0) != (divisor < 0);
    if (product < 0)
        product = -product;
    if (divisor < 0)
        divisor = -divisor;
    __int128 q = product / divisor;
    if ((product % divisor) * 2 >= divisor)
        ++q;
    return fromFen(negative ? -qint64(q) : qint64(q));
}
