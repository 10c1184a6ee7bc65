// The connection's states and the one request builder behind every call of the database layer.
#include "runtime/dbconnection.h"
#include "runtime/db.h"

#include <QElapsedTimer>
#include <QtGlobal>

#include <algorithm>
#include <utility>
#include <vector>

namespace basLibCommon::dbl {

Request &Request::add(Part part, const QString &sql, int index)
{
    m_items.append(Item{part, sql, index});
    return *this;
}

bool Request::has(Part part) const
{
    return std::any_of(m_items.cbegin(), m_items.cend(), [part](const Item &i) { return i.part == part; });
}

const Request::Item &Request::itemOf(int n) const
{
    return m_items.at(std::min(n, int(m_items.size()) - 1));
}

namespace {
const char *fixedText(Part part)
{
    switch (part) {
    case Part::LeftCommit: case Part::Commit: return "COMMIT";
    case Part::Begin: return "BEGIN";
    case Part::Savepoint: case Part::RiderSavepoint: return "SAVEPOINT zovi_stmt";
    case Part::Rollback: return "ROLLBACK";
    case Part::Undo: return "ROLLBACK TO SAVEPOINT zovi_stmt";
    default: return nullptr;
    }
}

// Whether the statement observer and the statement count see the part: the savepoints are the
// layer's own.
bool shown(Part part)
{
    return part != Part::Savepoint && part != Part::RiderSavepoint && part != Part::Undo;
}

QString field(const PGresult *r, int code)
{
    const char *v = PQresultErrorField(r, code);
    return v ? QString::fromUtf8(v) : QString();
}
}

QByteArray Request::text() const
{
    QByteArray text;
    for (const Item &i : m_items) {
        if (!text.isEmpty())
            text += ";\n";
        const char *fixed = fixedText(i.part);
        text += fixed ? QByteArray(fixed) : i.sql.toUtf8();
    }
    return text;
}

Reply::Reply(Reply &&o) noexcept { *this = std::move(o); }

Reply &Reply::operator=(Reply &&o) noexcept
{
    if (this != &o) {
        release();
        sent = o.sent;
        leftCommitFailure = std::move(o.leftCommitFailure);
        failedAt = o.failedAt;
        error = std::move(o.error);
        riderFailed = o.riderFailed;
        stored = o.stored;
        commitFailure = std::move(o.commitFailure);
        answer = std::exchange(o.answer, nullptr);
        answers = std::exchange(o.answers, {});
    }
    return *this;
}

Reply::~Reply() { release(); }

void Reply::release()
{
    if (answer)
        PQclear(answer);
    for (const auto &a : std::as_const(answers))
        PQclear(a.second);
    answer = nullptr;
    answers.clear();
}

PGresult *Reply::takeAnswer() { return std::exchange(answer, nullptr); }

// ---- the connection --------------------------------------------------------------------------

Connection &Connection::instance()
{
    static Connection c;
    return c;
}

// Checks the invariants when an operation ends, whichever way it ends.
struct Connection::Check {
    Connection &c;
    const char *where;
    ~Check() { c.checkState(where); }
};

void Connection::open(PGconn *conn)
{
    close();
    m_conn = conn;
}

// A closed connection takes its open transaction and its unread answers with it.
void Connection::close()
{
    if (m_conn)
        PQfinish(m_conn);
    m_conn = nullptr;
    m_commitLeft = false;
    m_inFlight = {};
    m_carriedCommitFailure.clear();
    endTransaction();
}

bool Connection::lost() const { return !m_conn || PQstatus(m_conn) == CONNECTION_BAD; }

QString Connection::lostText() const
{
    return QStringLiteral("ORA-03113: end-of-file on communication channel: ")
        + QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
}

QString Connection::oracleText(const PGresult *r) const
{
    if (lost())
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

State Connection::state() const
{
    return State{m_tx, m_commitLeft, m_inFlight.active, int(m_riders.size()), int(m_kept.size())};
}

void Connection::setTx(Tx tx)
{
    if (m_tx == Tx::None && tx != Tx::None)
        ++transactions;
    m_tx = tx;
    gblnInTrans = tx != Tx::None;
}

void Connection::endTransaction()
{
    setTx(Tx::None);
    m_riders.clear();
    dropKept();
}

void Connection::dropKept()
{
    for (const Ahead &a : std::as_const(m_kept))
        PQclear(a.result);
    m_kept.clear();
    m_inFlight.keep = false;
}

// Keeps answers read ahead until they are asked for; a text's first answer stays.
void Connection::keep(QList<QPair<QString, PGresult *>> &answers, qint64 sentAt)
{
    for (const auto &[sql, r] : std::as_const(answers)) {
        if (m_kept.contains(sql))
            PQclear(r);
        else
            m_kept.insert(sql, Ahead{r, sentAt});
    }
    answers.clear();
}

qint64 Connection::nowMs() const
{
    if (clock)
        return clock();
    static QElapsedTimer steady;
    if (!steady.isValid())
        steady.start();
    return steady.elapsed();
}

bool Connection::fresh(qint64 sentAt) const { return nowMs() - sentAt <= kAnswerLifeMs; }

QStringList Connection::takeRiders(const QString &except)
{
    QStringList riders = std::exchange(m_riders, {});
    riders.removeAll(except);
    return riders;
}

// Each read under its own savepoint, so one that fails is undone alone.
void Connection::addRiders(Request &q, const QStringList &riders) const
{
    for (int k = 0; k < riders.size(); ++k)
        q.add(Part::RiderSavepoint, {}, k).add(Part::Rider, riders[k], k);
}

// The COMMIT left for the next request goes first in q: when it fails the server runs nothing after it.
bool Connection::takeLeftCommit(Request &q)
{
    if (!std::exchange(m_commitLeft, false))
        return false;
    q.add(Part::LeftCommit);
    return true;
}

void Connection::note(const Request &q)
{
    ++roundTrips;
    for (const Request::Item &i : q.items()) {
        if (!shown(i.part))
            continue;
        ++statements;
        if (observer) {
            const char *fixed = fixedText(i.part);
            observer(fixed ? QString::fromLatin1(fixed) : i.sql);
        }
    }
}

namespace {
// Whether a COMMIT's result says the transaction was stored; else the failure as it is reported.
bool committed(const Connection &c, const PGresult *r, QString &failure)
{
    const ExecStatusType st = PQresultStatus(r);
    if (st == PGRES_COMMAND_OK && QByteArray(PQcmdStatus(const_cast<PGresult *>(r))) == "COMMIT")
        return true;
    // The server rolled the transaction back instead (it was aborted): nothing was stored.
    failure = st == PGRES_FATAL_ERROR ? c.oracleText(r) : QStringLiteral("ORA-02091: transaction rolled back");
    return false;
}

// Counts the time spent waiting on the server, so a benchmark can tell it from the program's own.
struct WaitClock {
    qint64 &total;
    QElapsedTimer t;
    explicit WaitClock(qint64 &sum) : total(sum) { t.start(); }
    ~WaitClock() { total += t.nsecsElapsed(); }
};
}

// Reads every result of q. The answer is waited for in libpq, asleep on the socket: polling for it
// first was tried, and where the desk and the server share processors it slowed the server more than
// it saved the desk.
void Connection::receive(const Request &q, Reply &a, bool keepReads)
{
    WaitClock waiting(waitNs);
    int n = 0;
    bool stopped = false;  // a failure: the server runs nothing after it
    while (PGresult *r = PQgetResult(m_conn)) {
        const Request::Item &i = q.itemOf(n++);
        const bool failed = PQresultStatus(r) == PGRES_FATAL_ERROR;
        bool kept = false;
        switch (i.part) {
        case Part::LeftCommit:
            if (!committed(*this, r, a.leftCommitFailure))
                stopped = true;
            break;
        case Part::Commit:
            a.stored = committed(*this, r, a.commitFailure);
            stopped = !a.stored;
            break;
        case Part::Rider: case Part::RiderSavepoint:
            a.riderFailed = a.riderFailed || failed;
            if (!failed && i.part == Part::Rider && PQresultStatus(r) == PGRES_TUPLES_OK && keepReads) {
                a.answers.append({i.sql, r});
                kept = true;
            }
            break;
        case Part::PlainRead:
            if (!failed && !stopped && keepReads && PQresultStatus(r) == PGRES_TUPLES_OK) {
                a.answers.append({i.sql, r});
                kept = true;
            }
            stopped = stopped || PQresultStatus(r) != PGRES_TUPLES_OK;
            break;
        default:  // BEGIN, a savepoint, a statement, a rollback
            if (failed && a.failedAt < 0) {
                a.failedAt = i.index;
                a.error = oracleText(r);
            } else if (!failed && i.part == Part::Statement) {
                if (a.answer)
                    PQclear(a.answer);
                a.answer = r;
                kept = true;
            }
            break;
        }
        if (!kept)
            PQclear(r);
    }
    // the connection went before every part was answered
    if (n < q.items().size() && !stopped && a.failedAt < 0) {
        const Request::Item &i = q.itemOf(n);
        if (i.part == Part::LeftCommit)
            a.leftCommitFailure = lostText();
        else if (i.part == Part::Commit)
            a.commitFailure = lostText();
        else if (i.part != Part::Rider && i.part != Part::RiderSavepoint && i.part != Part::PlainRead) {
            a.failedAt = i.index;
            a.error = lostText();
        }
    }
}

Reply Connection::exchange(const Request &q)
{
    if (m_inFlight.active) {
        breach("exchange", "a request sent before the one in flight was settled");
        settle();
    }
    note(q);
    Reply a;
    const QByteArray text = q.text();
    a.sent = PQsendQuery(m_conn, text.constData());
    if (a.sent)
        receive(q, a, true);
    return a;
}

void Connection::sendAhead(const Request &q)
{
    if (m_inFlight.active) {
        breach("sendAhead", "a second request sent while one was in flight");
        settle();
    }
    note(q);
    const qint64 sentAt = nowMs();
    if (!PQsendQuery(m_conn, q.text().constData())) {
        if (q.has(Part::LeftCommit))
            m_carriedCommitFailure = lostText();
        return;
    }
    m_inFlight = InFlight{true, true, q, sentAt};
}

// Reads the answers of the request sent without waiting, so the connection is free for the next one.
void Connection::settle()
{
    if (!m_inFlight.active)
        return;
    const InFlight f = std::exchange(m_inFlight, {});
    Reply a;
    receive(f.request, a, f.keep);
    if (!a.leftCommitFailure.isEmpty())
        m_carriedCommitFailure = a.leftCommitFailure;
    else
        keep(a.answers, f.sentAt);
}

bool Connection::settled(QString &error)
{
    settle();
    if (m_carriedCommitFailure.isEmpty())
        return true;
    error = std::exchange(m_carriedCommitFailure, {});
    return false;
}

// Undoes the statement that failed under the latest savepoint; the transaction goes on.
void Connection::undo()
{
    Request q;
    q.add(Part::Undo);
    exchange(q);
}

void Connection::begin()
{
    Check check{*this, "begin"};
    dropKept();
    // A begin inside an open transaction fails quietly on the session and the transaction goes on.
    if (m_tx == Tx::None)
        setTx(Tx::BeginPending);
}

bool Connection::run(const QString &sql, PGresult *&out, QString &error, bool read)
{
    Check check{*this, "run"};
    if (!settled(error))
        return false;
    // Another read leaves what was sent ahead valid; anything that may write does not.
    if (!read)
        dropKept();
    if (lost()) {
        m_commitLeft = false;
        error = QStringLiteral("ORA-03114: not connected to ORACLE");
        return false;
    }
    Request q;
    takeLeftCommit(q);
    const bool begins = m_tx == Tx::BeginPending;
    QStringList riders;
    if (m_tx != Tx::None) {
        if (begins)
            q.add(Part::Begin);
        q.add(Part::Savepoint);
        // a text of several statements keeps its own results; the reads wait for the next request
        if (!sql.contains(u';'))
            riders = takeRiders(sql);
        setTx(Tx::Open);
    }
    q.add(Part::Statement, sql);
    addRiders(q, riders);
    const qint64 sentAt = nowMs();
    Reply a = exchange(q);
    if (!a.sent) {
        error = lostText();
        return false;
    }
    if (!a.leftCommitFailure.isEmpty()) {
        // the transaction before was not stored and this one's BEGIN did not run: it goes again
        error = a.leftCommitFailure;
        if (begins)
            setTx(Tx::BeginPending);
        return false;
    }
    if ((a.failedAt >= 0 || a.riderFailed) && m_tx == Tx::Open && !lost())
        undo();
    keep(a.answers, sentAt);
    if (a.failedAt >= 0) {
        error = a.error;
        return false;
    }
    if (!a.answer) {
        error = QStringLiteral("no result");
        return false;
    }
    out = a.takeAnswer();
    return true;
}

int Connection::callProcs(const QStringList &calls, bool commit, bool savepoints, int &failedAt, QString &error,
                          QString &source)
{
    Check check{*this, "callProcs"};
    dropKept();
    failedAt = 0;
    source = QStringLiteral("LIB_DB_CallProc");
    if (!settled(error)) {
        // the transaction before was not stored: none of these calls was sent
        source = QStringLiteral("DbCommitTrans");
        return -1;
    }
    if (lost()) {
        error = QStringLiteral("ORA-03114: not connected to ORACLE");
        return -1;
    }
    Request q;
    takeLeftCommit(q);
    const bool begins = m_tx == Tx::BeginPending;
    if (begins)
        q.add(Part::Begin);
    setTx(Tx::Open);
    for (int k = 0; k < calls.size(); ++k) {
        if (savepoints)  // as when sent alone
            q.add(Part::Savepoint, {}, k);
        q.add(Part::Statement, calls[k], k);
    }
    // reads sent ahead ride after the calls (and the commit) and see what they did
    const QStringList riders = takeRiders();
    if (commit) {
        q.add(Part::Commit);
        for (int k = 0; k < riders.size(); ++k)
            q.add(Part::PlainRead, riders[k], k);  // no savepoint outside the transaction
    } else {
        addRiders(q, riders);
    }
    const qint64 sentAt = nowMs();
    Reply a = exchange(q);
    if (!a.sent) {
        error = lostText();
        return -1;
    }
    if (!a.leftCommitFailure.isEmpty()) {
        // as with a statement: the transaction before was not stored, this one begins again
        error = a.leftCommitFailure;
        source = QStringLiteral("DbCommitTrans");
        if (begins)
            setTx(Tx::BeginPending);
        return -1;
    }
    failedAt = a.failedAt;
    if (a.failedAt >= 0 && !savepoints) {
        // no savepoint to undo the call alone: the server's transaction is aborted, and ends here
        rollback();
        error = a.error;
        return -1;
    }
    if (a.failedAt < 0 && commit) {
        // the transaction ended with the request: the answers read after it are kept only when it was stored
        endTransaction();
        if (a.stored) {
            keep(a.answers, sentAt);
            return 0;
        }
        error = a.commitFailure;
        source = QStringLiteral("DbCommitTrans");
        return -1;
    }
    if ((a.failedAt >= 0 || a.riderFailed) && !lost())
        undo();
    keep(a.answers, sentAt);
    if (a.failedAt < 0)
        return 0;
    error = a.error;
    return -1;
}

bool Connection::runBound(const QString &sql, const QList<unsigned> &types, const QList<QByteArray> &values,
                          const QList<bool> &nulls, QString &error)
{
    Check check{*this, "runBound"};
    if (!settled(error))
        return false;
    dropKept();
    if (lost()) {
        m_commitLeft = false;
        error = QStringLiteral("ORA-03114: not connected to ORACLE");
        return false;
    }
    // what goes ahead of the statement, in one request: the COMMIT left, the BEGIN, the savepoint
    Request ahead;
    takeLeftCommit(ahead);
    const bool begins = m_tx == Tx::BeginPending;
    if (begins)
        ahead.add(Part::Begin);
    if (m_tx != Tx::None)
        ahead.add(Part::Savepoint);
    if (!ahead.items().isEmpty()) {
        Reply a = exchange(ahead);
        if (!a.sent) {
            error = lostText();
            return false;
        }
        if (!a.leftCommitFailure.isEmpty()) {
            error = a.leftCommitFailure;
            return false;  // a pending BEGIN did not run: the transaction begins again with the next request
        }
        if (a.failedAt >= 0) {
            error = a.error;
            return false;
        }
        if (m_tx != Tx::None)
            setTx(Tx::Open);
    }
    Request q;
    q.add(Part::Statement, sql);
    note(q);
    const QByteArray text = sql.toUtf8();
    std::vector<Oid> oids;
    std::vector<const char *> ptrs;
    for (int k = 0; k < values.size(); ++k) {
        oids.push_back(k < types.size() ? Oid(types[k]) : 0);
        ptrs.push_back(k < nulls.size() && nulls[k] ? nullptr : values[k].constData());
    }
    PGresult *r;
    {
        WaitClock waiting(waitNs);
        r = PQexecParams(m_conn, text.constData(), int(values.size()), oids.data(), ptrs.data(), nullptr, nullptr, 0);
    }
    const ExecStatusType st = PQresultStatus(r);
    const bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    if (!ok)
        error = r && st == PGRES_FATAL_ERROR ? oracleText(r) : lostText();
    PQclear(r);
    if (!ok && m_tx == Tx::Open && !lost())
        undo();
    return ok;
}

int Connection::commit(QString &error)
{
    Check check{*this, "commit"};
    if (!flushCommit(error))
        return -1;
    // nothing open: what was sent ahead stays as valid as it was
    if (m_tx == Tx::None)
        return 0;
    const bool begun = m_tx == Tx::Open;
    const QStringList after = m_riders;
    endTransaction();
    if (lost()) {
        error = QStringLiteral("ORA-03113: end-of-file on communication channel");
        return -1;
    }
    if (!begun) {
        prefetch(after);
        return 0;  // no statement reached the server: there is nothing to commit
    }
    Request q;
    q.add(Part::Commit);
    for (int k = 0; k < after.size(); ++k)
        q.add(Part::PlainRead, after[k], k);  // the reads see what the commit stored
    const qint64 sentAt = nowMs();
    Reply a = exchange(q);
    if (a.sent && a.stored) {
        keep(a.answers, sentAt);
        return 0;
    }
    error = a.sent ? a.commitFailure : lostText();
    return -1;
}

bool Connection::leaveCommit()
{
    Check check{*this, "leaveCommit"};
    settle();
    // Only a transaction the server holds in good order waits: the COMMIT of an aborted one, or of one
    // with reads to send after it, goes now and reports itself.
    if (m_tx != Tx::Open || !m_riders.isEmpty() || lost() || PQtransactionStatus(m_conn) != PQTRANS_INTRANS)
        return false;
    endTransaction();
    m_commitLeft = true;
    return true;
}

bool Connection::flushCommit(QString &error)
{
    Check check{*this, "flushCommit"};
    if (!settled(error))
        return false;
    if (!std::exchange(m_commitLeft, false))
        return true;
    if (lost()) {
        error = QStringLiteral("ORA-03113: end-of-file on communication channel");
        return false;
    }
    Request q;
    q.add(Part::Commit);
    Reply a = exchange(q);
    if (a.sent && a.stored)
        return true;
    error = a.sent ? a.commitFailure : lostText();
    return false;
}

void Connection::rollback()
{
    Check check{*this, "rollback"};
    if (m_tx == Tx::Open && !lost()) {
        dropKept();
        Request q;
        q.add(Part::Rollback);
        exchange(q);
    }
    endTransaction();
}

void Connection::prefetch(const QStringList &sqls)
{
    Check check{*this, "prefetch"};
    if (lost() || sqls.isEmpty())
        return;
    if (m_tx != Tx::None) {
        // a fresh answer held here was read in this transaction, after its last write
        for (const QString &sql : sqls) {
            const auto held = m_kept.constFind(sql);
            if (!m_riders.contains(sql) && (held == m_kept.cend() || !fresh(held->sentAt)))
                m_riders << sql;
        }
        return;
    }
    // what is here already and still fresh, or on its way, is not asked again
    QStringList missing;
    for (const QString &sql : sqls) {
        if (m_inFlight.active && m_inFlight.keep
            && std::any_of(m_inFlight.request.items().cbegin(), m_inFlight.request.items().cend(),
                           [&sql](const Request::Item &i) { return i.part == Part::PlainRead && i.sql == sql; }))
            continue;
        const auto held = m_kept.find(sql);
        if (held != m_kept.end()) {
            if (fresh(held->sentAt))
                continue;
            PQclear(held->result);
            m_kept.erase(held);
        }
        missing << sql;
    }
    if (missing.isEmpty())
        return;
    settle();
    if (!m_carriedCommitFailure.isEmpty() || lost())
        return;  // reported by the next flush; the reads go again when asked for
    // the COMMIT left for the next request goes first: the reads see what it stored
    Request q;
    takeLeftCommit(q);
    for (int k = 0; k < missing.size(); ++k)
        q.add(Part::PlainRead, missing[k], k);
    sendAhead(q);
}

PGresult *Connection::takeAhead(const QString &sql)
{
    Check check{*this, "takeAhead"};
    if (m_inFlight.active
        && std::any_of(m_inFlight.request.items().cbegin(), m_inFlight.request.items().cend(),
                       [&sql](const Request::Item &i) { return i.part == Part::PlainRead && i.sql == sql; }))
        settle();
    const Ahead ahead = m_kept.take(sql);
    if (ahead.result && !fresh(ahead.sentAt)) {
        PQclear(ahead.result);
        return nullptr;
    }
    return ahead.result;
}

void Connection::breach(const char *where, const char *what)
{
    ++breaches;
    if (strict)
        qFatal("database layer, %s: %s", where, what);
    qCritical("database layer, %s: %s", where, what);
}

void Connection::checkState(const char *where)
{
    if (lost())
        return;
    const auto breach = [&](const char *what) { this->breach(where, what); };
    const PGTransactionStatusType server = PQtransactionStatus(m_conn);
    if (m_inFlight.active && m_tx == Tx::Open)
        breach("a request in flight inside an open transaction");
    if (m_inFlight.active && server != PQTRANS_ACTIVE)
        breach("a request in flight that the server does not hold");
    if (m_commitLeft && m_tx == Tx::Open)
        breach("a COMMIT left while a later transaction is open");
    if (m_commitLeft && !m_inFlight.active && server != PQTRANS_INTRANS)
        breach("a COMMIT left for a transaction the server does not hold in good order");
    if (!m_riders.isEmpty() && m_tx == Tx::None)
        breach("reads riding the next statement outside a transaction");
    if (m_tx == Tx::Open && server == PQTRANS_IDLE)
        breach("a transaction open for the desk that the server does not hold");
    if (m_tx == Tx::BeginPending && !m_inFlight.active && server != (m_commitLeft ? PQTRANS_INTRANS : PQTRANS_IDLE))
        breach("a transaction not begun on the server, yet the server holds one");
}
}
