/*
 * Handles rows locked by another desk. A refused lock query is run again without "nowait", so the
 * server holds the call until the rows are free, and a rollback then lets them go. Writes that end
 * in a deadlock use the same wait on the copy's row before they are tried again.
 */
#include "desk/lockwait.h"

#include "platform/busycursor.h"
#include "platform/inputwait.h"
#include "runtime/basLibCommon.h"

#include <QApplication>
#include <QCursor>
#include <exception>

namespace basLTMore {

int WaitForLock(const QString &strSql)
{
    using namespace basLibCommon;
    int result = -1;
    // the wait has no time limit; the busy cursor tells the operator the desk did not hang
    platform::BusyCursor busy;
    {
        const platform::InputWait held;
        try {
            gstrSql = strSql;
            gstrSql.remove(QStringLiteral("nowait"), Qt::CaseSensitive);
            gintRet = DbSelect(gstrSql, gvarResult);
            DbRollback();
            result = 0;
        } catch (const std::exception &) {
            result = -1;
        }
    }
    busy.release();
    return result;
}

int LockRefused(const QString &lockSql)
{
    // the report clears the pending error: read its number first
    const long oraErr = basLibCommon::gudtDbError.OraErrNo;
    basLibCommon::EndCheckOnlyAndReport();
    if (oraErr == 54)
        WaitForLock(lockSql);
    return -1;
}

QString CopyLockSql(const QString &propNo)
{
    return QStringLiteral(" SELECT 1 FROM item WHERE prop_no = ") + basLibCommon::SqlStr(propNo)
        + QStringLiteral(" FOR UPDATE nowait");
}

bool WaitAfterDeadlock(const QString &lockSql, int &tries)
{
    using namespace basLibCommon;
    const long kDeadlock = 60;
    // tries runs from 0 to 3, so a write that keeps deadlocking runs at most four times.
    if (gudtDbError.OraErrNo != kDeadlock || tries >= 3)
        return false;
    ++tries;
    // Copied before ClearDbError, because the log line still needs it.
    const QString detail = gudtDbError.ErrDesc;
    DbRollback();
    ClearDbError();
    LIB_WriteLogFile(QStringLiteral("死锁重做"), detail, 0);
    WaitForLock(lockSql);
    return true;
}

int WriteWaitingOutDeadlocks(const QString &propNo, const std::function<int()> &write)
{
    int tries = 0;
    for (;;) {
        const int rc = write();
        if (rc >= 0 || !WaitAfterDeadlock(CopyLockSql(propNo), tries))
            return rc;
        // The wait ended with a rollback, so the next attempt needs a transaction of its own.
        basLibCommon::DbBeginTrans();
    }
}
}
