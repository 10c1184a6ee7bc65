#pragma once
#include <QString>

#include <functional>

namespace basLTMore {
// After a locking query failed because another desk holds the row (Oracle error 54): runs the same
// query with every lower-case "nowait" removed, which blocks until the other desk ends its
// transaction, then rolls back so nothing stays locked. The rows and any failure of the rerun are not
// used. Shares gstrSql, gvarResult and gintRet. 0 after the wait, -1 on a run-time error.
int WaitForLock(const QString &strSql);
// A locking query refused to a transaction that has written nothing: the transaction ended, the refusal
// reported and, when another desk holds the rows, their release waited for. Always -1.
int LockRefused(const QString &lockSql);
// The copy's row, as a desk writing a loan of it takes it; WaitForLock waits on it.
QString CopyLockSql(const QString &propNo);
// After a failed write: when the server gave it up to break a deadlock with another desk (Oracle error
// 60), nothing of it was stored; the transaction is rolled back, the other desk's release of lockSql's
// rows waited for, and the answer is true: write again. False for any other failure, and once a write
// was given up three times (tries counts them), with the error left for the caller to report.
bool WaitAfterDeadlock(const QString &lockSql, int &tries);
// The write of a loan of the copy (the lend, the return, the renewal): run, and after a deadlock waited
// out (WaitAfterDeadlock on the copy's row) run again in a new transaction. The write's last answer; a
// failure's error is left pending for the caller's report, where a deadlock reads as a locked record.
int WriteWaitingOutDeadlocks(const QString &propNo, const std::function<int()> &write);
}
