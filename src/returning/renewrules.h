#pragma once
// The renewal's own checks of a loan under its circulation rule, and the new due date. Both desk
// renewals (by item barcode, for the reader on screen) run them in the same order.
//
// Dates are texts "yyyy-mm-dd" compared as texts; "today" is the server date. A refusal has been
// shown when a function answers -1; the caller ends its transaction and the call.
#include "runtime/QueryResult.h"

#include <QString>

namespace renewal {

// The copy as the renewals read it (item joined with its title, location and holdings row).
struct RenewItem {
    QString propNo, marcRecNo, location, callNo, barCode, bookStatCode, bookLendFlag;
    QString lendGrd;       // the title's lending grade
    QString circTypeCode;  // the title's circulation type
    QString retLocation, price, shelfNo;
};

// The statement of the item row for a barcode (columns in RenewItem's order).
QString RenewItemQuery(const QString &barcode);
// 1 found (the first row is used), 0 no copy has the barcode, -1 the query failed (error pending).
int ReadRenewItem(const QString &barcode, RenewItem &item);

// The loan as the checks read it.
struct RenewLoan {
    QString certId;        // the loan's reader
    QString redrTypeCode;  // his reader type
    QString lendDate, normRetDate, renewDate, asbackDate, ruleNo, attachment, lendFlag;
    int renewTimes = 0;
    int asbackTimes = 0;
};

// Columns of a cached circ_rule row that the renewal reads.
enum RuleCol {
    RuleNo = 0, RuleTimeUnit = 2, RuleRenewYsno = 7, RuleMaxRenewTimes = 8, RuleRenewBefExpDays = 9,
    RuleFstRenewDays = 10, RuleAddRenewDays = 11, RuleRenewCalcFlag = 31
};

// True when the refusal may go on: a supervisor lifted it (basLTMore::CheckAdmAuth). Otherwise the
// request is shown and the answer is false.
bool Overridden(const QString &request);

// Data-row index (from 0) of the loan's own rule in the cache: the first row whose rule_no is the
// loan's, else the first row.
int LoanRuleRow(const QueryResult &circRule, const QString &ruleNo);

// "yyyy-mm-dd" plus days; raises run-time error 13 when the date cannot be read.
QString AddDays(const QString &date, int days);

// What the checks leave for the write.
struct RuleOutcome {
    int loanRuleRow = 0;    // the loan's own rule
    int ruleRow = 0;        // the rule that governs the renewal
    QString movedDueDate;   // the loan's due date moved past closed days (day rules)
    bool copyLoan = false;
};

// The facts of the reader the rule is chosen for.
struct RuleReader {
    QString copyCertId;  // reader whose history row marks a copy loan (the desk's current reader)
    QString redrTypeCode;
    QString dept;
};

// While one lives, the boxes CheckRenewRules shows (its refusals and failures) wait and are shown as it
// ends: a caller that holds the loan's lock rolls back first, so that no box stands over the lock.
class RenewRefusalsAfterRollback
{
public:
    RenewRefusalsAfterRollback();
    ~RenewRefusalsAfterRollback();
    RenewRefusalsAfterRollback(const RenewRefusalsAfterRollback &) = delete;
    RenewRefusalsAfterRollback &operator=(const RenewRefusalsAfterRollback &) = delete;
};

// The reads of CheckRenewRules, for sending them ahead: open reservations of the copy's title at its
// location, and the copy flag of the loan's history row (certId is RuleReader::copyCertId).
QString ReservationsWaitingQuery(const RenewItem &item, const QString &today);
QString CopyFlagQuery(const QString &propNo, const QString &certId, const QString &lendDate);

// In order: the loan's rule and current due date (the copy's location calendar is loaded into
// basLTFunc::gvarLocaCloseDays/gvarLocaOpenTimes for a day rule), overdue "ELT142", recalled
// "ELT143", hour loan "ELT145", reservations waiting "ELT117", the rule chosen anew unless it is a
// copy loan ("ELT150"), renewal allowed "ELT147", count "ELT148", window "ELT149". 0 to go on, -1
// refused (shown; a failed query reported).
int CheckRenewRules(const RenewItem &item, const RenewLoan &loan, const RuleReader &reader, const QString &today,
                    RuleOutcome &out);

// The new due date under the governing rule: add_renew_days after a first renewal, else
// fst_renew_days, counted from today (renew_calc_flag "0") or from the stored due date ("1"); any
// other flag keeps the moved due date. The result is moved past closed days with the calendar loaded
// by CheckRenewRules.
QString NewDueDate(const QueryResult &circRule, const RuleOutcome &rules, const RenewLoan &loan, const QString &today);
}
