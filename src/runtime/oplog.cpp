// The operation log and the staff workload counters, both written by stored procedures so that
// they join the caller's transaction.
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"

#include <exception>

namespace basLibCommon {

QString gstrLogType, gstrLogMarcRecNo, gstrLogPropNo, gstrLogCertId, gstrLogData1, gstrLogData2, gstrLogData3;

int WriteOperLog(const QString &logType, const QString &marcRecNo, const QString &propNo, const QString &certId,
                 const QString &data1, const QString &data2, const QString &data3)
{
    try {
        const QStringList args{logType, gstrWkrNo, gstrComputer, basCodeFunc::GetLocationName(gstrCurLoca),
                               marcRecNo, propNo, certId, data1, data2, data3};
        QStringList literals;
        for (const QString &a : args)
            literals << SqlStr(a);
        gstrSql = QStringLiteral(" xt_log_detl ") + literals.join(u',');
    } catch (const std::exception &) {
        return -1;
    }
    return LIB_DB_CallProc(gstrSql);
}

int AddWorkQty(const QString &jobType, long kind, long volume, double amount)
{
    try {
        gstrSql = QStringLiteral("XT_wkr_job_qty ") + SqlStr(jobType) + u',' + SqlStr(GetSysInfo(4)) + u','
            + QString::number(kind) + u',' + QString::number(volume) + u',' + variantText(amount);
    } catch (const std::exception &) {
        return -1;
    }
    return LIB_DB_CallProc(gstrSql);
}
}
