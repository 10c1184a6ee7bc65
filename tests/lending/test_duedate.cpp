/*
 * Checks how a due date is moved off a location's closed days, how the closed days in a range are
 * counted, and how an hour loan is timed. The tests build closing periods and weekly opening times
 * as in-memory tables, whose data rows start at 2 and fields at 0, and hand them straight to the
 * calculation. Later tests cut one location's rows out of a shared cache, or set the global caches
 * the lend reads, and put those back or empty them at the end.
 */
#include "circ/duedate.h"
#include "lending/lendjob.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"
#include "cfgfolder.h"
#include "cachetables.h"

#include <QDate>
#include <ctime>
#include <gtest/gtest.h>

using namespace lendingtest;
using namespace testsupport;
using basLTFunc::CountClosedDays;
using basLTFunc::strCalcRetDate;

namespace {
// Field names without any rows: no weekday is configured, so only the closing periods can move a
// date.
const QueryResult kNoOpenTimes = table({"morn_open_time", "aftn_open_time", "even_open_time", "week", "location"}, {});

}

// The expected dates follow from two steps repeated until neither applies: a day inside a closing
// period goes to the period's end plus ext_days plus one, and a closed weekday goes on by one day.
// For 05-01 to 05-05 with ext_days 2, both 05-01 and 05-05 become 05-08, while 05-06 stays.
TEST(DueDate, movesPastClosedPeriodsAndClosedWeekdays)
{
    struct Case {
        const char *name, *date;
        // Rows hold begin, end, ext_days and location. An empty or negative ext_days counts as 0.
        QueryResult close;
        // Has an effect only together with withOpenTimes; otherwise the case runs on kNoOpenTimes.
        QStringList closedWeekdays;
        bool withOpenTimes;
        // Moves can chain: 07-02 goes to 07-03 + 1 + 1 = 07-05, which lies in the second period,
        // and from there to 07-06 + 2 + 1 = 07-09. Likewise 05-15 reaches Saturday 05-18 and ends
        // on Monday 05-20.
        const char *expected;
    } cases[] = {
        {"before the period", "2024-04-30", closeDays({{"2024-05-01", "2024-05-05", "2", "01"}}), {}, false, "2024-04-30"},
        {"first day lies inside", "2024-05-01", closeDays({{"2024-05-01", "2024-05-05", "2", "01"}}), {}, false, "2024-05-08"},
        {"last day lies inside", "2024-05-05", closeDays({{"2024-05-01", "2024-05-05", "2", "01"}}), {}, false, "2024-05-08"},
        {"day after the period is open", "2024-05-06", closeDays({{"2024-05-01", "2024-05-05", "2", "01"}}), {}, false, "2024-05-06"},
        {"extra days then closed Wednesday", "2024-05-03", closeDays({{"2024-05-01", "2024-05-05", "2", "01"}}), {"WED"}, true, "2024-05-09"},
        {"ext_days 0", "2024-06-02", closeDays({{"2024-06-01", "2024-06-03", "0", "01"}}), {}, false, "2024-06-04"},
        {"ext_days empty", "2024-06-02", closeDays({{"2024-06-01", "2024-06-03", "", "01"}}), {}, false, "2024-06-04"},
        {"negative ext_days counts 0", "2024-06-02", closeDays({{"2024-06-01", "2024-06-03", "-5", "01"}}), {}, false, "2024-06-04"},
        {"day reached lies in the next period", "2024-07-02",
         closeDays({{"2024-07-01", "2024-07-03", "1", "01"}, {"2024-07-04", "2024-07-06", "2", "01"}}), {}, false, "2024-07-09"},
        {"period ending Thursday, weekend closed", "2024-05-15", closeDays({{"2024-05-14", "2024-05-16", "1", "01"}}),
         {"SAT", "SUN"}, true, "2024-05-20"},
        {"closed Sunday alone", "2024-05-19", closeDays({}), {"SUN"}, true, "2024-05-20"},
        {"closed weekday leads into a period", "2024-05-12", closeDays({{"2024-05-13", "2024-05-14", "0", "01"}}), {"SUN"}, true,
         "2024-05-15"},
        {"nothing configured", "2024-05-18", closeDays({}), {}, false, "2024-05-18"},
        {"empty close_end_day contains nothing", "2024-05-02", closeDays({{"2024-05-01", "", "0", "01"}}), {}, false, "2024-05-02"},
        {"empty close_bgn_day contains everything up to its end", "2020-01-01", closeDays({{"", "2024-08-10", "0", "01"}}), {},
         false, "2024-08-11"},
    };
    for (const Case &c : cases) {
        const QueryResult open = c.withOpenTimes ? openTimes(c.closedWeekdays) : kNoOpenTimes;
        EXPECT_EQ(strCalcRetDate(c.date, c.close, open), c.expected) << c.name;
    }
}

// A weekday is closed when its row has 00:00 for all three opening times; a weekday with no row at
// all must not be taken for closed.
TEST(DueDate, weekdayWithoutRowCountsOpen)
{
    const QueryResult open = table({"morn_open_time", "aftn_open_time", "even_open_time", "week", "location"},
                                   {{"00:00", "00:00", "00:00", "MON", "01"}});
    // 2024-05-13 is a Monday, the one closed day here, so the date moves to Tuesday, which has no
    // row.
    EXPECT_EQ(strCalcRetDate("2024-05-13", closeDays({}), open), "2024-05-14");
    EXPECT_EQ(strCalcRetDate("2024-05-15", closeDays({}), open), "2024-05-15");
}

// With no open weekday to reach, stepping day by day would never end, so the date must come back
// unchanged and the log must name the location.
TEST(DueDate, locationClosedEveryWeekdayKeepsTheDateAndLogsIt)
{
    lendingtest::CfgFolder log;
    const QueryResult open = openTimes({"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"}, "07");
    EXPECT_EQ(strCalcRetDate("2024-05-13", closeDays({}), open), "2024-05-13");
    EXPECT_TRUE(log.errorLog().contains("馆藏地[07]每周七天都闭馆")) << qPrintable(log.errorLog());
}

// The walk over closing periods is bounded, so the table has to be longer than the bound: 11 * 366
// = 4026 closed days against 3660 steps.
TEST(DueDate, closedPeriodsChainedBeyondTheBoundStopAtTheBoundAndAreLogged)
{
    lendingtest::CfgFolder log;
    // one closed day after another for eleven years
    const int days = 11 * 366;
    QueryResult close(days, 4);
    const QDate first(2024, 1, 1);
    for (int i = 0; i < days; ++i) {
        // Begin and end are the same day and ext_days is 0, so each step moves the date by exactly
        // one day and the result shows how many steps were taken.
        const QString d = first.addDays(i).toString("yyyy-MM-dd");
        close.set(i + 2, 0, d);
        close.set(i + 2, 1, d);
        close.set(i + 2, 2, 0);
        close.set(i + 2, 3, QStringLiteral("05"));
    }
    // ten years of steps, one closed day each
    EXPECT_EQ(strCalcRetDate("2024-01-01", close, kNoOpenTimes), first.addDays(3660).toString("yyyy-MM-dd"));
    // The location in the message can only come from the closing rows here, as the opening table
    // is empty.
    EXPECT_TRUE(log.errorLog().contains("馆藏地[05]")) << qPrintable(log.errorLog());
    // a shorter run is walked to its end
    QueryResult shortRun(30, 4);
    // Copies the first 30 rows, 01-01 to 01-30, so the first open day is 01-31.
    for (int i = 0; i < 30; ++i)
        for (int f = 0; f < 4; ++f)
            shortRun.set(i + 2, f, close.at(i + 2, f));
    EXPECT_EQ(strCalcRetDate("2024-01-01", shortRun, kNoOpenTimes), "2024-01-31");
}

// A closing period counts only if it begins within the range, is cut at the range's last day, and
// shares no day twice with another period.
TEST(DueDate, closedDaysOfARange)
{
    // The ext_days of 4 must not be counted: the whole period 03-10 to 03-12 still gives 3.
    const QueryResult one = closeDays({{"2024-03-10", "2024-03-12", "4", "01"}});
    // The union runs from 03-10 to 03-14, so 5 days and not 3 + 4; cut at 03-12 it is 3.
    const QueryResult overlapping = closeDays({{"2024-03-10", "2024-03-12", "0", "01"}, {"2024-03-11", "2024-03-14", "0", "01"}});
    const QueryResult twice = closeDays({{"2024-03-10", "2024-03-12", "0", "01"}, {"2024-03-10", "2024-03-12", "0", "01"}});
    const QueryResult apart = closeDays({{"2024-03-02", "2024-03-03", "0", "01"}, {"2024-03-10", "2024-03-12", "0", "01"}});
    struct Case {
        const char *name, *first, *last;
        // A reference to one of the tables above, which therefore have to outlive the case list.
        const QueryResult &table;
        int days;
    } cases[] = {
        {"range of the first day only", "2024-03-10", "2024-03-10", one, 1},
        {"period wholly inside", "2024-03-01", "2024-03-31", one, 3},
        {"period beginning before the first day adds nothing", "2024-03-11", "2024-03-31", one, 0},
        {"range ends inside the period", "2024-03-01", "2024-03-11", one, 2},
        {"range ends before the period", "2024-03-01", "2024-03-09", one, 0},
        {"overlapping periods count each day once", "2024-03-01", "2024-03-31", overlapping, 5},
        {"the same period twice counts once", "2024-03-01", "2024-03-31", twice, 3},
        {"overlap cut at the last day", "2024-03-01", "2024-03-12", overlapping, 3},
        {"separate periods add up", "2024-03-01", "2024-03-31", apart, 5},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CountClosedDays(c.first, c.last, c.table), c.days) << c.name;
    EXPECT_EQ(CountClosedDays("2024-03-01", "2024-03-31", closeDays({{"2024-03-10", "", "0", "01"}})), 0)
        << "an unreadable period gives 0";
}

// A cut keeps all four fields with their names and the cache's row order; a location without rows
// gives an empty table.
TEST(DueDate, locationTablesAreCutFromTheCachesInCacheOrder)
{
    const QueryResult cache = closeDays({{"2024-01-01", "2024-01-02", "0", "01"},
                                         {"2024-02-01", "2024-02-02", "1", "02"},
                                         {"2024-03-01", "2024-03-02", "2", "01"}});
    const QueryResult mine = basLTFunc::GetLocaCloseDays(cache, "01");
    ASSERT_EQ(mine.recordCount(), 2);
    EXPECT_EQ(mine.fieldCount(), 4);
    EXPECT_EQ(mine.fieldName(1), "close_end_day");
    EXPECT_EQ(mine.text(2, 0), "2024-01-01");
    // The cut is renumbered without gaps: the third cache row, at 4, becomes row 3 because
    // location 02 is left out.
    EXPECT_EQ(mine.text(3, 2), "2");
    EXPECT_EQ(basLTFunc::GetLocaCloseDays(cache, "09").recordCount(), 0);

    QueryResult week = openTimes({"SUN"}, "01");
    const QueryResult other = openTimes({}, "02");
    const QueryResult times = basLTFunc::GetLocaOpenTimes(week, "01");
    EXPECT_EQ(times.recordCount(), 7);
    EXPECT_EQ(basLTFunc::GetLocaOpenTimes(other, "01").recordCount(), 0);
}

// A location's cut is asked for on every scan and kept between them: it must follow its cache when the
// cache changes in place or is read again, and a caller's change to its own cut stays its own.
TEST(DueDate, aLocationsCutFollowsItsCache)
{
    QueryResult cache = closeDays({{"2024-01-01", "2024-01-02", "0", "01"}, {"2024-02-01", "2024-02-02", "1", "02"}});
    EXPECT_EQ(basLTFunc::GetLocaCloseDays(cache, "01").recordCount(), 1);
    QueryResult mine = basLTFunc::GetLocaCloseDays(cache, "01");
    // Writes into the caller's table only; the next request must still give the cache's own date.
    mine.set(2, 0, QStringLiteral("2099-01-01"));
    EXPECT_EQ(basLTFunc::GetLocaCloseDays(cache, "01").text(2, 0), "2024-01-01");

    // Changes one field of the same cache object, so a kept cut that checked only the table's
    // identity or its row count would be stale.
    cache.set(3, 3, QStringLiteral("01"));  // the second period moves to location 01
    const QueryResult moved = basLTFunc::GetLocaCloseDays(cache, "01");
    ASSERT_EQ(moved.recordCount(), 2);
    EXPECT_EQ(moved.text(3, 0), "2024-02-01");
    EXPECT_EQ(basLTFunc::GetLocaCloseDays(cache, "02").recordCount(), 0);

    cache = closeDays({{"2025-05-01", "2025-05-02", "0", "02"}});  // read again
    EXPECT_EQ(basLTFunc::GetLocaCloseDays(cache, "01").recordCount(), 0);
    ASSERT_EQ(basLTFunc::GetLocaCloseDays(cache, "02").recordCount(), 1);
    EXPECT_EQ(basLTFunc::GetLocaCloseDays(cache, "02").text(2, 0), "2025-05-01");
    // the same table as the due date's own cache, where the lend reads it from
    basCodeFunc::gvarCloseDay = cache;
    // This overload takes the location alone and reads the global closing-day cache.
    EXPECT_EQ(basLTFunc::GetLocaCloseDays(QStringLiteral("02")).text(2, 1), "2025-05-02");
    // Emptying the global keeps it from later tests and also shows that the cut for 02 is not
    // served from the earlier table.
    basCodeFunc::gvarCloseDay = QueryResult();
    EXPECT_EQ(basLTFunc::GetLocaCloseDays(QStringLiteral("02")).recordCount(), 0);
}

// An hour loan's due time is the server's date-time text plus the rule's hours, as the return counts
// them, also on the night a daylight saving change skips an hour (Berlin, 2024-03-31 02:00).
TEST(DueDate, hourLoanCountsOnTheServersClockTextAcrossADaylightSavingChange)
{
    // Kept to tell an unset variable, which is null, from an empty one when it is restored.
    const QByteArray savedTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    const QueryResult savedRules = basCodeFunc::gvarCircRule;
    QueryResult rules(1, 4);
    // The rule row's field 2 is the unit, H for hours, and field 3 the number of them.
    rules.set(2, 2, QStringLiteral("H"));
    rules.set(2, 3, 4);
    basCodeFunc::gvarCircRule = rules;

    // Four elapsed hours from 00:30 would read 05:30, because 02:00 to 03:00 is skipped; clock
    // text gives 04:30.
    EXPECT_EQ(lending::LendDueDate(0, QStringLiteral("01"), QStringLiteral("2024-03-3100:30:00")),
              QStringLiteral("2024-03-3104:30:00"));
    // Crosses midnight into 02:30, a time that does not exist on Berlin's clocks that night but
    // must still be returned as text.
    EXPECT_EQ(lending::LendDueDate(0, QStringLiteral("01"), QStringLiteral("2024-03-3022:30:00")),
              QStringLiteral("2024-03-3102:30:00"));

    basCodeFunc::gvarCircRule = savedRules;
    if (savedTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", savedTz);
    // The C library rereads TZ here, so later tests run in the zone they started with.
    tzset();
}
