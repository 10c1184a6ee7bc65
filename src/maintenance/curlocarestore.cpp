/*
 * Lists the returns of a period and puts the current location of the listed copies back.
 * ReturnListSql joins the range and the optional filters into one SELECT; RestoreCurLoca sends the
 * chosen rows to the server as a single procedure call inside its own transaction. It shares
 * LimitLockWait with the barcode change.
 */
#include "maintenance/curlocarestore.h"

#include "maintenance/barcodechange.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"

using namespace basLibCommon;

namespace maintenance {

namespace {
QString rangeFrom(const ReturnRange &r)
{
    return QStringLiteral(" FROM   lend_hist,item ")
        + QStringLiteral(" WHERE  lend_hist.prop_no_f = item.prop_no ")
        + QStringLiteral(" AND    lend_hist.ret_date >= ") + SqlStr(r.from)
        + QStringLiteral(" AND    lend_hist.ret_date <= ") + SqlStr(r.to);
}

// A filter that is switched on needs at least one code, because an empty list would give IN (),
// which the server rejects.
QString filters(const ReturnRange &r)
{
    QString sql;
    if (r.byLocation)
        sql += QStringLiteral(" AND item.location IN (") + InList(r.locations) + u')';
    if (r.byWorker)
        sql += QStringLiteral(" AND lend_hist.ret_wkr IN (") + InList(r.workers) + u')';
    return sql;
}
}

QString InList(const QStringList &codes)
{
    QStringList quoted;
    for (const QString &c : codes)
        quoted << SqlStr(c);
    return quoted.join(u',');
}

// The rows are returns, not copies, so a copy brought back twice in the period is listed twice.
// Columns are read by position, and marc_rec_no is repeated to hold the places of the title
// fields.
QString ReturnListSql(const ReturnRange &range)
{
    return QStringLiteral(" SELECT lend_hist.prop_no_f, item.bar_code, item.marc_rec_no, item.marc_rec_no, item.marc_rec_no, ")
        + QStringLiteral("        item.marc_rec_no, item.call_no, item.location, item.cur_loca, item.marc_rec_no ")
        + rangeFrom(range) + QStringLiteral(" AND    lend_hist.ret_date is not null ") + filters(range)
        + QStringLiteral(" ORDER BY lend_hist.ret_date ");
}

namespace {
// The member pointer chooses which field of the rows is collected. The cast is needed for an empty
// list, as PostgreSQL cannot tell the type of a bare ARRAY[].
QString textArray(const QVector<RestoreRow> &rows, QString RestoreRow::*field)
{
    QStringList literals;
    literals.reserve(rows.size());
    for (const RestoreRow &r : rows)
        literals << SqlStr(r.*field);
    return QStringLiteral("ARRAY[") + literals.join(u',') + QStringLiteral("]::varchar[]");
}
}

// Entry n of each of the five arrays comes from the same row, so the arrays must keep equal length
// and order. The arguments go by position: copy, target, record, old name, new name, then the
// worker, computer and location name of this desk.
QString RestoreCall(const QVector<RestoreRow> &rows)
{
    return QStringLiteral(" lt_recover_curloca_run ") + textArray(rows, &RestoreRow::propNo) + u','
        + textArray(rows, &RestoreRow::target) + u',' + textArray(rows, &RestoreRow::marcRecNo) + u','
        + textArray(rows, &RestoreRow::oldName) + u',' + textArray(rows, &RestoreRow::newName) + u','
        + SqlStr(gstrWkrNo) + u',' + SqlStr(gstrComputer) + u',' + SqlStr(basCodeFunc::GetLocationName(gstrCurLoca));
}

// An empty list is not turned away: the call is still made with empty arrays and success is
// reported if it goes through.
int RestoreCurLoca(const QVector<RestoreRow> &rows)
{
    // The rollback comes first, so that no rows stay locked while the message waits for an answer.
    auto fail = [] {
        DbRollback();
        ShowDbError();
        return -1;
    };
    DbBeginTrans();
    // a copy another desk is returning right now fails the run instead of hanging it
    if (LimitLockWait() < 0)
        return fail();
    gstrSql = RestoreCall(rows);
    if (LIB_DB_CallProc(gstrSql) < 0)
        return fail();
    if (DbCommitTrans() < 0)
        return fail();
    // Shown after the commit, so the desk is not told of success while the restore can still fail.
    ShowMsg(QStringLiteral("ITJ003"));
    return 0;
}
}
