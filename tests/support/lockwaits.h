#pragma once
// Two desks at once: whether a server session now waits for a lock another one holds.
#include "dbfixture.h"

#include <QElapsedTimer>
#include <QThread>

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
}
