/*
 * Decides whether a loan may be renewed and works out its new due date. A caller reads the copy
 * with ReadRenewItem, runs CheckRenewRules, and hands the RuleOutcome that it fills to NewDueDate.
 * For a day rule the two also share the calendar globals of basLTFunc, so the date has to be
 * computed after the checks of the same loan. Refusals and failed queries pass through tell and
 * tellDbError, which show a box at once or queue it in g_held while a RenewRefusalsAfterRollback
 * lives.
 */
#include "returning/renewrules.h"

#include "circ/circrule.h"
#include "circ/duedate.h"
#include "desk/adminauth.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"
#include "runtime/raisederror.h"
#include "runtime/textutil.h"

#include <QDate>

using namespace basLibCommon;

namespace renewal {

namespace {
// The boxes held back: a message request, or a failure with its error.
struct HeldBox {
    QString request;
    // Copied when the failure happens, because the caller's rollback comes before the box and the
    // global may hold something else by then.
    DbErrorState error;
    bool failure = false;
};
// Null means that boxes are shown at once. There is one list and no stack, so a second
// RenewRefusalsAfterRollback must not be created while one lives.
QList<HeldBox> *g_held = nullptr;

void tell(const QString &request)
{
    if (g_held)
        g_held->append({request, {}, false});
    else
        ShowMsg(request);
}

void tellDbError()
{
    if (g_held)
        g_held->append({QString(), gudtDbError, true});
    else
        ShowDbError();
}
}

RenewRefusalsAfterRollback::RenewRefusalsAfterRollback() { g_held = new QList<HeldBox>; }

RenewRefusalsAfterRollback::~RenewRefusalsAfterRollback()
{
    // The list is copied and the pointer cleared before the first box, so a tell that happens
    // while the boxes are up shows directly and does not append to the list being walked.
    const QList<HeldBox> held = *g_held;
    delete g_held;
    g_held = nullptr;
    for (const HeldBox &b : held) {
        if (!b.failure) {
            ShowMsg(b.request);
            continue;
        }
        // ShowDbError takes no argument, so the saved error goes back into the global first and
        // stays there afterwards.
        gudtDbError = b.error;
        ShowDbError();
    }
}

QString RenewItemQuery(const QString &barcode)
{
    // These are inner joins: a copy without its title, location or holdings row gives no row, and
    // ReadRenewItem then answers 0 just as for an unknown barcode.
    return QStringLiteral(" SELECT item.prop_no, "
                          "        item.marc_rec_no,"
                          "        item.location,"
                          "        item.call_no,"
                          "        item.bar_code,"
                          "        item.book_stat_code,"
                          "        item.book_lend_flag,"
                          "        call_no_lst.lend_grd,"
                          "        call_no_lst.circ_type_code,"
                          "        location_lst.ret_location,"
                          "        item.price,"
                          "        indi_acct.shelf_no"
                          "   FROM item, call_no_lst,location_lst,indi_acct"
                          "  WHERE item.bar_code = ")
        + SqlStr(barcode)
        + QStringLiteral("    AND call_no_lst.call_no = item.call_no"
                         "    AND location_lst.location = item.location"
                         "    AND indi_acct.prop_no = item.prop_no");
}

int ReadRenewItem(const QString &barcode, RenewItem &item)
{
    QueryResult r;
    if (DbSelect(RenewItemQuery(barcode), r) < 0)
        return -1;
    if (r.recordCount() < 1)
        return 0;
    // Data rows of a QueryResult start at 2. The column numbers follow the select list of
    // RenewItemQuery, so both must change together.
    item.propNo = r.text(2, 0);
    item.marcRecNo = r.text(2, 1);
    item.location = r.text(2, 2);
    item.callNo = r.text(2, 3);
    item.barCode = r.text(2, 4);
    item.bookStatCode = r.text(2, 5);
    item.bookLendFlag = r.text(2, 6);
    item.lendGrd = r.text(2, 7);
    item.circTypeCode = r.text(2, 8);
    item.retLocation = r.text(2, 9);
    item.price = r.text(2, 10);
    item.shelfNo = r.text(2, 11);
    return 1;
}

bool Overridden(const QString &request)
{
    // The supervisor is asked first, and the refusal is shown only when he does not lift it. Only
    // that refusal can be held back; CheckAdmAuth runs at once.
    if (basLTMore::CheckAdmAuth(request))
        return true;
    tell(request);
    return false;
}

int LoanRuleRow(const QueryResult &circRule, const QString &ruleNo)
{
    // The answer counts from 0 while cells count from 2: a match in cell row 5 gives 3. An answer
    // of 0 does not tell a match in the first row from no match.
    for (int i = 0; i < circRule.recordCount(); ++i)
        if (circRule.text(i + 2, RuleNo) == ruleNo)
            return i;
    return 0;
}

QString AddDays(const QString &date, int days)
{
    // Only the day part is read, so a time after it is dropped. Negative days count back:
    // "2024-03-01" with -3 gives "2024-02-27".
    const QDate d = basLibCommon::DayOfText(date.left(10));
    if (!d.isValid())
        RaiseError(13, QStringLiteral("renewal"), QStringLiteral("类型不匹配"));
    return basLibCommon::DayText(d.addDays(days));
}

namespace {
QString ruleText(int row, int col)
{
    return basCodeFunc::gvarCircRule.text(row + 2, col);
}
int ruleNumber(int row, int col)
{
    return static_cast<int>(basCodeFunc::gvarCircRule.number(row + 2, col));
}

// Open reservations of the title at the copy's location that have not ended. 1 some, 0 none, -1 failed.
int ReservationsWaiting(const RenewItem &item, const QString &today)
{
    QueryResult r;
    if (DbSelect(ReservationsWaitingQuery(item, today), r) < 0)
        return -1;
    return r.recordCount() > 0 ? 1 : 0;
}

// The copy flag of the loan's history row. 0, or -1 when the query failed.
int CopyFlag(const RenewItem &item, const RenewLoan &loan, const QString &certId, QString &flag)
{
    QueryResult r;
    if (DbSelect(CopyFlagQuery(item.propNo, certId, loan.lendDate), r) < 0)
        return -1;
    flag = r.text(2, 0);
    return 0;
}
}

QString ReservationsWaitingQuery(const RenewItem &item, const QString &today)
{
    // A reservation that ends today still counts as waiting.
    return QStringLiteral(" SELECT cert_id FROM preg_lst ") + QStringLiteral(" WHERE call_no = ") + SqlStr(item.callNo)
        + QStringLiteral(" AND location = ") + SqlStr(item.location) + QStringLiteral(" AND PREG_END_DATE >= ")
        + SqlStr(today) + QStringLiteral(" AND preg_flag = '0' ");
}

QString CopyFlagQuery(const QString &propNo, const QString &certId, const QString &lendDate)
{
    // the history row is the one written with the loan, so it is found by the loan's lend date
    return QStringLiteral(" select copy_flag from lend_hist ") + QStringLiteral(" where prop_no_f = ") + SqlStr(propNo)
        + QStringLiteral(" and   cert_id_f = ") + SqlStr(certId) + QStringLiteral(" and   lend_date like ")
        + SqlStr(lendDate);
}

int CheckRenewRules(const RenewItem &item, const RenewLoan &loan, const RuleReader &reader, const QString &today,
                    RuleOutcome &out)
{
    using basLTFunc::gvarLocaCloseDays;
    using basLTFunc::gvarLocaOpenTimes;
    const QueryResult &rules = basCodeFunc::gvarCircRule;

    out.loanRuleRow = LoanRuleRow(rules, loan.ruleNo);
    out.ruleRow = out.loanRuleRow;
    // The overdue check uses this moved date: a loan due on a closed 4 May and moved to 6 May is
    // not overdue on 5 May.
    out.movedDueDate = loan.normRetDate;
    const QString loanUnit = ruleText(out.loanRuleRow, RuleTimeUnit);
    if (loanUnit == QLatin1String("D")) {
        gvarLocaCloseDays = basLTFunc::GetLocaCloseDays(item.location);
        gvarLocaOpenTimes = basLTFunc::GetLocaOpenTimes(item.location);
        out.movedDueDate = basLTFunc::strCalcRetDate(out.movedDueDate, gvarLocaCloseDays, gvarLocaOpenTimes);
    }

    if (out.movedDueDate < today && !Overridden(QStringLiteral("ELT142")))
        return -1;
    if (loan.asbackTimes > 0 && !Overridden(QStringLiteral("ELT143")))
        return -1;
    // An hour loan cannot be lifted by a supervisor, even if he has just lifted one of the
    // refusals above.
    if (loanUnit == QLatin1String("H")) {
        tell(QStringLiteral("ELT145"));
        return -1;
    }

    // the two reads go in one round trip, unless they went ahead already
    PrefetchSelects({ReservationsWaitingQuery(item, today), CopyFlagQuery(item.propNo, reader.copyCertId, loan.lendDate)});
    const int waiting = ReservationsWaiting(item, today);
    if (waiting < 0) {
        tellDbError();
        return -1;
    }
    if (waiting > 0 && !Overridden(QStringLiteral("ELT117")))
        return -1;

    QString copyFlag;
    if (CopyFlag(item, loan, reader.copyCertId, copyFlag) < 0) {
        tellDbError();
        return -1;
    }
    // A copy loan keeps its own rule, set as ruleRow at the start. Any other loan is judged by the
    // rule that fits the copy and the reader now, which may differ from the one it was lent under.
    out.copyLoan = loan.ruleNo.left(4) == QLatin1String("COPY") || copyFlag == QLatin1String("1");
    if (!out.copyLoan) {
        out.ruleRow = basLTFunc::FindCircRule(item.location, item.circTypeCode, reader.redrTypeCode, reader.dept);
        if (out.ruleRow < 0) {
            tell(QStringLiteral("ELT150"));
            return -1;
        }
    }

    if (ruleText(out.ruleRow, RuleRenewYsno) == QLatin1String("0") && !Overridden(QStringLiteral("ELT147")))
        return -1;
    // With a maximum of 2, loans renewed 0 or 1 times pass and the third renewal is refused. A
    // maximum of 0 refuses the first one too.
    if (loan.renewTimes >= ruleNumber(out.ruleRow, RuleMaxRenewTimes)
        && !Overridden(QStringLiteral("ELT148") + QString::number(loan.renewTimes)))
        return -1;
    // The window is counted from the stored due date, not the moved one: due 2024-06-20 with 5
    // days opens on 2024-06-15, and on the 14th the renewal is refused.
    const QString earliest = AddDays(loan.normRetDate, -ruleNumber(out.ruleRow, RuleRenewBefExpDays));
    if (earliest > today && !Overridden(QStringLiteral("ELT149") + loan.normRetDate.left(10)))
        return -1;
    return 0;
}

QString NewDueDate(const QueryResult &circRule, const RuleOutcome &rules, const RenewLoan &loan, const QString &today)
{
    const int row = rules.ruleRow + 2;
    // renewTimes is the count before this renewal, so 0 means that this is the first.
    const int days = static_cast<int>(loan.renewTimes > 0 ? circRule.number(row, RuleAddRenewDays)
                                                          : circRule.number(row, RuleFstRenewDays));
    const QString flag = circRule.text(row, RuleRenewCalcFlag);
    QString due = rules.movedDueDate;
    // With 30 days, today 2024-06-18 and a stored due date of 2024-06-20, flag "0" gives
    // 2024-07-18 and flag "1" gives 2024-07-20, before closed days are considered.
    if (flag == QLatin1String("0"))
        due = AddDays(today, days);
    else if (flag == QLatin1String("1"))
        due = AddDays(loan.normRetDate, days);
    return basLTFunc::strCalcRetDate(due, basLTFunc::gvarLocaCloseDays, basLTFunc::gvarLocaOpenTimes);
}
}
