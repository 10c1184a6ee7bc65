#include "maintenance/curlocarestore.h"

#include "maintenance/barcodechange.h"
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

QString ReturnListSql(const ReturnRange &range)
{
    return QStringLiteral(" SELECT lend_hist.prop_no_f, item.bar_code, item.marc_rec_no, item.marc_rec_no, item.marc_rec_no, ")
        + QStringLiteral("        item.marc_rec_no, item.call_no, item.location, item.cur_loca, item.marc_rec_no ")
        + rangeFrom(range) + QStringLiteral(" AND    lend_hist.ret_date is not null ") + filters(range)
        + QStringLiteral(" ORDER BY lend_hist.ret_date ");
}

QString ReturnRecNoSql(const ReturnRange &range)
{
    return QStringLiteral(" SELECT distinct item.marc_rec_no") + rangeFrom(range) + filters(range);
}

int RestoreCurLoca(const QVector<RestoreRow> &rows, int *failedAt)
{
    auto fail = [&](int at) {
        if (failedAt)
            *failedAt = at;
        DbRollback();
        ShowDbError();
        return -1;
    };
    if (failedAt)
        *failedAt = -1;
    DbBeginTrans();
    // a copy another desk is returning right now fails the run instead of hanging it
    if (LimitLockWait() < 0)
        return fail(0);
    for (int i = 0; i < rows.size(); ++i) {
        const RestoreRow &row = rows[i];
        gstrSql = QStringLiteral(" lt_recover_curloca ") + SqlStr(row.propNo) + u',' + SqlStr(row.target);
        if (LIB_DB_CallProc(gstrSql) < 0)
            return fail(i);
        if (WriteOperLog(QStringLiteral("41006"), row.marcRecNo, row.propNo, QString(), row.oldName, row.newName,
                         QString())
            < 0)
            return fail(i);
    }
    if (DbCommitTrans() < 0)
        return fail(-1);
    ShowMsg(QStringLiteral("ITJ003"));
    return 0;
}
}
