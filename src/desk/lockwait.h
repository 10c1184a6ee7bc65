#pragma once
#include <QString>

namespace basLTMore {
// After a locking query failed because another desk holds the row (Oracle error 54): runs the same
// query with every lower-case "nowait" removed, which blocks until the other desk ends its
// transaction, then rolls back so nothing stays locked. The rows and any failure of the rerun are not
// used. Shares gstrSql, gvarResult and gintRet. 0 after the wait, -1 on a run-time error.
int WaitForLock(const QString &strSql);
// A locking query refused to a transaction that has written nothing: the transaction ended, the refusal
// reported and, when another desk holds the rows, their release waited for. Always -1.
int LockRefused(const QString &lockSql);
}
