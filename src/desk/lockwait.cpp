#include "desk/lockwait.h"

#include "platform/busycursor.h"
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
    try {
        gstrSql = strSql;
        gstrSql.remove(QStringLiteral("nowait"), Qt::CaseSensitive);
        gintRet = DbSelect(gstrSql, gvarResult);
        DbRollback();
        result = 0;
    } catch (const std::exception &) {
        result = -1;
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
}
