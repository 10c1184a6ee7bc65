#pragma once
// No box or dialog stands while the desk's transaction holds rows, except inside a wait on purpose
// (platform/waitsonpurpose.h): another desk that scans the same reader or copy would wait, or be refused
// "nowait", until someone clicks OK. Installed by every test program's main: a box that opens so fails
// the test that opens it.
//
// What is held is asked of the server from a connection of the check's own, so the desk's connection
// sees nothing of it: the desk's session holds rows when it has a transaction id and a row lock (a write
// or a "for update") on a table of the database; the file search's own scratch table locks no one.
#include "platform/modalowner.h"
#include "platform/waitsonpurpose.h"
#include "runtime/desksession.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace testsupport {

class HeldRowsWatch
{
public:
    // The tables whose rows the desk's transaction holds now, comma-separated; empty when none (or when
    // there is no desk connection to ask about).
    static QString tablesHeld()
    {
        const basLibCommon::DeskSession desk = basLibCommon::DeskSessionNow();
        if (!desk.pid || !desk.mayHoldRows)
            return {};
        const QByteArray sql = "select string_agg(distinct c.relname, ',' order by c.relname) from pg_locks l"
                               " join pg_class c on c.oid = l.relation"
                               " where l.pid = " + QByteArray::number(desk.pid) +
                               " and l.granted and l.mode in ('RowExclusiveLock', 'RowShareLock')"
                               " and c.relkind in ('r', 'p') and c.relpersistence = 'p'"
                               " and exists (select 1 from pg_stat_activity a where a.pid = l.pid"
                               " and a.backend_xid is not null)";
        for (int attempt = 0; attempt < 2; ++attempt) {
            PGconn *watch = watcher(desk.conninfo, attempt > 0);
            if (!watch)
                return {};
            PGresult *r = PQexec(watch, sql.constData());
            const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
            const QString held = ok && PQntuples(r) ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
            PQclear(r);
            if (ok)
                return held;
        }
        return {};
    }

    // Fails the running test when what opens under held rows outside a wait on purpose.
    static void check(const QString &what)
    {
        if (!platform::waitOnPurposeNow().isEmpty() || !basLibCommon::DeskSessionNow().heldOnPurpose.isEmpty())
            return;
        const QString held = tablesHeld();
        if (!held.isEmpty())
            ADD_FAILURE() << "opened while the desk's transaction holds rows of " << held.toStdString() << ": "
                          << what.toStdString();
    }

    static void install() { platform::seam::onBoxOpening(&HeldRowsWatch::check); }

private:
    // One connection to the desk's database, made again for another database or after a failure (the
    // test's database is dropped under it at the end of each case).
    static PGconn *watcher(const QByteArray &conninfo, bool again)
    {
        static PGconn *conn = nullptr;
        static QByteArray to;
        if (conn && (again || to != conninfo || PQstatus(conn) != CONNECTION_OK)) {
            PQfinish(conn);
            conn = nullptr;
        }
        if (!conn) {
            conn = PQconnectdb(conninfo.constData());
            to = conninfo;
            if (PQstatus(conn) != CONNECTION_OK) {
                PQfinish(conn);
                conn = nullptr;
            }
        }
        return conn;
    }
};
}
