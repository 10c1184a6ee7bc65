// Money in whole fen: reading amounts, rounding them to the fen and the jiao, writing them, and
// arithmetic that lands exactly where decimal arithmetic does.
#include "runtime/money.h"

#include <gtest/gtest.h>

namespace {

// The name column becomes the suffix of the generated test's name, so it must be unique in the
// table and hold just letters, digits or underscores, as GoogleTest requires. The text is UTF-8,
// and rows with ok false still state an amount, which is zero.
struct ParseRow {
    const char *name;
    const char *text;
    qint64 fen;
    bool ok;
};

// Rounding is half away from zero on the decimal digits: 0.005 gives 1 fen, -0.005 gives -1, and
// 0.00499999 gives 0. The largest amount has 17 digits in fen, more than a double can hold
// exactly, so a parser that went through a double would miss it.
const ParseRow kParse[] = {
    {"PlainTwoDecimals", "12.37", 1237, true},
    {"OneDecimal", "0.1", 10, true},
    {"WholeYuan", "3", 300, true},
    {"BlanksAround", "  2.70 ", 270, true},
    {"LeadingPoint", ".5", 50, true},
    {"TrailingPoint", "5.", 500, true},
    {"PlusSign", "+1.25", 125, true},
    {"Negative", "-0.20", -20, true},
    {"HalfFenRoundsUp", "0.005", 1, true},
    {"NegativeHalfFenRoundsAwayFromZero", "-0.005", -1, true},
    {"JustBelowHalfFen", "0.00499999", 0, true},
    {"HalfAfterManyDigits", "2.675", 268, true},  // the binary double of 2.675 lies below it
    {"Exponent", "1.2E3", 120000, true},
    {"NegativeExponent", "125e-2", 125, true},
    {"LargestAmount", "999999999999999.99", 99999999999999999, true},
    {"TooLarge", "10000000000000000", 0, false},
    {"Empty", "", 0, false},
    {"NotANumber", "abc", 0, false},
    {"TrailingText", "12.50元", 0, false},
    {"TwoPoints", "1.2.3", 0, false},
    {"SignAlone", "-", 0, false},
};

class MoneyParse : public ::testing::TestWithParam<ParseRow>
{
};

TEST_P(MoneyParse, ReadsDecimalTextToTheFen)
{
    const ParseRow &r = GetParam();
    // Starts as the opposite of the expected answer, so a parse that never writes the flag fails
    // the row.
    bool ok = !r.ok;
    EXPECT_EQ(Money::parse(QString::fromUtf8(r.text), &ok).fen(), r.fen);
    EXPECT_EQ(ok, r.ok);
}

INSTANTIATE_TEST_SUITE_P(Money, MoneyParse, ::testing::ValuesIn(kParse),
                         [](const auto &info) { return std::string(info.param.name); });
}

TEST(Money, LeadingNumberOfAText)
{
    // Unlike parse, leading takes what it can from the front and yields zero when the text does
    // not start with a number. Blanks inside the number are skipped, so " 3 5.1" reads as 35.10,
    // and an exponent mark without digits is dropped, so "7e" is 7.00.
    const struct {
        const char *text;
        qint64 fen;
    } rows[] = {
        {"12.50元", 1250}, {" 3 5.1", 3510}, {"-0.5x", -50}, {"元12", 0}, {"", 0}, {"1e2y", 10000}, {"7e", 700},
    };
    for (const auto &r : rows)
        EXPECT_EQ(Money::leading(QString::fromUtf8(r.text)).fen(), r.fen) << r.text;
}

TEST(Money, ValuesAsTheDeskHoldsThem)
{
    // a numeric column arrives as a double; its decimal text is the amount
    EXPECT_EQ(Money::of(QVariant(0.1)).fen(), 10);
    EXPECT_EQ(Money::of(QVariant(2.7)).fen(), 270);
    // The double nearest 1.005 lies slightly below it, so multiplying by 100 and rounding would
    // give 100. Getting 101 needs the short decimal text first, then half-up rounding.
    EXPECT_EQ(Money::of(QVariant(1.005)).fen(), 101);
    EXPECT_EQ(Money::of(QVariant(12.5)).fen(), 1250);
    EXPECT_EQ(Money::of(QVariant(-3.0)).fen(), -300);
    EXPECT_EQ(Money::of(QVariant(4)).fen(), 400);
    EXPECT_EQ(Money::of(QVariant(QStringLiteral("0.10"))).fen(), 10);
    // A null value and unreadable text both count as zero; this call has no flag to tell them from
    // a real 0.00.
    EXPECT_EQ(Money::of(QVariant()).fen(), 0);
    EXPECT_EQ(Money::of(QVariant(QStringLiteral("n/a"))).fen(), 0);
}

TEST(Money, Texts)
{
    // text() keeps two decimals, while shortText() drops trailing zeros and then a bare point: 50
    // fen is "0.50" and "0.5", 15000 is "150.00" and "150". The row of -5 guards the sign when the
    // whole part is zero.
    const struct {
        qint64 fen;
        const char *text;
        const char *shortText;
    } rows[] = {
        {0, "0.00", "0"},       {5, "0.05", "0.05"},    {50, "0.50", "0.5"},       {1235, "12.35", "12.35"},
        {15000, "150.00", "150"}, {-5, "-0.05", "-0.05"}, {-300, "-3.00", "-3"},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(Money::fromFen(r.fen).text(), QLatin1String(r.text));
        EXPECT_EQ(Money::fromFen(r.fen).shortText(), QLatin1String(r.shortText));
    }
}

// The fine dialog's proposals: the last digit of "0.00" replaced by 0, and the same after adding 0.05.
TEST(Money, JiaoProposals)
{
    // Truncation goes toward zero, so -1237 becomes -1230. Adding 5 fen first rounds positive
    // amounts half up: 1235 + 5 = 1240 stays 1240, but 1234 + 5 = 1239 falls to 1230. For -1237
    // the sum is -1232, again -1230, so the trick does not round negatives to the nearest jiao.
    const struct {
        qint64 fen, truncated, halfUp;
    } rows[] = {
        {1237, 1230, 1240}, {1235, 1230, 1240}, {1234, 1230, 1230}, {1230, 1230, 1230}, {9, 0, 10}, {0, 0, 0},
        {-1237, -1230, -1230},
    };
    for (const auto &r : rows) {
        const Money m = Money::fromFen(r.fen);
        EXPECT_EQ(m.truncatedToJiao().fen(), r.truncated) << r.fen;
        EXPECT_EQ((m + Money::fromFen(5)).truncatedToJiao().fen(), r.halfUp) << r.fen;
    }
}

TEST(Money, SumsAndComparisonsAreExact)
{
    // as doubles, 0.10 + 2.70 + 0.20 is a hair above 3.00
    const Money sum = Money::parse(QStringLiteral("0.10")) + Money::parse(QStringLiteral("2.70"))
        + Money::parse(QStringLiteral("0.20"));
    EXPECT_EQ(sum, Money::parse(QStringLiteral("3.00")));
    EXPECT_FALSE(sum > Money::fromFen(300));
    EXPECT_TRUE(sum < Money::fromFen(301));
    // A default Money must be zero for this running total to work. Ten additions of 0.1 as doubles
    // would end just below 1.
    Money total;
    for (int i = 0; i < 10; ++i)
        total += Money::fromFen(10);
    EXPECT_EQ(total, Money::fromFen(100));
    total -= Money::fromFen(100);
    EXPECT_EQ(total, Money());
    EXPECT_EQ((-Money::fromFen(5)).fen(), -5);
    EXPECT_EQ((Money::fromFen(5) - Money::fromFen(7)).fen(), -2);
}

TEST(Money, TimesCountAndScaledByRate)
{
    EXPECT_EQ(Money::fromFen(10).times(27).fen(), 270);  // 27 days at 0.10
    // The product is rounded once, half away from zero: 333 x 0.5 = 166.5 gives 167, and 101 x
    // 0.005 = 0.505 gives 1. A rate that is empty or not a number makes the result zero, not the
    // unchanged amount.
    const struct {
        qint64 fen;
        const char *rate;
        qint64 result;
    } rows[] = {
        {10000, "1.5", 15000}, {10000, "1.15", 11500}, {333, "0.5", 167}, {-333, "0.5", -167},
        {101, "0.005", 1},     {100, "0.004", 0},      {100, "2E1", 2000}, {100, "x", 0},
        {100, "", 0},          {100, "-1.5", -150},
    };
    for (const auto &r : rows)
        EXPECT_EQ(Money::fromFen(r.fen).scaledBy(QString::fromLatin1(r.rate)).fen(), r.result) << r.fen << " x " << r.rate;
    // a share of a payment: 10.00 spread over fines of 1.00 and 2.00
    EXPECT_EQ(Money::fromFen(1000).scaledBy(Money::fromFen(100), Money::fromFen(300)).fen(), 333);
    // 1000 x 200 / 300 = 666.67 rounds to 667, which with the 333 above restores 1000. That is not
    // guaranteed: by the half-fen row below, two equal halves of 1 fen would each round to 1.
    EXPECT_EQ(Money::fromFen(1000).scaledBy(Money::fromFen(200), Money::fromFen(300)).fen(), 667);
    EXPECT_EQ(Money::fromFen(-1000).scaledBy(Money::fromFen(200), Money::fromFen(300)).fen(), -667);
    EXPECT_EQ(Money::fromFen(1).scaledBy(Money::fromFen(1), Money::fromFen(2)).fen(), 1);  // half a fen
    // A zero whole gives a zero share, so callers need no check before dividing.
    EXPECT_EQ(Money::fromFen(1000).scaledBy(Money::fromFen(100), Money()).fen(), 0);
    // a rate held as a double counts as its decimal text
    EXPECT_EQ(Money::fromFen(10000).scaledBy(1.15).fen(), 11500);
    EXPECT_EQ(Money::fromFen(20000).scaledBy(0.0025).fen(), 50);
}
