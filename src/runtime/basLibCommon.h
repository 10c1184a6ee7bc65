#pragma once
// The common runtime: the one database connection, the pending-error record and its reporter,
// messages by id, configuration, system parameters and the error log.
#include "runtime/QueryResult.h"
#include "runtime/money.h"
#include "runtime/db.h"

#include <QDateTime>
#include <QEventLoop>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace basLibCommon {

// ---- pending error -------------------------------------------------------------------------
struct DbErrorState {
    long ErrKind = 0;    // 0 run-time, 1001 connect, 1002 close, 1003 select, 1005 statement, 1007 log file
    long OraErrNo = 0;   // survives ClearDbError: callers test 54 after a failed locking query
    QString ErrMsgId;
    QString ErrDesc;
    QString ErrSource;
    QString ErrSql;      // the statement that failed (1003, 1005) as its caller passed it; the error log names it
};
extern DbErrorState gudtDbError;

// The run-time error object of the original program: handlers catch an exception and record it here
// before they call ShowDbError.
struct RuntimeError {
    long Number = 0;
    QString Description;
    QString Source;
};
extern RuntimeError gErr;
void RaiseRuntimeError(long number, const QString &description, const QString &source = {});

void ClearDbError();
long GetOraErrorNo();                  // from the last server error text, -1 without "ORA-"
long OraErrorNoOf(const QString &text);
// Reports and clears the pending error; true only for run-time error 364 (caller unloads its window).
bool ShowDbError();
// Every box ShowDbError can show for a failure, as its ShowMsg request (a message id or a literal text):
// all but the record another desk holds, which is a refusal.
QStringList DbFailureBoxes();
// A handler's unexpected run-time error: recorded as the pending error and reported at once (box and
// error-log line). Answers what ShowDbError answers.
bool ReportRuntimeError(const RuntimeError &error);

// ---- connection and statements: runtime/db.h ------------------------------------------------

// ---- messages ------------------------------------------------------------------------------
extern QueryResult gvarMsgCache;  // msg_id, msg_content, spare field 2: sound file
QString GetMsgText(const QString &request);
// The text the box of a ShowMsg request shows: a message id's text, a literal after its kind letter
// (E, I, W, Q or S), a request without a kind letter as it is.
QString MsgBoxText(const QString &request);
int ShowMsg(const QString &request);
QVariant GetSysInfo(int index);

// ---- configuration and parameters ----------------------------------------------------------
extern QString gstrPath[11];
extern QueryResult gvarSysPara;
QString ProgramFolder();  // ZOVI_HOME or the executable's folder, without the trailing "\"
int InitSysConfig();
QString UnscramblePwd(const QString &stored);
QString ScramblePwd(const QString &plain);
int LoadMsgAndSysPara();
QVariant GetSysPara(int code);
// Client version as the server's parameter 99 must give it: major "." minor "." first two revision digits.
QString ClientVersionText(int major, int minor, int revision);
QString ClientVersionText();

// ---- login globals read by the services above ----------------------------------------------
extern QString gstrWkrNo, gstrWkrPwd, gstrCurLoca, gstrComputer;

// ---- clock, error log, end -----------------------------------------------------------------
QDateTime ClientNow();
int LIB_WriteLogFile(const QString &title, const QString &text, int mode);
// Ends the program at once. Tests install a handler that throws instead.
void EndProgram();
void SetEndProgramHandler(std::function<void()> handler);
struct ProgramEnded {};

// A folder path of the program written with "\" separators, turned into a local path.
QString LocalPath(const QString &windowsPath);
}

namespace basLTMore {
QVariant GetParaValue(const QString &code);
}

// ==== Operation log, workload, rights, window helpers and the login globals ====================
// (oplog.cpp, rights.cpp; CenterForm, UnloadForm and OneInstance are in runtime/forms.h)
class QWidget;

namespace basLibCommon {
// Fields of the next operation-log entry, filled by the callers of WriteOperLog.
extern QString gstrLogType, gstrLogMarcRecNo, gstrLogPropNo, gstrLogCertId, gstrLogData1, gstrLogData2,
    gstrLogData3;

// One LOG_DETL row through xt_log_detl, in the caller's transaction when one is open. 0, or -1 with
// ErrKind 1005 pending for the caller to report.
int WriteOperLog(const QString &logType, const QString &marcRecNo, const QString &propNo, const QString &certId,
                 const QString &data1, const QString &data2, const QString &data3);
// One workload entry of the logged-in worker through XT_wkr_job_qty; 0 or -1 as WriteOperLog.
int AddWorkQty(const QString &jobType, long kind, long volume, Money amount);
// The procedure texts of the two above.
QString OperLogCall(const QString &logType, const QString &marcRecNo, const QString &propNo, const QString &certId,
                    const QString &data1, const QString &data2, const QString &data3);
QString WorkQtyCall(const QString &jobType, long kind, long volume, Money amount);

struct OperLogRow {
    QString type, marcRecNo, propNo, certId, data1, data2, data3;
};
// A desk transaction's procedure calls, then its log row and one unit of workload of jobType, in one
// round trip of the open transaction (LIB_DB_CallProcs): 0, or -1 with the failure pending, gstrSql the
// failed call and *failedAt its index (calls.size() for the log row, one more for the workload). With
// commit, the transaction is committed in the same round trip when they all ran (as LIB_DB_CallProcs).
int CallsThenLogAndWork(const QStringList &calls, const OperLogRow &log, const QString &jobType,
                        int *failedAt = nullptr, bool commit = false);

// Login globals beyond gstrWkrNo, gstrWkrPwd, gstrCurLoca and gstrComputer, set by CheckLogin.
extern QString gstrWkrEmail, gstrWkrTele, gstrCatalogLevel, gstrBranchId;
extern bool gblnWkrCode2;       // the worker may authorise supervisor overrides
extern QueryResult gvarUserAuth;  // the worker's right codes, field 0 modu_code
extern QueryResult gvarUserLoca;  // the worker's locations, field 0 location
extern bool gblnDlgOK;            // true after a successful login
extern QString gstrLoginTime;     // server date and time of the last successful login

// Kind 0: the worker holds the right code; kind 4: always; kind 5: gblnWkrCode2 (never a message).
// ROOT holds every right. A refusal shows "ECM504" with the code when showMsg is set.
bool CheckModuleRight(const QString &rightCode, int kind, bool showMsg);
}
