#pragma once
// The one connection of the program to the server, on libpq. Errors come back in the Oracle form the
// reporter reads, in gudtDbError (runtime/basLibCommon.h).
//
// For the GUI thread only: the connection, its transaction and the answers sent ahead are the desk's
// one state.
//
// A transaction is for a few dozen statements. Inside one, every statement runs under a savepoint so
// that a failure undoes that statement alone; each savepoint that writes takes a subtransaction id, and
// past 64 of them in one open transaction every other connection pays for it whenever it checks which
// rows it may see. Batch work commits in chunks, or, when it is all or nothing, sends its calls without
// savepoints (CallFailure::RollBackAll).
//
// New subsystems use the plain calls: DbBeginTrans, DbSelect, LIB_DB_Execute, LIB_DB_CallProc,
// DbCommitTrans, DbRollback, and CallsThenLogAndWork (basLibCommon.h) for procedures written with their
// log and workload rows. The calls that save round trips -- PrefetchSelects (reads sent ahead),
// DbCommitTransWithNext (the COMMIT left for the next request), LIB_DB_CallProcs and commit in the
// calls' own request -- are for the desk's scan paths, each with a test that pins its round trips.
#include "runtime/QueryResult.h"

#include <QEventLoop>
#include <QString>
#include <QStringList>
#include <functional>

typedef struct pg_conn PGconn;

namespace basLibCommon {

// ---- connection and statements -------------------------------------------------------------
extern QString gstrDbDsn, gstrDbUid, gstrDbPwd;
extern bool gblnInTrans;
extern bool gblnMarc03Short;
extern int gintHasLendLstAll;  // -1 when the regional loans view answers, 0 otherwise
extern int gintMaxKeyLen;
extern int gintOraVersion;
extern QString gstrSql;
extern int gintRet;
extern QueryResult gvarResult;

int LIB_DB_Connect();
int LIB_DB_Close();
// Really closes the connection (tests, and the end of the process).
void LIB_DB_Disconnect();
int DbBeginTrans();
int DbCommitTrans();  // -1 with ErrKind 1005 when the server did not commit
// Ends the open transaction whose COMMIT goes with the next request (a transaction of checks and
// locks followed at once by a write: one round trip less). Anything else sent first, a message box,
// DoEvents or the next turn of the event loop sends it on its own. Falls back to DbCommitTrans when the
// transaction has reads to send after its commit or is not in good order on the server.
int DbCommitTransWithNext();
// Sends a COMMIT left by DbCommitTransWithNext now: 0, or -1 with the failure pending.
int FlushPendingCommit();
int DbRollback();
// Roll back the open transaction (its locks go before any box) and keep the pending error.
int RollbackKeepingError();
// Roll back, then report the pending error. Answers what ShowDbError answers.
bool RollbackAndReport();
// For a transaction of checks and locks that has written nothing: commit, then report the pending error.
bool EndCheckOnlyAndReport();
// Commits the open transaction: true, or false once the refused commit is reported (the transaction is
// over either way).
bool CommitOrReport();
// Lets pending window events run between steps of the desk's work, except while a transaction is open:
// there a timer or a scan would send its own statements inside the caller's transaction, and a repaint
// would keep the caller's rows locked against the other desks.
void DoEvents(QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);
int DbSelect(const QString &sql, QueryResult &result);
int LIB_DB_Select(const QString &sql, QueryResult &result);
// Sends reads that do not depend on each other in one round trip; a later DbSelect/LIB_DB_Select of the
// same text takes its answer without asking the server again. Inside a transaction the reads wait for
// its next request (a single statement sent by LIB_DB_Select, LIB_DB_Execute, LIB_DB_CallProc or
// GetServerDate, the calls of LIB_DB_CallProcs, or the COMMIT) and go after it: they see what it did,
// and the transaction's end drops what was not asked for. The answers are dropped as soon as anything but a read reaches the server,
// or after a second.
// Failures are not reported here: the read that failed goes to the server again when asked for and
// reports its own error.
void PrefetchSelects(const QStringList &sqls);
int LIB_DB_Execute(const QString &sql);
int LIB_DB_CallProc(const QString &procText);
// Procedure calls of the open transaction in one round trip, each run as LIB_DB_CallProc runs it alone;
// the first that fails stops the rest. 0, or -1 with that call's error pending and its index in
// *failedAt (-1 when all ran). Outside a transaction they go one by one, so that a later failure
// cannot undo an earlier call. With commit, the open transaction's COMMIT goes in the same request when
// every call ran (the reads sent ahead then go after it); -1 with *failedAt -1 when the server did not
// store the transaction. A failed call leaves the transaction open, as without commit. When the COMMIT
// of the transaction before, left for this request, is refused: -1 with *failedAt 0, the refusal pending
// as DbCommitTrans's, none of the calls ran and their transaction begins again with the next request.
//
// RollBackAll, for a caller that rolls everything back on any failure: inside a transaction the calls
// go without a savepoint each, so that thousands of them take no subtransaction apiece, and a failed
// call rolls the whole transaction back at once (none is open afterwards). Outside one they go one by
// one, as with UndoCall.
enum class CallFailure { UndoCall, RollBackAll };
int LIB_DB_CallProcs(const QStringList &procTexts, int *failedAt = nullptr, bool commit = false,
                     CallFailure onFailure = CallFailure::UndoCall);
// A statement with bound parameters $1, $2 ...: a QString goes as text, an int as integer, a
// QStringList as text[], a null QVariant as NULL. Runs as LIB_DB_Execute does (inside the open
// transaction under its own savepoint); 0, or -1 with the failure in gudtDbError.
int LIB_DB_ExecuteBound(const QString &sql, const QVariantList &params);
QString SqlStr(const QVariant &value);
QString SqlStr(const QString &text);  // as above, without making a variant of the text
QString GetServerDate();  // "yyyy-mm-ddhh:mm:ss", empty after a reported failure
// The server clock's read, for sending it ahead (PrefetchSelects) with the reads before a write.
QString ServerDateRead();
int GetOraVersion();

// For the few callers that need the server directly (bound parameters, benchmarks). May be null.
PGconn *RawConnection();
// The connection is gone (never made, or broken by the server or the network).
bool ConnectionLost();
// Round trips to the server and statements sent since start (benchmarks count them per transaction).
long RoundTrips();
long StatementCount();
// Time spent waiting on the server's answers since start, in nanoseconds.
qint64 ServerWaitNs();
// Every statement the program sends goes to this observer too (benchmarks record them to replay).
void SetStatementObserver(std::function<void(const QString &sql)> observer);
// Hook the schema probes of the MARC library and the regional view run at connect time.
void SetConnectProbes(std::function<bool()> isMarc03Short, std::function<int()> probeMarcTable,
                      std::function<int()> hasLendLstAll);
// The clock that ages answers sent ahead (in ms, any steady origin); empty for the steady clock.
// Tests replace it to age them without waiting.
void SetAnswerClock(std::function<qint64()> msNow);
qint64 AnswerClockMs();
}
