#include "returning/renewwrite.h"

#include "desk/lockwait.h"
#include "desk/vbval.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLTMoreCodes.h"
#include "runtime/basLibCommon.h"

using namespace basLibCommon;

namespace renewal {

namespace {
const long kRenewLoanGone = 20111;  // LT_renewbook: no such loan any more
}

QString RenewCreditCode()
{
    return basLTMore::CreditPointsOn() ? QStringLiteral("100002") : QString();
}

QString RenewBookCall(const QString &propNo, const QString &certId, const QString &dueDate, const QString &worker,
                      const QString &creditCode)
{
    return QStringLiteral("LT_renewbook ") + SqlStr(propNo) + u',' + SqlStr(certId) + u',' + SqlStr(dueDate) + u','
        + SqlStr(worker) + u',' + SqlStr(creditCode);
}

int WriteRenewal(const RenewWrite &w)
{
    // A renewal the server gave up to break a deadlock with another desk stored nothing: it runs again
    // once that desk has let go of the copy.
    int failedAt = -1;
    const int rc = basLTMore::WriteWaitingOutDeadlocks(w.propNo, [&] {
        // Joins the transaction of the renewal for the reader on screen, which holds the loan's lock.
        DbBeginTrans();
        gstrSql = RenewBookCall(w.propNo, w.loanCertId, w.dueDate, GetSysInfo(4).toString(), RenewCreditCode());
        // No renewal is stored without its log row and workload entry: the three go to the server together,
        // and the first failure stops the rest.
        const OperLogRow logRow{QStringLiteral("41003"), w.marcRecNo, w.propNo, w.logCertId,
                                basCodeFunc::GetLocationName(w.location), w.dueDate,
                                w.overridden ? QStringLiteral("越权续借") : QString()};
        // The commit goes with them; the credit points and what else the desk shows after the renewal are
        // read after it, in the same round trip.
        PrefetchSelects(QStringList{basLTMore::ReaderCreditNumSql(w.logCertId)} + w.readsAfter);
        return CallsThenLogAndWork({gstrSql}, logRow, QStringLiteral("403"), &failedAt, true);
    });
    if (rc >= 0)
        return 0;
    if (failedAt == 0 && gudtDbError.OraErrNo == kRenewLoanGone) {
        // another desk returned the copy between this renewal's checks and its write
        DbRollback();
        ClearDbError();
        ShowMsg(QStringLiteral("E该书的借阅记录已不存在,可能已在其他工作站归还!"));
        return -1;
    }
    DbRollback();
    ShowDbError();
    return -1;
}
}
