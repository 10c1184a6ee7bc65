#pragma once
// Two desks at once: whether a server session now waits for a lock another one holds.
#include "dbfixture.h"
#include "runtime/basLibCommon.h"

#include <QElapsedTimer>
#include <QThread>
#include <libpq-fe.h>

namespace testsupport {
// Asks through watch until the session of backend pid waits for a lock; false after five seconds.
inline bool waitsForALock(PGconn *watch, const QString &pid)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000) {
        QueryResult r;
        if (runOn(watch, QStringLiteral("select wait_event_type from pg_stat_activity where pid = ") + pid, &r).isEmpty()
            && r.recordCount() && r.text(2, 0) == QLatin1String("Lock"))
            return true;
        QThread::msleep(10);
    }
    return false;
}

// The server session of the program's own connection; empty when it cannot be read.
inline QString deskSessionPid()
{
    QueryResult me;
    return basLibCommon::DbSelect(QStringLiteral("select pg_backend_pid()"), me) >= 0 ? me.text(2, 0) : QString();
}

// Another desk: a session of its own that holds what it locks in one open transaction, and a second one
// to watch the server with. Both end with the object.
class OtherDesk
{
public:
    explicit OtherDesk(const QString &dsn)
        : session(PQconnectdb(dsn.toUtf8().constData()))
        , watch(PQconnectdb(dsn.toUtf8().constData()))
    {
    }
    ~OtherDesk()
    {
        PQfinish(session);
        PQfinish(watch);
    }
    OtherDesk(const OtherDesk &) = delete;
    OtherDesk &operator=(const OtherDesk &) = delete;

    // Begins and runs the statements; the error of the first one that fails, empty when all ran.
    QString holds(const QStringList &statements)
    {
        if (PQstatus(session) != CONNECTION_OK)
            return QString::fromUtf8(PQerrorMessage(session));
        QString error = runOn(session, QStringLiteral("begin"));
        for (const QString &sql : statements)
            if (error.isEmpty())
                error = runOn(session, sql);
        return error;
    }
    bool waitedForBy(const QString &pid) { return waitsForALock(watch, pid); }
    void letsGo() { runOn(session, QStringLiteral("commit")); }

    PGconn *const session, *const watch;
};
}

