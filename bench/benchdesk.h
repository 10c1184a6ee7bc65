#pragma once
// One desk of the real program for the benchmark and the load test: a program folder and settings of
// its own, the program's own start-up and login, boxes answered with their default button, and the
// desk's transactions called through the window's methods with their statements counted and recorded.
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class frmCircMain;
typedef struct pg_conn PGconn;

namespace bench {

// Where the database is: ZOVI_PGHOST/ZOVI_PGPORT (as for the tests), else PGHOST/PGPORT.
struct Server {
    QString host, port, user, db;
    static Server fromEnvironment(const QString &db);
    QString conninfo() const;  // libpq keywords, also the program's DSN
};

// A connection of the benchmark's own (picking data, checking replays); never the program's.
class Sql
{
public:
    explicit Sql(const Server &server);
    ~Sql();
    bool ok() const;
    QString error() const;
    // The rows of a query as lists of texts; empty on failure (error() tells).
    QList<QStringList> rows(const QString &sql);
    // Runs a statement: "" on success, the server's message otherwise.
    QString exec(const QString &sql);
    PGconn *raw() const { return m_conn; }

private:
    PGconn *m_conn = nullptr;
    QString m_error;
};

// What one call of a desk transaction cost.
struct Sample {
    int rc = -1;            // the method's answer: 0 done
    double ms = 0;          // wall time of the call
    double screenMs = 0;    // from the start of the call until the window has painted what it changed
    double waitMs = 0;      // of ms, the time spent waiting on the server's answers
    long statements = 0;    // statements the program sent (BEGIN and COMMIT included)
    long roundTrips = 0;    // round trips to the server
    QStringList sql;        // the statements, in order, when recorded (those sent together joined by kSentTogether)
    QList<double> sentAt;   // when each recorded statement was sent, ms from the start of the call
    QList<double> waitedAt; // how long the call had waited on the server by then, ms
    QStringList boxes;      // texts of the boxes shown during the call
    QList<int> answers;     // the answer each of them took (platform::messageBox's)
    QList<bool> choices;    // whether it offered a choice (确定 and 取消, or Yes, No and Cancel)
};

class Desk
{
public:
    Desk();
    ~Desk();
    // Writes tarvex.ini for the server into a fresh program folder and runs the program's start with the
    // login "WORKER/PASSWORD". False (with why) when the desk window did not come up logged in.
    bool start(const Server &server, const QString &login, QString &why);
    // start() and the benchmark's own connection checked together; what failed is said on stdout.
    bool startWith(const Sql &sql, const Server &server, const QString &login);

    frmCircMain *window() const;
    void setMode(int mode);                  // pSetCircMode: 0 lend, 1 return, 2 renew
    // The server clock of the program's connection ("yyyy-mm-dd hh:mm:ss"; "" back to the real clock).
    bool setServerNow(const QString &timestamp);
    bool renewByBarcode() const;             // the desk renews by item barcode alone (setting ReNew)

    // The transactions as a scan starts them: the code put into the box, the window's method called.
    Sample readReader(const QString &card);
    Sample lend(const QString &barcode);
    Sample giveBack(const QString &barcode);
    Sample renew(const QString &barcode);
    // Any other call, timed and counted as the transactions are (a window's search, a tab click).
    Sample time(const std::function<int()> &call) { return measure(call); }

    void setRecording(bool on) { m_recording = on; }
    // Idle time before each transaction, as between two scans at a desk: the server sleeps in between.
    void setPause(int ms) { m_pauseMs = ms; }
    // Lets queued window events run (timers the transaction started), outside any measurement.
    static void settle();
    // Runs at the start of every call, once the boxes and answers of the call before are cleared: the
    // place for answers the call's boxes are to take.
    void setBeforeCall(std::function<void()> hook) { m_beforeCall = std::move(hook); }

private:
    Sample measure(const std::function<int()> &call);

    QElapsedTimer m_clock;
    int m_pauseMs = 0;
    QList<double> *m_sentAt = nullptr;
    QList<double> *m_waitedAt = nullptr;
    QList<long> m_trips;  // the round trip of each recorded statement
    qint64 m_waitStart = 0;
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QTemporaryDir> m_settings;
    bool m_recording = false;
    QStringList *m_capture = nullptr;
    std::function<void()> m_beforeCall;
};

// Joins statements the program sent in one round trip: pgbench sends such a line as one request.
constexpr const char *kSentTogether = " \\;\n";

// True for the program's own transaction control, which a replay leaves out.
bool isTransactionControl(const QString &sql);
}
