// The overdue arithmetic of a return, as named cases.
#include "returning/overdue.h"

#include "cachetables.h"

#include <gtest/gtest.h>

using namespace returning;

namespace {

// Checks how the overdue calculation turns a fine rule, a stored due date, a return time and the
// closing calendar into a due date, an overdue count, a fine, a remark and suspension days. Table
// rows carry both inputs and expected results, and one parameterised test copies each row into the
// input, runs the calculation and compares the fields. Separate tests cover the fine kept
// alongside a suspension, a calendar with no open weekday, due dates without a time, and the money
// and question texts. Amounts are compared in whole fen, so no floating-point tolerance is needed.
struct OverdueCase {
    const char *name;
    FineRule rule;
    // A plain day in the day-rule rows; the hour-rule rows append the time directly, with no
    // separator.
    const char *storedDue;
    const char *now;              // server date-time
    const char *closedReturnDay;  // "" unless the closed-library return is on
    bool deduct;
    // When set, the expected fine is zero and the amount is turned into suspension days instead,
    // though the remark still shows the calculation.
    bool suspend;
    QueryResult closeDays;
    // expected
    const char *dueDate;
    // Stays the full count even when closed days are deducted: 40 days late with 5 closed is still
    // 40 here, and only the fine is worked out on 35.
    int overdue;
    int closedDays;
    qint64 fineFen;
    // Empty while the deadline has not passed. An hour loan past its deadline but before the next
    // hour boundary already has "H", with a count of 0.
    const char *timeUnit;
    const char *remark;
    int suspensionDays;
};

// A failing case names itself instead of printing its bytes.
inline void PrintTo(const OverdueCase &c, std::ostream *os) { *os << c.name; }

// Both rates are in fen per day. The first rate applies up to the given number of days, the other
// rate to the days after it.
FineRule days(int grace, int first, qint64 firstFen, qint64 otherFen)
{
    return {QStringLiteral("D"), grace, first, Money::fromFen(firstFen), Money::fromFen(otherFen)};
}
FineRule hours(int grace, int first, qint64 firstFen, qint64 otherFen)
{
    return {QStringLiteral("H"), grace, first, Money::fromFen(firstFen), Money::fromFen(otherFen)};
}

// With no closing period the due date stays put, so these rows show the effect of the rule alone.
const QueryResult kNoClose = testsupport::closeDays({});
// Five closed days inside March, beginning after the due date of 2024-03-01.
const QueryResult kFiveClosed = testsupport::closeDays({{"2024-03-10", "2024-03-14", "0", "01"}});
// A period created after lending that covers the stored due date of 2024-03-01.
const QueryResult kOverDue = testsupport::closeDays({{"2024-02-28", "2024-03-03", "0", "01"}});

std::vector<OverdueCase> cases()
{
    // Day grace only decides whether a fine is due: with 3 days' grace, day 3 is free but day 4
    // charges all 4 days, 4 x 10 = 40 fen. Hour grace moves the due time itself, so 10:00 plus 1
    // hour is counted from 11:00, and 12:30 has crossed one boundary. Deducted closed days are
    // also held against the grace: 14 - 5 = 9 is within 10, so nothing is charged.
    return {
        {"DeadlineEqualsReturnDayIsNotOverdue", days(3, 30, 10, 20), "2024-03-01", "2024-03-0409:00:00", "", false,
         false, kNoClose, "2024-03-01", 0, 0, 0, "", "", 0},
        {"GraceExceededChargesEveryDay", days(3, 30, 10, 20), "2024-03-01", "2024-03-0509:00:00", "", false, false,
         kNoClose, "2024-03-01", 4, 0, 40, "D", "4首期天 * 0.10", 0},
        {"FirstAndAdditionalPeriods", days(0, 30, 10, 20), "2024-03-01", "2024-04-1009:00:00", "", false, false,
         kNoClose, "2024-03-01", 40, 0, 500, "D", "30首期天 * 0.10+10附加天 * 0.20", 0},
        {"ClosedDaysDeductedUnderParameter54", days(0, 30, 10, 20), "2024-03-01", "2024-04-1009:00:00", "", true,
         false, kFiveClosed, "2024-03-01", 40, 5, 400, "D", "已扣减闭馆日5天；30首期天 * 0.10+5附加天 * 0.20", 0},
        {"ClosedDaysNotDeductedWithoutParameter54", days(0, 30, 10, 20), "2024-03-01", "2024-04-1009:00:00", "",
         false, false, kFiveClosed, "2024-03-01", 40, 0, 500, "D", "30首期天 * 0.10+10附加天 * 0.20", 0},
        {"ClosedDaysDownToTheGraceLeaveNoFine", days(10, 30, 10, 20), "2024-03-01", "2024-03-1509:00:00", "", true,
         false, kFiveClosed, "2024-03-01", 14, 5, 0, "D", "已扣减闭馆日5天；", 0},
        {"ClosedPeriodAfterLendingMovesTheDueDate", days(0, 30, 10, 20), "2024-03-01", "2024-03-0509:00:00", "",
         false, false, kOverDue, "2024-03-04", 1, 0, 10, "D", "1首期天 * 0.10", 0},
        {"ClosedReturnDayBeforeTheDeadline", days(0, 30, 10, 20), "2024-03-01", "2024-04-1009:00:00", "2024-02-28",
         false, false, kNoClose, "2024-03-01", 0, 0, 0, "", "", 0},
        {"ClosedReturnDayCountsInsteadOfToday", days(0, 30, 10, 20), "2024-03-01", "2024-04-1009:00:00",
         "2024-03-03", false, false, kNoClose, "2024-03-01", 2, 0, 20, "D", "2首期天 * 0.10", 0},
        {"EmptyRuleCellsChargeEveryDayAtTheAdditionalRate", days(0, 0, 0, 20), "2024-03-01", "2024-03-0609:00:00",
         "", false, false, kNoClose, "2024-03-01", 5, 0, 100, "D", "0首期天 * 0.00+5附加天 * 0.20", 0},
        {"HourDeadlineIsPassedOnEvenWhenOnTime", hours(1, 24, 50, 50), "2024-03-0110:00:00", "2024-03-0110:59:59", "",
         false, false, kNoClose, "2024-03-0111:00:00", 0, 0, 0, "", "", 0},
        {"HourOverdueWithinTheFirstHourCountsNothing", hours(1, 24, 50, 50), "2024-03-0110:00:00",
         "2024-03-0111:30:00", "", false, false, kNoClose, "2024-03-0111:00:00", 0, 0, 0, "H", "0首期小时 * 0.50", 0},
        {"HourBoundariesAreCounted", hours(1, 24, 50, 50), "2024-03-0110:00:00", "2024-03-0112:30:00", "", false,
         false, kNoClose, "2024-03-0111:00:00", 1, 0, 50, "H", "1首期小时 * 0.50", 0},
        {"HoursBeyondTheFirstPeriod", hours(0, 2, 50, 100), "2024-03-0110:00:00", "2024-03-0115:00:00", "", false,
         false, kNoClose, "2024-03-0110:00:00", 5, 0, 400, "H", "2首期小时 * 0.50+3附加小时 * 1.00", 0},
        {"HoursOverMidnight", hours(0, 48, 50, 50), "2024-03-0123:59:00", "2024-03-0200:01:00", "", false, false,
         kNoClose, "2024-03-0123:59:00", 1, 0, 50, "H", "1首期小时 * 0.50", 0},
        {"SuspensionRoundsHalfUp", days(0, 30, 10, 10), "2024-03-01", "2024-03-2609:00:00", "", false, true,
         kNoClose, "2024-03-01", 25, 0, 0, "D", "停借：25首期天 * 0.10", 3},
        {"SuspensionRoundsBelowHalfDown", days(0, 30, 249, 249), "2024-03-01", "2024-03-0209:00:00", "", false, true,
         kNoClose, "2024-03-01", 1, 0, 0, "D", "停借：1首期天 * 2.49", 2},
        {"SuspensionWithoutFineKeepsTheMark", days(0, 30, 10, 20), "2024-03-01", "2024-03-0109:00:00", "", false,
         true, kNoClose, "2024-03-01", 0, 0, 0, "", "停借：", 0},
    };
}

class OverdueTable : public ::testing::TestWithParam<OverdueCase> {};

TEST_P(OverdueTable, Computes)
{
    const OverdueCase &c = GetParam();
    OverdueInput in;
    in.rule = c.rule;
    in.storedDue = QString::fromUtf8(c.storedDue);
    in.serverNow = QString::fromUtf8(c.now);
    // Tests the first character, so an empty string switches the closed-library return off and any
    // day switches it on.
    in.closedLibraryReturn = *c.closedReturnDay != 0;
    in.closedReturnDay = QString::fromUtf8(c.closedReturnDay);
    in.deductClosedDays = c.deduct;
    in.suspend = c.suspend;
    in.closeDays = c.closeDays;
    // The list names closed weekdays, so an empty one leaves the whole week open.
    in.openTimes = testsupport::openTimes({});
    const OverdueResult r = ComputeOverdue(in);
    // Stops the case here on failure, so the remaining fields are not compared for a result that
    // was never computed.
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.dueDate, QString::fromUtf8(c.dueDate));
    EXPECT_EQ(r.overdue, c.overdue);
    EXPECT_EQ(r.closedDays, c.closedDays);
    EXPECT_EQ(r.fineFen.fen(), c.fineFen);
    EXPECT_EQ(r.timeUnit, QString::fromUtf8(c.timeUnit));
    EXPECT_EQ(r.remark, QString::fromUtf8(c.remark));
    EXPECT_EQ(r.suspensionDays, c.suspensionDays);
}

// The row name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Return, OverdueTable, ::testing::ValuesIn(cases()),
                         [](const auto &info) { return std::string(info.param.name); });

// 25 days at 10 fen make 250. That amount must survive in its own field while the fine to be
// charged drops to 0.
TEST(ReturnOverdue, SuspensionKeepsTheComputedFineForTheLogLine)
{
    OverdueInput in;
    in.rule = days(0, 30, 10, 10);
    in.storedDue = QStringLiteral("2024-03-01");
    in.serverNow = QStringLiteral("2024-03-2609:00:00");
    in.suspend = true;
    in.closeDays = kNoClose;
    in.openTimes = testsupport::openTimes({});
    const OverdueResult r = ComputeOverdue(in);
    EXPECT_EQ(r.computedFineFen.fen(), 250);
    EXPECT_EQ(r.fineFen.fen(), 0);
}

// A calendar without an open day keeps the stored due date; an hour rule reads a due date without
// its time part as midnight; only a date that cannot be read fails.
TEST(ReturnOverdue, ClosedCalendarAndDatesWithoutTime)
{
    const QueryResult allClosed = testsupport::openTimes({"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"});
    struct Case {
        // Printed only in failure messages, so unlike the table's names it may contain spaces and
        // punctuation.
        const char *name;
        FineRule rule;
        const char *storedDue, *now;
        bool ok;
        const char *dueDate;
        int overdue;
        qint64 fineFen;
    } cases[] = {
        {"every weekday closed: counted from the stored day", days(0, 30, 10, 20), "2024-03-01", "2024-03-2609:00:00",
         true, "2024-03-01", 25, 250},
        {"hour rule, due day without time: due at midnight", hours(0, 2, 50, 50), "2024-03-01", "2024-03-0103:30:00",
         true, "2024-03-0100:00:00", 3, 150},
        {"hour rule, due day without time, returned the day before", hours(0, 2, 50, 50), "2024-03-01",
         "2024-02-2923:00:00", true, "2024-03-0100:00:00", 0, 0},
        {"an unreadable due date fails", hours(0, 2, 50, 50), "2024-13-01", "2024-03-0103:30:00", false, "", 0, 0},
    };
    // The hour row runs from midnight to 03:30, crossing 3 boundaries: 2 first hours and 1
    // additional at 50 fen each give 150.
    for (const Case &c : cases) {
        OverdueInput in;
        in.rule = c.rule;
        in.storedDue = QString::fromLatin1(c.storedDue);
        in.serverNow = QString::fromLatin1(c.now);
        in.closeDays = kNoClose;
        in.openTimes = allClosed;
        const OverdueResult r = ComputeOverdue(in);
        EXPECT_EQ(r.ok, c.ok) << c.name;
        // A failed result has no date or amounts worth comparing; the row's remaining values are
        // placeholders.
        if (!c.ok)
            continue;
        EXPECT_EQ(r.dueDate, QString::fromLatin1(c.dueDate)) << c.name;
        EXPECT_EQ(r.overdue, c.overdue) << c.name;
        EXPECT_EQ(r.fineFen.fen(), c.fineFen) << c.name;
    }
}

TEST(ReturnOverdue, QuestionAndMoneyTexts)
{
    // The leading W belongs to the message text here, but the desk test reads the shown box
    // without it.
    EXPECT_EQ(OverdueQuestion(40, Money::fromFen(500)), QStringLiteral("W本书已超期40天,需超期违约金5.00元\r\n是否继续还书?"));
    EXPECT_EQ(Money::of(QStringLiteral("0.10")).fen(), 10);
    EXPECT_EQ(Money::of(QVariant(12.5)).fen(), 1250);
    // A null string counts as zero rather than as an error.
    EXPECT_EQ(Money::of(QString()).fen(), 0);
    EXPECT_EQ(Money::fromFen(5).text(), QStringLiteral("0.05"));
    // One suspension day per yuan, rounded half up: 2.50 gives 3 and 2.49 gives 2.
    EXPECT_EQ(SuspensionDaysOf(Money::fromFen(250)), 3);
    EXPECT_EQ(SuspensionDaysOf(Money::fromFen(249)), 2);
    EXPECT_EQ(SuspensionDaysOf(Money()), 0);
}
}
