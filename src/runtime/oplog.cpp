// The operation log and the staff workload counters, both written by stored procedures so that
// they join the caller's transaction.
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"

#include <exception>

namespace basLibCommon {

QString gstrLogType, gstrLogMarcRecNo, gstrLogPropNo, gstrLogCertId, gstrLogData1, gstrLogData2, gstrLogData3;

// Builds the text and sends nothing, so the call can be sent alone or within a batch. An exception
// raised while building it is left to the callers.
QString OperLogCall(const QString &logType, const QString &marcRecNo, const QString &propNo, const QString &certId,
                    const QString &data1, const QString &data2, const QString &data3)
{
    // The procedure takes its arguments by position: this order is the contract, and empty values
    // still take their place.
    const QStringList args{logType, gstrWkrNo, gstrComputer, basCodeFunc::GetLocationName(gstrCurLoca),
                           marcRecNo, propNo, certId, data1, data2, data3};
    QStringList literals;
    for (const QString &a : args)
        literals << SqlStr(a);
    return QStringLiteral(" xt_log_detl ") + literals.join(u',');
}

QString WorkQtyCall(const QString &jobType, long kind, long volume, Money amount)
{
    // The numbers go in unquoted; shortText gives plain decimal digits, so 1250 fen is sent as
    // 12.5.
    return QStringLiteral("XT_wkr_job_qty ") + SqlStr(jobType) + u',' + SqlStr(GetSysInfo(4)) + u','
        + QString::number(kind) + u',' + QString::number(volume) + u',' + amount.shortText();
}

int WriteOperLog(const QString &logType, const QString &marcRecNo, const QString &propNo, const QString &certId,
                 const QString &data1, const QString &data2, const QString &data3)
{
    try {
        gstrSql = OperLogCall(logType, marcRecNo, propNo, certId, data1, data2, data3);
    } catch (const std::exception &) {
        // Nothing was sent, and gstrSql keeps its former text because the exception came before
        // the assignment.
        return -1;
    }
    return LIB_DB_CallProc(gstrSql);
}

int AddWorkQty(const QString &jobType, long kind, long volume, Money amount)
{
    try {
        gstrSql = WorkQtyCall(jobType, kind, volume, amount);
    } catch (const std::exception &) {
        return -1;
    }
    // Outside the try: only a failure to build the text is turned into -1 here.
    return LIB_DB_CallProc(gstrSql);
}

// Sends the caller's calls, then the log row, then the work count, as one batch. With n calls the
// log has index n and the work count n + 1 in failedAt.
int CallsThenLogAndWork(const QStringList &calls, const OperLogRow &log, const QString &jobType, int *failedAt,
                        bool commit)
{
    QStringList texts = calls;
    int at = -1;
    try {
        // Both texts are built before anything is sent, so a failure here cannot leave the
        // caller's calls done without their log. The job counts as kind 0, volume 1, amount 0.
        texts << OperLogCall(log.type, log.marcRecNo, log.propNo, log.certId, log.data1, log.data2, log.data3)
              << WorkQtyCall(jobType, 0, 1, Money());
    } catch (const std::exception &) {
        // as WriteOperLog: the log row cannot be written, and nothing was sent
        if (failedAt)
            *failedAt = int(calls.size());
        return -1;
    }
    const int rc = LIB_DB_CallProcs(texts, &at, commit);
    // Leaves the failing call's text in gstrSql, where the single-call functions leave theirs.
    if (rc < 0 && at >= 0)
        gstrSql = texts.value(at);
    // Also written on success, when it holds -1 unless LIB_DB_CallProcs set it.
    if (failedAt)
        *failedAt = at;
    return rc;
}
}
