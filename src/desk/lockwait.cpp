#include "desk/lockwait.h"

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
    const bool cursor = qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
    if (cursor)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        gstrSql = strSql;
        gstrSql.remove(QStringLiteral("nowait"), Qt::CaseSensitive);
        gintRet = DbSelect(gstrSql, gvarResult);
        DbRollback();
        result = 0;
    } catch (const std::exception &) {
        result = -1;
    }
    if (cursor)
        QApplication::restoreOverrideCursor();
    return result;
}
}
