#pragma once
// A database test gets its own database, cloned from the demo template, connected through the
// program's own connection (basLibCommon), and a demo installation folder (ZOVI_HOME) of its own.
// Every folder's stand-ins are empty when a case starts and emptied again when it ends.
#include "runtime/basLibCommon.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

typedef struct pg_conn PGconn;

namespace testsupport {

// Connection settings of the private test cluster (from scripts/test); empty when there is none.
bool haveTestDatabase();

class DbTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A second connection to the same database, e.g. another desk holding a lock. Owned by the fixture.
    PGconn *otherDesk();
    // Runs a statement on a connection of the fixture's own (not the program's) and answers the rows.
    QueryResult check(const QString &sql);
    // Runs a statement on the fixture's connection; fails the test when it fails.
    void exec(const QString &sql);
    // One value of a query on the fixture's connection, as text ("" for NULL or no row).
    QString scalar(const QString &sql);
    // Fixes the server clock of the program's connection.
    void setServerNow(const QString &timestamp);
    // A date (or date and time) written against the demo library as generated on 2026-12-12, moved to
    // the same day relative to the library in use: the demo's dates follow the day it was generated.
    QString onDemoDay(const QString &text);
    // The connection string of this test's database.
    QString dsn() const;
    QString home() const { return m_home.path(); }
    QString dbName() const { return m_db; }

    // Set to false in a derived SetUp before calling DbTest::SetUp to skip loading the caches.
    bool m_loadCaches = true;

private:
    QString m_db;
    QTemporaryDir m_home;
    PGconn *m_check = nullptr;
    PGconn *m_other = nullptr;
};

// Runs sql on conn; answers the result status text ("" on success) and fills rows when given.
QString runOn(PGconn *conn, const QString &sql, QueryResult *rows = nullptr);
// Writes tarvex.ini for dsn into folder and copies site/CFG beside it.
void makeHome(const QString &folder, const QString &dsn);
}
