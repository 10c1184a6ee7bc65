/*
 * Holds the database side of moving a copy. FindCopy reads the item row into a ScannedCopy, and
 * TransferCopy and RecoverCurLoca later work from that snapshot. Both open a transaction, run
 * their statements and the log entry inside it and commit last. A failed step goes through
 * failAndRollBack and answers -1, while an exception is rolled back and passed on to the caller.
 */
#include "maintenance/transfer.h"

#include "runtime/basLibCommon.h"
#include "runtime/money.h"

#include <QStringList>

using namespace basLibCommon;

namespace maintenance {

namespace {
// Rolls back before showing the error, so no transaction stays open while the message waits.
// Callers return its -1 directly and need not report again.
int failAndRollBack()
{
    DbRollback();
    ShowDbError();
    return -1;
}

// 22 literals, NULL except the positions given.
QString procCall(const QString &name, const QList<QPair<int, QString>> &values)
{
    QStringList args;
    for (int p = 1; p <= 22; ++p)
        args << QStringLiteral("NULL");
    // Positions count from 1, so {15, x} fills args[14]. A blank value stays NULL; TransferCopy
    // uses this to leave position 8 of update01_item unset.
    for (const auto &v : values)
        if (!v.second.trimmed().isEmpty())
            args[v.first - 1] = SqlStr(v.second);
    return u' ' + name + u' ' + args.join(u',');
}

// -1 is a failed query, which callers must tell apart from a true count of 0. The figure is read
// from the first record, at row 2.
int count(const QString &sql)
{
    QueryResult r;
    if (DbSelect(sql, r) < 0)
        return -1;
    return r.recordCount() > 0 ? r.text(2, 0).toInt() : 0;
}
}

// Answers -1 on failure, 0 for no row, 1 for one and 2 for several; copy is filled only for 1. The
// column name goes into the statement unquoted, so callers pass one of the two literals.
int FindCopy(const QString &column, const QString &value, ScannedCopy &copy)
{
    Q_ASSERT(column == QLatin1String("bar_code") || column == QLatin1String("prop_no"));
    gstrSql = QStringLiteral(" select marc_rec_no,prop_no,bar_code,call_no,location,book_lend_flag,book_stat_code,cur_loca ")
        + QStringLiteral(" from item where ") + column + QStringLiteral(" = ") + SqlStr(value);
    QueryResult r;
    if (DbSelect(gstrSql, r) < 0)
        return -1;
    if (r.recordCount() == 0)
        return 0;
    if (r.recordCount() > 1)
        return 2;
    copy.marcRecNo = r.text(2, 0);
    copy.propNo = r.text(2, 1);
    copy.barCode = r.text(2, 2);
    copy.callNo = r.text(2, 3);
    copy.location = r.text(2, 4);
    copy.lendFlag = r.text(2, 5);
    copy.statCode = r.text(2, 6);
    copy.curLoca = r.text(2, 7);
    return 1;
}

// "3C" and "41" pass the first test, while "3A" and "39" sort below "3B" and fail. "38" and "17"
// sort below it too and so are named singly.
bool StateChangeable(const QString &statCode)
{
    // codes compare character by character, as the state codes are ordered
    return statCode >= QLatin1String("3B") || statCode == QLatin1String("38") || statCode == QLatin1String("17");
}

int TransferCopy(const TransferOrder &order)
{
    const ScannedCopy &c = order.copy;
    QString lendFlag = c.lendFlag;
    bool flagFreed = false;
    DbBeginTrans();
    try {
        // A change of state alone skips the reservation and loan steps.
        if (c.location != order.target) {
            const int open = count(QStringLiteral("SELECT count(*) FROM preg_lst WHERE preg_lst.call_no=") + SqlStr(c.callNo)
                                   + QStringLiteral(" AND preg_lst.location = ") + SqlStr(c.location)
                                   + QStringLiteral(" AND preg_lst.preg_flag = '0' "));
            if (open < 0)
                return failAndRollBack();
            const QString waiting = QStringLiteral(" FROM preg_arri_lst WHERE preg_arri_lst.prop_no = ") + SqlStr(c.propNo)
                + QStringLiteral(" AND preg_arri_lst.location_f = ") + SqlStr(c.location)
                + QStringLiteral(" AND preg_arri_lst.pregarri_deal_flag = '0'");
            const int arrived = count(QStringLiteral("SELECT count(*)") + waiting);
            if (arrived < 0)
                return failAndRollBack();
            // Either is enough: open reservations for the call number at the old location, or
            // arrivals waiting on this very copy.
            if (open > 0 || arrived > 0) {
                // Before the arrivals go, so the readers whose copy was waiting are still known. The
                // arrivals removed are the copy's waiting ones wherever they were made, and each closes
                // the arrived reservation it served: the one at the arrival's own location, or, where
                // the arrival names none or its reader has no arrived reservation there, his arrived
                // reservation of the title elsewhere.
                const QString removed = QStringLiteral(" FROM preg_arri_lst a WHERE a.prop_no = ") + SqlStr(c.propNo)
                    + QStringLiteral(" AND a.pregarri_deal_flag = '0' AND a.cert_id = p.cert_id")
                    + QStringLiteral(" AND coalesce(a.call_no_f, ") + SqlStr(c.callNo) + QStringLiteral(") = p.call_no");
                gstrSql = QStringLiteral(" UPDATE preg_lst p SET preg_flag='2' WHERE (p.call_no=") + SqlStr(c.callNo)
                    + QStringLiteral(" AND p.location=") + SqlStr(c.location) + QStringLiteral(" AND p.preg_flag='0')")
                    + QStringLiteral(" OR (p.preg_flag='1' AND EXISTS (SELECT 1") + removed
                    + QStringLiteral(" AND (a.location_f = p.location OR NOT EXISTS (SELECT 1 FROM preg_lst q")
                    + QStringLiteral(" WHERE q.preg_flag='1' AND q.cert_id = a.cert_id AND q.call_no = p.call_no")
                    + QStringLiteral(" AND q.location = a.location_f))))");
                if (LIB_DB_Execute(gstrSql) < 0)
                    return failAndRollBack();
                gstrSql = QStringLiteral(" LT_DEL_preg_arri_lst ") + SqlStr(c.propNo);
                if (LIB_DB_CallProc(gstrSql) < 0)
                    return failAndRollBack();
                // A copy with flag "2" is released once its reservations are closed; flagFreed
                // records that the flag has to be written later.
                if (lendFlag == QLatin1String("2")) {
                    lendFlag = QStringLiteral("0");
                    flagFreed = true;
                }
            }
            // The loan entry has to follow the copy to its new location. "1" is still the scanned
            // value, as the step above changes only "2".
            if (lendFlag == QLatin1String("1")) {
                gstrSql = QStringLiteral(" LT_UPD_lend_lst_loca ") + SqlStr(c.propNo) + u',' + SqlStr(order.target);
                if (LIB_DB_CallProc(gstrSql) < 0)
                    return failAndRollBack();
            }
        }
        const QString today = GetSysInfo(1).toString();
        const QString worker = GetSysInfo(4).toString();
        // The two procedures expect the same data at different positions: the state is 15 here and
        // 7 in update01_item, the target 22 here and 4 there.
        gstrSql = procCall(QStringLiteral("update00_indi_acct"),
                           {{1, c.propNo}, {15, order.newStat}, {16, today}, {19, worker}, {22, order.target}});
        if (LIB_DB_CallProc(gstrSql) < 0)
            return failAndRollBack();
        const int items = count(QStringLiteral(" SELECT COUNT(*) FROM ITEM WHERE prop_no=") + SqlStr(c.propNo));
        if (items < 0)
            return failAndRollBack();
        if (items > 0) {
            // the flag is written only when this transfer freed the copy: a loan or return made
            // elsewhere since the scan stays
            gstrSql = procCall(QStringLiteral("update01_item"),
                               {{1, c.propNo}, {4, order.target}, {7, order.newStat},
                                {8, flagFreed ? lendFlag : QString()}, {17, today}, {22, worker}});
            if (LIB_DB_CallProc(gstrSql) < 0)
                return failAndRollBack();
        }
        // Work count and log entry come before the commit, so a failure in either undoes the
        // transfer as well.
        if (AddWorkQty(QStringLiteral("309"), 1, 1, Money()) < 0)
            return failAndRollBack();
        if (WriteOperLog(QStringLiteral("30013"), c.marcRecNo, c.propNo, QString(), QStringLiteral("流通单本调拨"),
                         QString(), order.oldName + u'|' + order.newName)
            < 0)
            return failAndRollBack();
        if (DbCommitTrans() < 0)
            return failAndRollBack();
    } catch (...) {
        // An exception can arrive when the transaction has already ended, so the flag is asked
        // before rolling back.
        if (gblnInTrans)
            DbRollback();
        throw;
    }
    return 0;
}

// location is the code sent to the procedure; the two names serve only the log entry, as separate
// fields where TransferCopy joins them into one.
int RecoverCurLoca(const ScannedCopy &copy, const QString &location, const QString &oldName,
                   const QString &newName)
{
    DbBeginTrans();
    try {
        gstrSql = QStringLiteral(" lt_recover_curloca ") + SqlStr(copy.propNo) + u',' + SqlStr(location);
        if (LIB_DB_CallProc(gstrSql) < 0)
            return failAndRollBack();
        if (WriteOperLog(QStringLiteral("41006"), copy.marcRecNo, copy.propNo, QString(), oldName, newName, QString())
            < 0)
            return failAndRollBack();
        if (DbCommitTrans() < 0)
            return failAndRollBack();
    } catch (...) {
        if (gblnInTrans)
            DbRollback();
        throw;
    }
    return 0;
}
}
