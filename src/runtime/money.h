#pragma once
// An amount of money in whole fen (0.01 yuan). Amounts come in as decimal text (a numeric column is
// read through its text) and are added, compared and scaled as whole fen, so a sum of fines never
// lands a hair above the limit it equals and "pay all" leaves nothing behind.
//
// Rounding to the fen is half away from zero, as the display format "0.00" rounds: 0.005 is 0.01,
// -0.005 is -0.01.
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <compare>

class Money
{
public:
    constexpr Money() = default;
    static constexpr Money fromFen(qint64 fen)
    {
        Money m;
        m.m_fen = fen;
        return m;
    }

    // A whole decimal text ("12.5", " -0.10 ", "1.2E3"), rounded to the fen. An empty text, one that
    // is not a number, or one beyond 10^15 yuan gives 0 with ok false.
    static Money parse(const QString &text, bool *ok = nullptr);
    // The leading number of a text, as the old runtime's Val reads it (blanks ignored, reading stops at the first
    // character that cannot continue the number; "12.50元" is 12.50), rounded to the fen; 0 when the
    // text does not begin with a number.
    static Money leading(const QString &text);
    // A value as the desk holds it: a number through its decimal text (a numeric column holding 0.1 is
    // 10 fen), a text as parse() reads it; NULL, empty or not a number is 0.
    static Money of(const QVariant &value);

    constexpr qint64 fen() const { return m_fen; }
    // For display seams and the few interfaces that take a number; never for arithmetic.
    double toDouble() const { return double(m_fen) / 100.0; }
    // "0.00": "12.50", "0.05", "-3.00".
    QString text() const;
    // The shortest decimal form, as a number shows in a label: "0", "1.5", "12.35", "-0.05".
    QString shortText() const;

    // The amount with its last digit in "0.00" replaced by 0 (12.37 is 12.30, -12.37 is -12.30).
    constexpr Money truncatedToJiao() const { return fromFen(m_fen - m_fen % 10); }
    // The amount times a count (of days, hours, copies).
    constexpr Money times(qint64 count) const { return fromFen(m_fen * count); }
    // The amount times a decimal rate ("1.5", "0.8"), rounded to the fen. A rate that is not a number
    // gives 0.
    Money scaledBy(const QString &rate) const;
    // The same with a rate held as a number: the rate is read through its 15-digit decimal text, so
    // 1.15 counts as 1.15 and not as the binary fraction just below it.
    Money scaledBy(double rate) const;
    // The amount times part / whole, rounded to the fen: the share of a payment that falls on one fine
    // among several. A whole of 0 gives 0.
    Money scaledBy(Money part, Money whole) const;

    constexpr Money operator-() const { return fromFen(-m_fen); }
    constexpr Money &operator+=(Money o)
    {
        m_fen += o.m_fen;
        return *this;
    }
    constexpr Money &operator-=(Money o)
    {
        m_fen -= o.m_fen;
        return *this;
    }
    friend constexpr Money operator+(Money a, Money b) { return fromFen(a.m_fen + b.m_fen); }
    friend constexpr Money operator-(Money a, Money b) { return fromFen(a.m_fen - b.m_fen); }
    friend constexpr bool operator==(Money a, Money b) = default;
    friend constexpr std::strong_ordering operator<=>(Money a, Money b) = default;

private:
    qint64 m_fen = 0;
};
