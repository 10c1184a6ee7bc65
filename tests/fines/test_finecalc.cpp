// The dialog's arithmetic without the window: the proposed amount, points, the recompute of one fine
// and the amounts the pay box accepts.
#include "fines/finecalc.h"

#include <gtest/gtest.h>

using namespace fines;

TEST(FineCalc, ProposedAmountByRoundingMode)
{
    struct Case {
        double mode;
        qint64 payable;
        const char *expected;
    } cases[] = {
        {0, 996, "9.90"}, {1, 996, "9.90"}, {0, 1237, "12.30"}, {1, 0, "0.00"},
        {2, 996, "10.00"}, {2, 1234, "12.30"}, {2, 1235, "12.40"}, {5, 996, "kept"}, {-1, 996, "kept"},
        {1.5, 996, "kept"}, {0.5, 996, "kept"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ProposedPayText(c.mode, Money::fromFen(c.payable), QStringLiteral("kept")), QString::fromLatin1(c.expected))
            << c.mode << " " << c.payable;
}

TEST(FineCalc, RecomputeCountsEveryDayOnceTheGraceIsPassed)
{
    const RecomputeRule rule{3, 10, Money::fromFen(10), Money::fromFen(20)};  // grace 3, 10 days at 0.10, then 0.20
    struct Case {
        const char *due, *ret;
        int closed;
        qint64 fen;
        const char *remark;
    } cases[] = {
        {"2024-03-01", "2024-03-15", 2, 140, "已扣减闭馆日2天；10首期天 * 0.10+2附加天 * 0.20"},
        {"2024-03-01", "2024-03-04", 0, 0, ""},                         // d - grace = 0
        {"2024-03-01", "2024-03-06", 2, 0, "已扣减闭馆日2天；"},          // net 3 days: still within the grace
        {"2024-03-01", "2024-03-05", 0, 40, "4首期天 * 0.10"},           // within the first period, grace included
        {"2024-03-01", "2024-03-03", 5, 0, "已扣减闭馆日5天；"},          // more closed days than days late
        {"2024-03-0112:00:00", "2024-03-1109:30:00", 0, 100, "10首期天 * 0.10"},  // the dates' first 10 characters
        {"2024-03-01", "2024-03-31", 0, 500, "10首期天 * 0.10+20附加天 * 0.20"},  // returned today
    };
    const QDate today(2024, 3, 31);
    for (const Case &c : cases) {
        const RecomputedFine f = RecomputeFine(QString::fromLatin1(c.due), QString::fromLatin1(c.ret), c.closed, rule, today);
        EXPECT_TRUE(f.datesRead) << c.due << " " << c.ret;
        EXPECT_EQ(f.fine.fen(), c.fen) << c.due << " " << c.ret;
        EXPECT_EQ(f.remark, QString::fromUtf8(c.remark)) << c.due << " " << c.ret;
    }
}

// A row written outside the desk whose due or return date does not read is kept as stored, and so is
// one returned after today: no loan has come back on a day still to come.
TEST(FineCalc, RecomputeLeavesARowWithADateThatDoesNotRead)
{
    const RecomputeRule rule{3, 10, Money::fromFen(10), Money::fromFen(20)};
    const char *const dates[][2] = {
        {"2024-03-01", ""}, {"2024-03-01", "2026-13-45"}, {"", "2024-03-11"}, {"2024-02-30", "2024-03-11"},
        {"2024-03-01", "9999-12-31"}, {"2024-03-01", "2024-04-01"},
    };
    for (const auto &d : dates) {
        const RecomputedFine f = RecomputeFine(QString::fromLatin1(d[0]), QString::fromLatin1(d[1]), 2, rule,
                                               QDate(2024, 3, 31));
        EXPECT_FALSE(f.datesRead) << d[0] << " " << d[1];
    }
}

TEST(FineCalc, PointsLowerTheCashPartAndAreCapped)
{
    // rate -10: ten points are 0.10 yuan
    struct Case {
        const char *box;
        bool ticked;
        qint64 available, payIn;
        const char *points;
        qint64 value, pay;
        bool tooMany;
    } cases[] = {
        {"50", true, 120, 990, "50", 50, 940, false},
        {"-50", false, 120, 990, "50", 0, 990, false},   // a pasted minus sign goes on the next tick
        {"500", true, 120, 990, "120", 120, 870, false}, // no more than the reader has
        {"120", true, 120, 100, "0", 0, 100, true},      // more than the payment needs
        {"", true, 120, 100, "0", 0, 100, false},
        {"15", true, 120, 100, "15", 15, 85, false},
    };
    for (const Case &c : cases) {
        const PointsTick t = TickPoints(QString::fromLatin1(c.box), c.ticked, c.available, Money::fromFen(c.payIn), -10);
        EXPECT_EQ(t.pointsText, QString::fromLatin1(c.points)) << c.box;
        EXPECT_EQ(t.value.fen(), c.value) << c.box;
        EXPECT_EQ(t.pay.fen(), c.pay) << c.box;
        EXPECT_EQ(t.tooMany, c.tooMany) << c.box;
    }
    EXPECT_EQ(PointsValue(15, -20).fen(), 8);  // 0.075 yuan, half away from zero
    EXPECT_EQ(PointsValue(15, 0).fen(), 0);
}

TEST(FineCalc, PayBoxTakesOnlyPlainAmounts)
{
    const struct {
        const char *text;
        bool ok;
        qint64 fen;
    } cases[] = {{"12.3", true, 1230}, {"12", true, 1200}, {"0.05", true, 5}, {" 7.50 ", true, 750},
                 {"12.3.4", false, 0}, {"-1", false, 0}, {"abc", false, 0}, {"", false, 0}, {"1.234", false, 0},
                 {".5", true, 50}, {" .05 ", true, 5}, {"5.", true, 500}, {".", false, 0}, {" . ", false, 0},
                 {"1e3", false, 0}, {"12345678901234567890", false, 0}, {"123456789.99", true, 12345678999}};
    for (const auto &c : cases) {
        Money amount = Money::fromFen(-1);
        EXPECT_EQ(ParsePayText(QString::fromLatin1(c.text), amount), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(amount.fen(), c.fen) << c.text;
    }
    Money amount;
    EXPECT_FALSE(ParsePayText(QStringLiteral("１２"), amount));  // full-width digits
}
