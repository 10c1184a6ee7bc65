#pragma once
// The one connection to the server and what the desk has sent on it: the layer behind db.h. Only
// db.cpp and the layer's own tests include this.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <libpq-fe.h>

namespace basLibCommon::dbl {

// The desk's transaction as the server knows it.
enum class Tx {
    None,          // no transaction
    BeginPending,  // begun by the desk; its BEGIN goes with its first statement, nothing has been sent
    Open,          // BEGIN has reached the server
};

// What a part of a request is for decides what its result means.
enum class Part {
    LeftCommit,      // the COMMIT of the transaction before, left for this request
    Begin,           // the open transaction's BEGIN, with its first statement
    Savepoint,       // before each statement of a transaction, so a failure undoes that statement alone
    Statement,       // the caller's statement or procedure call
    RiderSavepoint,  // before each read sent ahead inside the transaction
    Rider,           // a read sent ahead inside the transaction, riding after the statements
    Commit,          // the COMMIT that ends the transaction in this request
    PlainRead,       // a read outside any transaction (sent ahead, or after the COMMIT)
    Rollback,        // ROLLBACK of the transaction
    Undo,            // ROLLBACK TO SAVEPOINT after a failure
};

// One request in the making: its parts in the order the server runs them. The server answers each
// part with one result, except that the last part may be a text of several statements; after a
// failure it runs nothing more.
class Request
{
public:
    struct Item {
        Part part;
        QString sql;
        int index = 0;  // the call of a Statement or Savepoint; the read of a Rider or PlainRead
    };
    Request &add(Part part, const QString &sql = {}, int index = 0);
    bool has(Part part) const;
    // The part whose result the n-th result of the request is.
    const Item &itemOf(int n) const;
    QByteArray text() const;
    const QList<Item> &items() const { return m_items; }

private:
    QList<Item> m_items;
};

// The answer to a request, part by part. Owns the results it keeps.
struct Reply {
    bool sent = false;
    QString leftCommitFailure;  // the COMMIT left for this request was refused: nothing after it ran
    int failedAt = -1;          // the index of the statement that failed, with its error
    QString error;
    bool riderFailed = false;   // a read riding inside the transaction failed: its savepoint needs undoing
    bool stored = false;        // the request's own COMMIT stored the transaction
    QString commitFailure;
    PGresult *answer = nullptr; // the last statement's last result
    QList<QPair<QString, PGresult *>> answers;  // the reads' answers, to keep
    Reply() = default;
    Reply(Reply &&other) noexcept;
    Reply &operator=(Reply &&other) noexcept;
    Reply(const Reply &) = delete;
    ~Reply();
    PGresult *takeAnswer();

private:
    void release();
};

// The state the layer's tests read.
struct State {
    Tx tx = Tx::None;
    bool commitLeft = false;
    bool inFlight = false;
    int riders = 0;
    int kept = 0;
};

// The connection and the desk's state on it.
//
// Invariants, checked after every operation (a breach is logged and counted):
//  - at most one request is in flight, and it is settled before anything else is sent;
//  - a COMMIT left for the next request belongs to a transaction the server holds in good order, and
//    no later transaction has reached the server meanwhile (the desk's is None or BeginPending);
//  - reads riding the next statement exist only inside a transaction;
//  - BeginPending means nothing of the transaction has reached the server.
// A request in flight only ever carries reads outside a transaction, with the left COMMIT before them.
class Connection
{
public:
    static Connection &instance();

    void open(PGconn *conn);
    void close();
    PGconn *raw() const { return m_conn; }
    bool lost() const;
    QString lostText() const;
    // A server failure as the error reporter reads it: "ORA-nnnnn: ..." and the server's own message.
    QString oracleText(const PGresult *r) const;

    State state() const;

    // false with the error: a failure of a COMMIT that went with reads sent ahead.
    bool settled(QString &error);
    void settle();

    void begin();
    // A statement; inside a transaction under its own savepoint, with the reads riding it.
    bool run(const QString &sql, PGresult *&out, QString &error, bool read);
    // The calls of the open transaction in one request: 0, or -1 with failedAt, error and its source.
    // Without savepoints a failed call takes the whole transaction with it: the server holds none after.
    int callProcs(const QStringList &calls, bool commit, bool savepoints, int &failedAt, QString &error,
                  QString &source);
    // A statement with bound parameters (texts as given, Oid of each in types), through the extended
    // protocol: inside a transaction under its own savepoint, which goes ahead of it with the BEGIN and
    // any COMMIT left for this request. The reads waiting to ride stay for the next statement.
    bool runBound(const QString &sql, const QList<unsigned> &types, const QList<QByteArray> &values,
                  const QList<bool> &nulls, QString &error);
    // 0, or -1 with error.
    int commit(QString &error);
    // true when the COMMIT was left for the next request; false when the caller must commit now.
    bool leaveCommit();
    bool flushCommit(QString &error);
    void rollback();
    void prefetch(const QStringList &sqls);
    // The answer sent ahead for sql when one is fresh; the caller owns it.
    PGresult *takeAhead(const QString &sql);

    // Counted for benchmarks.
    long roundTrips = 0;
    long statements = 0;
    qint64 waitNs = 0;
    std::function<void(const QString &)> observer;
    // The clock that ages answers sent ahead, in ms; empty for the steady clock.
    std::function<qint64()> clock;
    qint64 nowMs() const;
    // Transactions begun since start: which transaction a mark on "the open one" belongs to.
    long transactions = 0;
    // Breaches of the invariants so far; with strict (ZOVI_DB_STRICT set, as under ctest) one ends the program.
    long breaches = 0;
    bool strict = !qEnvironmentVariableIsEmpty("ZOVI_DB_STRICT");

private:
    Connection() = default;
    void setTx(Tx tx);
    void endTransaction();
    void dropKept();
    void keep(QList<QPair<QString, PGresult *>> &answers, qint64 sentAt);
    bool fresh(qint64 sentAt) const;
    QStringList takeRiders(const QString &except = {});
    void addRiders(Request &q, const QStringList &riders) const;
    bool takeLeftCommit(Request &q);
    void note(const Request &q);
    // Sends q and reads every answer.
    Reply exchange(const Request &q);
    // Sends q without waiting: settle() reads its answers.
    void sendAhead(const Request &q);
    void receive(const Request &q, Reply &a, bool keepReads);
    void undo();
    void checkState(const char *where);
    void breach(const char *where, const char *what);
    struct Check;

    PGconn *m_conn = nullptr;
    Tx m_tx = Tx::None;
    bool m_commitLeft = false;
    struct InFlight {
        bool active = false;
        bool keep = true;  // false once something has made its answers old
        Request request;
        qint64 sentAt = 0;
    } m_inFlight;
    QString m_carriedCommitFailure;  // of a COMMIT that went with reads sent ahead, until reported
    QStringList m_riders;
    struct Ahead {
        PGresult *result = nullptr;
        qint64 sentAt = 0;
    };
    QHash<QString, Ahead> m_kept;
};

// An answer kept this long is asked again: a box shown in between must not leave the desk acting on it.
constexpr qint64 kAnswerLifeMs = 1000;
}
