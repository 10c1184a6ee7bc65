// The one connection of the program, on libpq. Errors come back in the Oracle form the reporter reads.
#include "runtime/basLibCommon.h"
#include "platform/sound.h"

#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QStringList>
#include <QTimer>
#include <libpq-fe.h>

#include <algorithm>
#include <climits>
#include <utility>

namespace basLibCommon {

QString gstrDbDsn, gstrDbUid, gstrDbPwd;
bool gblnInTrans = false;
namespace {
// BEGIN goes to the server with the transaction's first statement: one round trip less per transaction.
bool g_beginPending = false;

void dropPrefetched();
// Reads sent ahead inside a transaction: they go with its next statement, or with its COMMIT.
QStringList g_withNext;
// The COMMIT of a transaction ended by DbCommitTransWithNext, until a request carries it.
bool g_commitPending = false;

// A request sent without waiting for its answers (reads sent ahead outside a transaction, with the
// COMMIT left for the next request when there was one): the desk goes on with its own work while the
// server answers. The answers are read when one is asked for, or before anything else is sent.
struct InFlight {
    bool active = false;
    bool carriesCommit = false;
    bool keep = true;  // false once something has made its answers old (a write, a transaction)
    QStringList reads;
    qint64 sentAt = 0;
};
InFlight g_inFlight;
// The failure of a COMMIT that went with reads sent ahead, until FlushPendingCommit reports it.
QString g_carriedCommitFailure;

void endTransactionState()
{
    gblnInTrans = false;
    g_beginPending = false;
    g_withNext.clear();
    dropPrefetched();
}

// A closed connection takes its open transaction and its unread answers with it.
void forgetConnectionState()
{
    g_commitPending = false;
    g_inFlight = {};
    g_carriedCommitFailure.clear();
    endTransactionState();
}
}
bool gblnMarc03Short = false;
int gintHasLendLstAll = 0;
int gintMaxKeyLen = 60;
int gintOraVersion = 0;
QString gstrSql;
int gintRet = 0;
QueryResult gvarResult;

namespace {
PGconn *g_conn = nullptr;
QString g_lastServerError;
long g_roundTrips = 0;
long g_statements = 0;
qint64 g_waitNs = 0;

// Counts the time spent waiting on the server, so a benchmark can tell it from the program's own.
struct WaitClock {
    QElapsedTimer t;
    WaitClock() { t.start(); }
    ~WaitClock() { g_waitNs += t.nsecsElapsed(); }
};
std::function<void(const QString &)> g_observer;
// Answers of reads sent ahead together (PrefetchSelects), by statement text, until asked for or until
// anything else reaches the server.
struct Ahead {
    PGresult *result = nullptr;
    qint64 sentAt = 0;  // ms on nowMs()
};
QHash<QString, Ahead> g_prefetched;

qint64 nowMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}
// A box or dialog between the sending and the asking must not make the desk act on an old answer.
constexpr qint64 kPrefetchedLifeMs = 1000;
bool fresh(const Ahead &a) { return nowMs() - a.sentAt <= kPrefetchedLifeMs; }
std::function<bool()> g_isMarc03Short;
std::function<int()> g_probeMarcTable;
std::function<int()> g_hasLendLstAll;

struct PgResult {
    PGresult *r = nullptr;
    explicit PgResult(PGresult *res = nullptr) : r(res) {}
    ~PgResult() { if (r) PQclear(r); }
    PgResult(const PgResult &) = delete;
    PgResult &operator=(const PgResult &) = delete;
    void reset(PGresult *res) { if (r) PQclear(r); r = res; }
};

QString field(const PGresult *r, int code)
{
    const char *v = PQresultErrorField(r, code);
    return v ? QString::fromUtf8(v) : QString();
}

// The answer is waited for in libpq, asleep on the socket. Polling for it first was tried: where the
// desk and the server share processors, it slowed the server more than it saved the desk.
PGresult *nextResult() { return PQgetResult(g_conn); }

// PQexec: the first failure, else the last result.
PGresult *execWait(const char *sql)
{
    if (!PQsendQuery(g_conn, sql))
        return nullptr;
    PGresult *kept = nullptr;
    while (PGresult *r = nextResult()) {
        if (kept && PQresultStatus(kept) == PGRES_FATAL_ERROR) {
            PQclear(r);
            continue;
        }
        if (kept)
            PQclear(kept);
        kept = r;
    }
    return kept;
}

void dropPrefetched()
{
    for (const Ahead &a : std::as_const(g_prefetched))
        PQclear(a.result);
    g_prefetched.clear();
    g_inFlight.keep = false;
}

// Keeps an answer read ahead until it is asked for; a text's first answer stays.
void keepAnswer(const QString &sql, PGresult *r, qint64 sentAt)
{
    if (g_prefetched.contains(sql))
        PQclear(r);
    else
        g_prefetched.insert(sql, Ahead{r, sentAt});
}

// Counts a statement on its way to the server and shows it to the observer.
void noteSent(const QString &sql)
{
    ++g_statements;
    if (g_observer)
        g_observer(sql);
}

// Reads that follow a request's own statements where no savepoint is needed (outside a transaction).
QByteArray plainReads(const QStringList &sqls)
{
    for (const QString &sql : sqls)
        noteSent(sql);
    return sqls.join(QStringLiteral(";\n")).toUtf8();
}

bool connectionLost()
{
    return !g_conn || PQstatus(g_conn) == CONNECTION_BAD;
}

// The connection's own failure, as the error reporter reads it.
QString lostText()
{
    return QStringLiteral("ORA-03113: end-of-file on communication channel: ")
        + QString::fromUtf8(PQerrorMessage(g_conn)).trimmed();
}

// Turns a server failure into the text the error reporter reads: "ORA-nnnnn: ..." and the server's
// own message after it.
QString oracleText(const PGresult *r)
{
    if (connectionLost())
        return lostText();
    const QString state = field(r, PG_DIAG_SQLSTATE);
    const QString message = field(r, PG_DIAG_MESSAGE_PRIMARY);
    const QString detail = field(r, PG_DIAG_MESSAGE_DETAIL);
    const QString constraint = field(r, PG_DIAG_CONSTRAINT_NAME).toUpper();
    const QString own = message + (detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + u')');
    if (message.startsWith(QLatin1String("ORA-")))
        return own;
    if (state == QLatin1String("55P03"))
        return QStringLiteral("ORA-00054: resource busy and acquire with NOWAIT specified: ") + own;
    if (state == QLatin1String("40P01"))
        return QStringLiteral("ORA-00060: deadlock detected while waiting for resource: ") + own;
    if (state == QLatin1String("23505"))
        return QStringLiteral("ORA-00001: unique constraint (ZOVI.%1) violated: ").arg(constraint) + own;
    if (state == QLatin1String("23503")) {
        if (detail.contains(QLatin1String("still referenced")))
            return QStringLiteral("ORA-02292: integrity constraint (ZOVI.%1) violated - child record found: ")
                       .arg(constraint)
                + own;
        return QStringLiteral("ORA-02291: integrity constraint (ZOVI.%1) violated - parent key not found: ")
                   .arg(constraint)
            + own;
    }
    if (state == QLatin1String("23502"))
        return QStringLiteral("ORA-01400: cannot insert NULL: ") + own;
    if (state == QLatin1String("42P01"))
        return QStringLiteral("ORA-00942: table or view does not exist: ") + own;
    if (state == QLatin1String("42703"))
        return QStringLiteral("ORA-00904: invalid identifier: ") + own;
    if (state == QLatin1String("42883"))
        return QStringLiteral("ORA-06550: PLS-00201: identifier must be declared: ") + own;
    if (state == QLatin1String("42601"))
        return QStringLiteral("ORA-00900: invalid SQL statement: ") + own;
    if (state == QLatin1String("22001"))
        return QStringLiteral("ORA-12899: value too large for column: ") + own;
    if (state == QLatin1String("22P02") || state == QLatin1String("22007") || state == QLatin1String("22008"))
        return QStringLiteral("ORA-01722: invalid number: ") + own;
    if (state == QLatin1String("57014"))
        return QStringLiteral("ORA-01013: user requested cancel of current operation: ") + own;
    if (state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01"))
        return QStringLiteral("ORA-03113: end-of-file on communication channel: ") + own;
    if (state == QLatin1String("P0001"))
        return QStringLiteral("ORA-20000: ") + own;
    return own;
}

void fail(long kind, const QString &desc, const QString &source)
{
    platform::beep();
    g_lastServerError = desc;
    gudtDbError.ErrKind = kind;
    gudtDbError.ErrDesc = desc;
    gudtDbError.ErrSource = source;
    gudtDbError.OraErrNo = GetOraErrorNo();
}

// "BEGIN; " when the open transaction has not reached the server yet: it goes with this request.
QByteArray pendingBegin()
{
    if (!g_beginPending)
        return {};
    g_beginPending = false;
    noteSent(QStringLiteral("BEGIN"));
    return "BEGIN; ";
}

// "COMMIT; " when a transaction's COMMIT waits for the next request: it goes first in this one.
QByteArray pendingCommit()
{
    if (!std::exchange(g_commitPending, false))
        return {};
    noteSent(QStringLiteral("COMMIT"));
    return "COMMIT; ";
}

// Whether the COMMIT's result says the transaction was stored; else the failure as it is reported.
bool committed(PGresult *r, QString &failure)
{
    if (!r) {
        failure = lostText();
        return false;
    }
    const ExecStatusType st = PQresultStatus(r);
    if (st == PGRES_COMMAND_OK && QByteArray(PQcmdStatus(r)) == "COMMIT")
        return true;
    // The server rolled the transaction back instead (it was aborted): nothing was stored.
    failure = st == PGRES_FATAL_ERROR ? oracleText(r) : QStringLiteral("ORA-02091: transaction rolled back");
    return false;
}

// Reads the answers of the request sent without waiting, so the connection is free for the next one.
// A COMMIT that went with it is checked first; after it failed the server ran none of the reads.
void settle()
{
    if (!g_inFlight.active)
        return;
    const InFlight f = std::exchange(g_inFlight, {});
    WaitClock waiting;
    int n = f.carriesCommit ? -1 : 0;
    bool failed = false;
    while (PGresult *r = nextResult()) {
        const ExecStatusType st = PQresultStatus(r);
        if (n < 0) {
            QString failure;
            if (!committed(r, failure)) {
                g_carriedCommitFailure = failure;
                failed = true;
            }
            PQclear(r);
        } else if (!failed && f.keep && n < f.reads.size() && st == PGRES_TUPLES_OK) {
            keepAnswer(f.reads[n], r, f.sentAt);
        } else {
            failed = failed || st != PGRES_TUPLES_OK;
            PQclear(r);
        }
        ++n;
    }
    if (n < 0)  // not even the COMMIT's answer came: the connection is gone
        g_carriedCommitFailure = lostText();
}

// The connection free for the next request: false with the failure of a COMMIT that went ahead.
bool settled(QString &error)
{
    settle();
    if (g_carriedCommitFailure.isEmpty())
        return true;
    error = std::exchange(g_carriedCommitFailure, {});
    return false;
}

// Sends the reads in one request after `commit` ("COMMIT; " or nothing), without waiting for their
// answers: settle() reads them.
void sendAhead(const QByteArray &commit, const QStringList &reads)
{
    const QByteArray text = commit + plainReads(reads);
    const qint64 sentAt = nowMs();
    if (!PQsendQuery(g_conn, text.constData())) {
        if (!commit.isEmpty())
            g_carriedCommitFailure = lostText();
        return;
    }
    g_inFlight = InFlight{true, !commit.isEmpty(), true, reads, sentAt};
}

// Sends the COMMIT left for the next request on its own: for requests that cannot carry it.
bool flushCommit(QString &error)
{
    if (!settled(error))
        return false;
    if (!g_commitPending)
        return true;
    g_commitPending = false;
    if (connectionLost()) {
        error = QStringLiteral("ORA-03113: end-of-file on communication channel");
        return false;
    }
    ++g_roundTrips;
    noteSent(QStringLiteral("COMMIT"));
    PgResult r;
    {
        WaitClock waiting;
        r.reset(execWait("COMMIT"));
    }
    return committed(r.r, error);
}

// Undoes the statement that failed under the latest savepoint; the transaction goes on.
void undoFailedStatement()
{
    ++g_roundTrips;
    PgResult back(execWait("ROLLBACK TO SAVEPOINT zovi_stmt"));
}

// The reads sent ahead in the open transaction, to ride the request being written (except `sql`,
// which that request sends itself).
QStringList takeRiders(const QString &sql = {})
{
    QStringList riders = std::exchange(g_withNext, {});
    riders.removeAll(sql);
    return riders;
}

// The riders' text: each read under its own savepoint, so one that fails is undone alone.
QByteArray riderText(const QStringList &riders)
{
    QByteArray text;
    for (const QString &read : riders) {
        text += (text.isEmpty() ? "" : "; ") + QByteArray("SAVEPOINT zovi_stmt; ") + read.toUtf8();
        noteSent(read);
    }
    return text;
}

// The k-th result of the riders' text: a savepoint's, or a read's answer, kept for when it is asked
// for. False when it failed: the transaction then needs its last savepoint undone, and the read goes
// again on its own when asked for, reporting its own error.
bool keepRiderResult(PGresult *r, int k, const QStringList &riders, qint64 sentAt)
{
    const ExecStatusType st = PQresultStatus(r);
    if (st == PGRES_FATAL_ERROR) {
        PQclear(r);
        return false;
    }
    if (k % 2 == 1 && k / 2 < riders.size() && st == PGRES_TUPLES_OK)
        keepAnswer(riders[k / 2], r, sentAt);
    else
        PQclear(r);
    return true;
}

// Runs a statement. Inside a transaction it runs under a savepoint, in the same round trip, so a
// failed statement (a refused lock, a duplicate key) leaves the transaction usable.
bool run(const QString &sql, PgResult &out, QString &error, bool read = false)
{
    if (!settled(error))
        return false;
    // Another read leaves what was sent ahead valid; anything that may write does not.
    if (!read)
        dropPrefetched();
    if (connectionLost()) {
        g_commitPending = false;
        error = QStringLiteral("ORA-03114: not connected to ORACLE");
        return false;
    }
    QByteArray text;
    int head = 0;  // index of the statement's own result
    QStringList riders;
    ++g_roundTrips;
    // the COMMIT left for the next request goes first; when it fails the server runs nothing after it
    text = pendingCommit();
    const bool carriesCommit = !text.isEmpty();
    head = carriesCommit ? 1 : 0;
    bool beginSent = false;
    if (gblnInTrans) {
        const QByteArray begin = pendingBegin();
        beginSent = !begin.isEmpty();
        text += begin;
        head += beginSent ? 2 : 1;
        text += "SAVEPOINT zovi_stmt; ";
        // a text of several statements keeps its own results; the reads wait for the next request
        if (!sql.contains(u';'))
            riders = takeRiders(sql);
    }
    text += sql.toUtf8();
    noteSent(sql);
    // reads sent ahead ride along; they see what the statement did
    if (!riders.isEmpty())
        text += "; " + riderText(riders);
    WaitClock waiting;
    const qint64 sentAt = nowMs();
    if (!PQsendQuery(g_conn, text.constData())) {
        error = lostText();
        return false;
    }
    bool ok = true, riderFailed = false;
    const int own = riders.isEmpty() ? INT_MAX : head;  // the statement's last result
    int n = 0;
    bool commitFailed = false;
    while (PGresult *r = nextResult()) {
        const int at = n++;
        if (at == 0 && carriesCommit) {
            QString failure;
            if (!committed(r, failure)) {
                error = failure;
                ok = false;
                commitFailed = true;
            }
            PQclear(r);
        } else if (at > own) {
            riderFailed = !keepRiderResult(r, at - own - 1, riders, sentAt) || riderFailed;
        } else if (PQresultStatus(r) == PGRES_FATAL_ERROR) {
            if (ok)
                error = oracleText(r);
            ok = false;
            PQclear(r);
        } else if (at >= head) {
            out.reset(r);
        } else {
            PQclear(r);
        }
    }
    if (carriesCommit && n == 0) {  // not even the COMMIT's answer came
        error = lostText();
        ok = false;
    }
    if (commitFailed) {
        // the transaction before was not stored and this one's BEGIN did not run: it goes again
        g_beginPending = beginSent;
    } else if ((!ok || riderFailed) && gblnInTrans && !connectionLost()) {
        undoFailedStatement();
    }
    if (ok && !out.r) {
        error = QStringLiteral("no result");
        ok = false;
    }
    return ok;
}

int typeCodeOf(Oid oid)
{
    switch (oid) {
    case 25: case 1043: case 1042: case 19: case 18: return QueryResult::Text;   // text, varchar, bpchar, name, char
    case 21: case 23: return QueryResult::Integer;                               // int2, int4
    case 20: return QueryResult::Long;                                           // int8
    case 700: case 701: case 1700: return QueryResult::Double;                   // float4, float8, numeric
    case 1082: case 1114: case 1184: case 1083: return QueryResult::Date;
    default: break;
    }
    return QueryResult::Other;
}

QString rtrimBlanks(QString s)
{
    int n = s.size();
    while (n > 0 && s.at(n - 1) == u' ')
        --n;
    s.truncate(n);
    return s;
}
}

PGconn *RawConnection()
{
    FlushPendingCommit();  // the caller's statements must not land in the ended transaction
    return g_conn;
}
long RoundTrips() { return g_roundTrips; }
long StatementCount() { return g_statements; }
qint64 ServerWaitNs() { return g_waitNs; }
void SetStatementObserver(std::function<void(const QString &)> observer) { g_observer = std::move(observer); }

void SetConnectProbes(std::function<bool()> isMarc03Short, std::function<int()> probeMarcTable,
                      std::function<int()> hasLendLstAll)
{
    g_isMarc03Short = std::move(isMarc03Short);
    g_probeMarcTable = std::move(probeMarcTable);
    g_hasLendLstAll = std::move(hasLendLstAll);
}

long GetOraErrorNo() { return OraErrorNoOf(g_lastServerError); }

long OraErrorNoOf(const QString &text)
{
    const int at = text.indexOf(QLatin1String("ORA-"));
    if (at < 0)
        return -1;
    return text.mid(at + 4, 5).toLong();
}

namespace {
// The probes the desk relies on when the MARC library has not installed its own.
bool defaultIsMarc03Short()
{
    QueryResult r;
    if (LIB_DB_Select(QStringLiteral("select marc03 from marc_data limit 1"), r) < 0)
        throw std::runtime_error(gudtDbError.ErrDesc.toStdString());
    return false;
}
int defaultProbeMarcTable()
{
    QueryResult r;
    if (LIB_DB_Select(QStringLiteral("select * from marc limit 1"), r) < 0)
        throw std::runtime_error(gudtDbError.ErrDesc.toStdString());
    return 0;
}
int defaultHasLendLstAll()
{
    gstrSql = QStringLiteral("select * from qylt_lend_lst_all limit 1");
    gintRet = DbSelect(gstrSql, gvarResult);
    return gintRet < 0 ? 0 : -1;
}
}

int LIB_DB_Connect()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    try {
        if (g_conn) {
            PQfinish(g_conn);
            g_conn = nullptr;
        }
        forgetConnectionState();
        const QByteArray dsn = gstrDbDsn.toUtf8(), uid = gstrDbUid.toUtf8(), pwd = gstrDbPwd.toUtf8();
        const char *keys[] = {"dbname", "user", "password", "connect_timeout", "options", "application_name", nullptr};
        const char *vals[] = {dsn.constData(), uid.isEmpty() ? nullptr : uid.constData(),
                              pwd.isEmpty() ? nullptr : pwd.constData(), "10",
                              "-c search_path=public,oracle -c client_encoding=UTF8", "zovi", nullptr};
        ++g_roundTrips;
        g_conn = PQconnectdbParams(keys, vals, 1);
        if (PQstatus(g_conn) != CONNECTION_OK)
            throw std::runtime_error(QString::fromUtf8(PQerrorMessage(g_conn)).trimmed().toStdString());
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            QGuiApplication::restoreOverrideCursor();

        gblnMarc03Short = g_isMarc03Short ? g_isMarc03Short() : defaultIsMarc03Short();
        g_probeMarcTable ? g_probeMarcTable() : defaultProbeMarcTable();
        gintHasLendLstAll = g_hasLendLstAll ? g_hasLendLstAll() : defaultHasLendLstAll();
        gintMaxKeyLen = 60;
        gintOraVersion = GetOraVersion();
        return 0;
    } catch (const std::exception &e) {
        platform::beep();
        gudtDbError.ErrKind = 1001;
        gudtDbError.OraErrNo = 440;  // run-time error of an automation call
        gudtDbError.ErrDesc = QString::fromUtf8(e.what());
        gudtDbError.ErrSource = QStringLiteral("LIB_DB_Connect");
        return -1;
    }
}

int LIB_DB_Close() { return 0; }

void LIB_DB_Disconnect()
{
    if (g_conn)
        PQfinish(g_conn);
    g_conn = nullptr;
    forgetConnectionState();
}

int GetOraVersion()
{
    if (DbSelect(QStringLiteral("select value from NLS_DATABASE_PARAMETERS where PARAMETER='NLS_RDBMS_VERSION'"),
                 gvarResult) < 0)
        return 0;
    const QString v = gvarResult.text(2, 0);
    const QStringList parts = v.split(u'.');
    const QString prefix = parts.size() >= 2 ? parts[0] + u'.' + parts[1] : v;
    return qRound(prefix.toDouble());
}

namespace {
void simple(const char *sql)
{
    FlushPendingCommit();
    dropPrefetched();
    if (connectionLost())
        return;
    ++g_roundTrips;
    noteSent(QString::fromLatin1(sql));
    WaitClock waiting;
    PgResult r(execWait(sql));
}
}

int DbBeginTrans()
{
    dropPrefetched();
    // A begin inside an open transaction fails quietly on the session and the transaction goes on.
    if (!gblnInTrans)
        g_beginPending = true;
    gblnInTrans = true;
    return 0;
}


int DbCommitTrans()
{
    if (FlushPendingCommit() < 0)
        return -1;
    // nothing open: what was sent ahead stays as valid as it was
    if (!gblnInTrans)
        return 0;
    const bool begun = !g_beginPending;
    const QStringList after = g_withNext;
    endTransactionState();
    // A successful commit leaves a pending error alone: callers commit after a refusal, then report it.
    if (connectionLost()) {
        fail(1005, QStringLiteral("ORA-03113: end-of-file on communication channel"), QStringLiteral("DbCommitTrans"));
        return -1;
    }
    if (!begun) {
        PrefetchSelects(after);
        return 0;  // no statement reached the server: there is nothing to commit
    }
    ++g_roundTrips;
    noteSent(QStringLiteral("COMMIT"));
    QString failure;
    if (!after.isEmpty()) {
        sendAhead("COMMIT; ", after);  // the reads see what the commit stored
        if (settled(failure))
            return 0;
        fail(1005, failure, QStringLiteral("DbCommitTrans"));
        return -1;
    }
    PgResult r;
    {
        WaitClock waiting;
        r.reset(execWait("COMMIT"));
    }
    if (committed(r.r, failure))
        return 0;
    fail(1005, failure, QStringLiteral("DbCommitTrans"));
    return -1;
}

int DbCommitTransWithNext()
{
    // Only a transaction the server holds in good order waits: the COMMIT of an aborted one, or of one
    // with reads to send after it, goes now and reports itself.
    settle();
    if (!gblnInTrans || g_beginPending || !g_withNext.isEmpty() || !g_conn
        || PQtransactionStatus(g_conn) != PQTRANS_INTRANS)
        return DbCommitTrans();
    endTransactionState();
    g_commitPending = true;
    // never past the current event: an idle desk must not keep the rows locked
    QTimer::singleShot(0, [] {
        if (FlushPendingCommit() < 0)
            ShowDbError();
    });
    return 0;
}

int FlushPendingCommit()
{
    QString error;
    if (flushCommit(error))
        return 0;
    fail(1005, error, QStringLiteral("DbCommitTrans"));
    return -1;
}

void DoEvents(QEventLoop::ProcessEventsFlags flags)
{
    FlushPendingCommit();
    if (!gblnInTrans)
        QCoreApplication::processEvents(flags);
}

int DbRollback()
{
    FlushPendingCommit();  // the transaction before it ended with a commit
    if (gblnInTrans && !g_beginPending)
        simple("ROLLBACK");
    endTransactionState();
    return 0;
}

int DbSelect(const QString &sql, QueryResult &result)
{
    ClearDbError();
    return LIB_DB_Select(sql, result);
}

namespace {
// The answer sent ahead for this statement, when there is a fresh one. Inside a transaction only answers
// read in it are kept: its start drops the others.
PGresult *takeAhead(const QString &sql)
{
    if (g_inFlight.active && g_inFlight.reads.contains(sql))
        settle();
    const Ahead ahead = g_prefetched.take(sql);
    if (ahead.result && !fresh(ahead)) {
        PQclear(ahead.result);
        return nullptr;
    }
    return ahead.result;
}
}

void PrefetchSelects(const QStringList &sqls)
{
    if (connectionLost() || sqls.isEmpty())
        return;
    if (gblnInTrans) {
        // a fresh answer held here was read in this transaction, after its last write
        for (const QString &sql : sqls) {
            const auto held = g_prefetched.constFind(sql);
            if (!g_withNext.contains(sql) && (held == g_prefetched.cend() || !fresh(*held)))
                g_withNext << sql;
        }
        return;
    }
    // what is here already and still fresh, or on its way, is not asked again
    QStringList missing;
    for (const QString &sql : sqls) {
        if (g_inFlight.active && g_inFlight.keep && g_inFlight.reads.contains(sql))
            continue;
        const auto held = g_prefetched.find(sql);
        if (held != g_prefetched.end()) {
            if (fresh(*held))
                continue;
            PQclear(held->result);
            g_prefetched.erase(held);
        }
        missing << sql;
    }
    if (missing.isEmpty())
        return;
    settle();
    if (!g_carriedCommitFailure.isEmpty() || connectionLost())
        return;  // reported by the next FlushPendingCommit; the reads go again when asked for
    ++g_roundTrips;
    // the COMMIT left for the next request goes first: the reads see what it stored
    sendAhead(pendingCommit(), missing);
}

int LIB_DB_Select(const QString &sql, QueryResult &result)
{
    PgResult r;
    QString error;
    r.r = takeAhead(sql);
    if (r.r) {
        // sent ahead: the answer is here already
    } else if (!run(sql, r, error, true) || PQresultStatus(r.r) != PGRES_TUPLES_OK) {
        fail(1003, error.isEmpty() ? QStringLiteral("not a query") : error, QStringLiteral("LIB_DB_Select"));
        return -1;
    }
    const int records = PQntuples(r.r), fields = PQnfields(r.r);
    QueryResult out(records, fields);
    QVector<int> codes(fields);
    for (int f = 0; f < fields; ++f) {
        codes[f] = typeCodeOf(PQftype(r.r, f));
        out.set(0, f, QString::fromUtf8(PQfname(r.r, f)));
        out.set(1, f, codes[f]);
    }
    for (int row = 0; row < records; ++row) {
        for (int f = 0; f < fields; ++f) {
            const bool null = PQgetisnull(r.r, row, f);
            const char *v = PQgetvalue(r.r, row, f);
            switch (codes[f]) {
            case QueryResult::Text:
                out.set(row + 2, f, null ? QString() : rtrimBlanks(QString::fromUtf8(v)));
                break;
            case QueryResult::Integer:
            case QueryResult::Long:
            case QueryResult::Double:
                out.set(row + 2, f, null ? QVariant(0) : QVariant(QByteArray(v).toDouble()));
                break;
            default:
                break;  // dates and raw columns stay empty: callers select them with to_char
            }
        }
    }
    result = std::move(out);
    return 0;
}

int LIB_DB_Execute(const QString &sql)
{
    ClearDbError();
    PgResult r;
    QString error;
    if (!run(sql.trimmed(), r, error)) {
        fail(1005, error, QStringLiteral("LIB_DB_Execute"));
        return -1;
    }
    return 0;
}

namespace {
// "NAME args" as the server's CALL statement; empty when the text cannot be split.
QString callStatement(const QString &procText)
{
    const QString text = procText.trimmed();
    const int blank = text.indexOf(u' ');
    if (blank < 0)
        return {};
    return QStringLiteral("CALL ") + text.left(blank) + u'(' + text.mid(blank + 1) + u')';
}

void badCall(const QString &procText)
{
    fail(1005, QStringLiteral("无法分解存储过程调用: ") + procText.trimmed(), QStringLiteral("LIB_DB_CallProc"));
}
}

int LIB_DB_CallProc(const QString &procText)
{
    ClearDbError();
    const QString call = callStatement(procText);
    if (call.isEmpty()) {
        badCall(procText);
        return -1;
    }
    PgResult r;
    QString error;
    if (!run(call, r, error)) {
        fail(1005, error, QStringLiteral("LIB_DB_CallProc"));
        return -1;
    }
    return 0;
}

int LIB_DB_CallProcs(const QStringList &procTexts, int *failedAt, bool commit)
{
    ClearDbError();
    int at = -1;
    const auto answer = [&](int rc) {
        if (failedAt)
            *failedAt = at;
        return rc;
    };
    QStringList calls;
    for (const QString &p : procTexts) {
        calls << callStatement(p);
        if (calls.last().isEmpty()) {
            at = int(calls.size()) - 1;
            badCall(p);
            return answer(-1);
        }
    }
    // Outside a transaction the server would undo the earlier calls with a later one's failure.
    if (!gblnInTrans || (calls.size() < 2 && !commit)) {
        for (at = 0; at < procTexts.size(); ++at)
            if (LIB_DB_CallProc(procTexts[at]) < 0)
                return answer(-1);
        at = -1;
        return answer(0);
    }
    dropPrefetched();
    if (QString failure; !settled(failure)) {
        // the transaction before was not stored: none of these calls was sent
        at = 0;
        fail(1005, failure, QStringLiteral("DbCommitTrans"));
        return answer(-1);
    }
    if (connectionLost()) {
        at = 0;
        fail(1005, QStringLiteral("ORA-03114: not connected to ORACLE"), QStringLiteral("LIB_DB_CallProc"));
        return answer(-1);
    }
    ++g_roundTrips;
    // the COMMIT of the transaction before goes first: when it fails the server runs nothing after it
    QByteArray text = pendingCommit();
    text += pendingBegin();
    const int skip = int(text.count(';'));  // results before the first savepoint
    const int own = skip + 2 * int(calls.size());  // results of the calls' text
    for (const QString &call : calls) {
        // each call under its own savepoint, as when sent alone
        text += "SAVEPOINT zovi_stmt; " + call.toUtf8() + "; ";
        noteSent(call);
    }
    // reads sent ahead ride after the calls (and the commit) and see what they did
    const QStringList riders = takeRiders();
    if (commit) {
        text += "COMMIT";
        noteSent(QStringLiteral("COMMIT"));
        if (!riders.isEmpty())
            text += ";\n" + plainReads(riders);  // no savepoint outside the transaction
    } else {
        text += riderText(riders);
    }
    WaitClock waiting;
    const qint64 sentAt = nowMs();
    QString error;
    PgResult commitResult;
    QList<PGresult *> answers(commit ? riders.size() : 0, nullptr);
    if (!PQsendQuery(g_conn, text.constData())) {
        at = 0;
        fail(1005, lostText(), QStringLiteral("LIB_DB_CallProc"));
        return answer(-1);
    }
    int n = 0;
    bool riderFailed = false;
    while (PGresult *r = nextResult()) {
        if (n >= own && commit) {
            const int k = n - own - 1;
            if (k < 0)
                commitResult.reset(r);
            else if (k < answers.size() && PQresultStatus(r) == PGRES_TUPLES_OK)
                answers[k] = r;
            else
                PQclear(r);
        } else if (n >= own) {
            riderFailed = !keepRiderResult(r, n - own, riders, sentAt) || riderFailed;
        } else {
            if (PQresultStatus(r) == PGRES_FATAL_ERROR && at < 0) {
                at = std::clamp((n - skip) / 2, 0, int(calls.size()) - 1);
                error = oracleText(r);
            }
            PQclear(r);
        }
        ++n;
    }
    if (at < 0 && commit) {
        // the transaction ended with the request: the answers read after it are kept only when it was stored
        QString failure;
        const bool stored = commitResult.r && committed(commitResult.r, failure);
        endTransactionState();
        for (int k = 0; k < answers.size(); ++k) {
            if (stored && answers[k])
                keepAnswer(riders[k], answers[k], sentAt);
            else if (answers[k])
                PQclear(answers[k]);
        }
        if (stored)
            return answer(0);
        fail(1005, commitResult.r ? failure : lostText(), QStringLiteral("DbCommitTrans"));
        return answer(-1);
    }
    if (at < 0) {
        if (riderFailed && !connectionLost())
            undoFailedStatement();
        return answer(0);
    }
    if (!connectionLost())
        undoFailedStatement();
    fail(1005, error, QStringLiteral("LIB_DB_CallProc"));
    return answer(-1);
}

QString SqlStr(const QVariant &value)
{
    // The empty text is NULL, as the desk's statements expect of the server.
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    QString s = variantText(value);
    if (s.isEmpty())
        return QStringLiteral("NULL");
    s.replace(u'\'', QLatin1String("''"));
    return u'\'' + s + u'\'';
}

QString ServerDateRead() { return QStringLiteral("CALL SYS_GetServerDate(NULL)"); }

QString GetServerDate()
{
    ClearDbError();
    PgResult r(takeAhead(ServerDateRead()));
    QString error;
    if ((!r.r && !run(ServerDateRead(), r, error, true)) || PQntuples(r.r) < 1) {
        fail(1005, error.isEmpty() ? QStringLiteral("SYS_GetServerDate") : error, QStringLiteral("LIB_DB_CallProc"));
        ShowDbError();
        return {};
    }
    return QString::fromUtf8(PQgetvalue(r.r, 0, 0));
}
}
