#pragma once
// The overdue arithmetic of a return: how late the copy comes back, how many closed days were
// deducted, the fine with the text that shows how it was reached, and the suspension days that
// replace the fine where the library suspends instead of fining. Pure functions: the caller hands in
// the rule's figures, the dates and the location's calendar.
//
// Dates are texts "yyyy-mm-dd", date-times "yyyy-mm-ddhh:mm:ss".
#include "runtime/QueryResult.h"
#include "runtime/money.h"

#include <QString>
#include <QVariant>

namespace returning {

// The figures of a circulation rule the arithmetic reads (an empty rule cell reads 0).
struct FineRule {
    QString timeUnit;        // "D" days; anything else counts in hours
    int grace = 0;           // unfine_ext_days: days or hours without a fine
    int firstPeriod = 0;     // fst_fine_days: length of the first period, days or hours
    Money firstRateFen;      // fst_fine_price per day or hour
    Money otherRateFen;      // other_fine_price per day or hour beyond the first period
};
// The rule's figures from a row of the rule cache (columns 2, 20, 21, 22, 23).
FineRule FineRuleOf(const QueryResult &circRule, int row);

struct OverdueInput {
    FineRule rule;
    QString storedDue;        // lend_lst.norm_ret_date as stored
    QString serverNow;        // "yyyy-mm-ddhh:mm:ss"
    bool closedLibraryReturn = false;  // the return is dated on closedReturnDay
    QString closedReturnDay;  // "yyyy-mm-dd", the day picked at the desk
    bool deductClosedDays = false;     // system parameter 54 is 1
    bool suspend = false;              // system parameter 45 is 1
    QueryResult closeDays;    // the copy's location: closed periods (day rules only)
    QueryResult openTimes;    // the copy's location: opening times (day rules only)
};

struct OverdueResult {
    bool ok = true;           // false: the calendar leaves no open day for the due date, or a date
    QString error;            // cannot be read; error says which
    bool calendarFault = false;
    QString dueDate;          // passed on as norm_ret_date: the moved due day, or the hour deadline
    QString returnDay;        // day rules: the day the return is dated
    int overdue = 0;          // whole days or hour boundaries; 0 when not overdue
    int closedDays = 0;       // closed days deducted (day rules with deduction)
    Money computedFineFen;    // the fine as reached, before it turns into a suspension
    Money fineFen;            // the fine recorded: 0 when suspending
    QString remark;
    QString timeUnit;         // "D", "H" or "" when not overdue
    int suspensionDays = 0;   // the fine rounded half up to whole days; 0 unless suspending
};

// The whole computation. Day rules move the stored due date past closed periods created after the
// loan, count calendar days from the due date to the return day (the grace is a threshold: once it is
// passed every net day is charged) and may deduct closed days. Hour rules count the hour boundaries
// passed after the deadline (due time plus grace hours), which is also the due date passed on.
OverdueResult ComputeOverdue(const OverdueInput &in);

// Suspension days of a fine: whole yuan, plus one when the fraction is half a yuan or more.
int SuspensionDaysOf(Money fine);

// The question before an overdue return ("W..." request for ShowMsg). Days are named also for hour
// rules, and the count is the one before closed days were deducted.
QString OverdueQuestion(int overdue, Money fine);
}
