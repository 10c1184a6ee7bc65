/*
 * Gives each database test a clone of a template database and a temporary program folder, then
 * takes both away. Setup names and clones the database over a short-lived administrative
 * connection, writes the folder, and only then starts the program's configuration, connection and
 * caches, because these depend on what was prepared. Queries made by the test run on separate
 * libpq connections, so they see only what the program has committed. Teardown closes those
 * connections and drops the clone.
 */
#include "dbfixture.h"
#include "resetseams.h"
#include "zovi_testpaths.h"

#include <QDate>

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QThread>
#include <libpq-fe.h>
#include <unistd.h>

namespace testsupport {

namespace {
// Values are put in unquoted, so host, port and database name must be free of blanks.
QString clusterConn(const QString &db)
{
    return QStringLiteral("host=%1 port=%2 dbname=%3 user=postgres")
        .arg(qEnvironmentVariable("ZOVI_PGHOST"), qEnvironmentVariable("ZOVI_PGPORT"), db);
}

// The caller owns the connection and must pass it to PQfinish even when connecting failed. A
// failure is recorded without ending the test.
PGconn *open(const QString &conninfo)
{
    PGconn *c = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(c) != CONNECTION_OK) {
        ADD_FAILURE() << "cannot connect: " << PQerrorMessage(c);
    } else {
        // The path holds for this session only; an unqualified name is looked up in public before
        // oracle.
        PQclear(PQexec(c, "set search_path = public, oracle"));
    }
    return c;
}

void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keeps the part below the source folder: from "/a/site", the path "/a/site/CFG/x" becomes
        // "/CFG/x" under the target.
        const QString target = to + path.mid(from.size());
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(path, target);
    }
}
}

bool haveTestDatabase() { return !qEnvironmentVariable("ZOVI_PGHOST").isEmpty(); }

// On an error, rows keeps what it held before. A successful command that returns no rows replaces
// it with an empty table.
QString runOn(PGconn *conn, const QString &sql, QueryResult *rows)
{
    PGresult *r = PQexec(conn, sql.toUtf8().constData());
    const ExecStatusType st = PQresultStatus(r);
    QString error;
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        // PQexec can return no result at all, for instance on a lost connection; the message is
        // then found on the connection.
        if (error.isEmpty())
            error = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    } else if (rows) {
        // Row i of the result goes to row i + 2. NULL values are not written, so their cells stay
        // as the constructor left them.
        const int n = PQntuples(r), f = PQnfields(r);
        QueryResult out(n, f);
        for (int c = 0; c < f; ++c)
            out.set(0, c, QString::fromUtf8(PQfname(r, c)));
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < f; ++c)
                if (!PQgetisnull(r, i, c))
                    out.set(i + 2, c, QString::fromUtf8(PQgetvalue(r, i, c)));
        *rows = out;
    }
    PQclear(r);
    return error;
}

void makeHome(const QString &folder, const QString &dsn)
{
    copyTree(QStringLiteral(ZOVI_SOURCE_DIR "/site"), folder);
    // These folders are made whether or not the copied tree has them; mkpath also succeeds on a
    // folder that exists.
    for (const char *sub : {"LOG", "TMP", "DAT", "DOC", "BIN", "CFG"})
        QDir(folder).mkpath(QString::fromLatin1(sub));
    QFile::copy(QStringLiteral(ZOVI_UPDATER), folder + QStringLiteral("/澄枢自动升级.exe"));
    QFile ini(folder + QStringLiteral("/tarvex.ini"));
    if (ini.open(QIODevice::WriteOnly)) {
        ini.write(QStringLiteral("[LIB-DATA]\r\nLIB_SERVER=ZOVI\r\n\r\n[ZOVI]\r\nDSN=%1\r\nUID=postgres\r\nPWD=\r\n")
                      .arg(dsn)
                      .toUtf8());
    }
}

void DbTest::SetUp()
{
    // A stand-in an earlier case of this program filled would run instead of the code under test, and
    // may call into that case's destroyed fixture or locals.
    ResetSeams();
    // Both ways out leave m_db empty, which tells TearDown that there is no database to drop. With
    // ZOVI_REQUIRE_DB set to 1, a run without a database fails instead of passing as skipped.
    if (!haveTestDatabase()) {
        if (qEnvironmentVariable("ZOVI_REQUIRE_DB") == QLatin1String("1"))
            FAIL() << "no test database";
        GTEST_SKIP() << "no test database (run through scripts/test)";
    }
    static QAtomicInt counter;
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process number keeps programs running at the same time apart, the counter the cases
    // within one: the second case of process 4242 gets t_4242_1.
    m_db = QStringLiteral("t_%1_%2").arg(::getpid()).arg(counter.fetchAndAddRelaxed(1));
    PGconn *admin = open(clusterConn(QStringLiteral("postgres")));
    // a database of this name can only be left by a killed test program whose process number this one has
    runOn(admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_db));
    QString err;
    // The template cannot be copied while a session is connected to it (a reload, a second clone
    // starting): try again for a few seconds.
    for (int attempt = 0; attempt < 50; ++attempt) {
        // Only the "being accessed" error is tried again, with up to 50 pauses of 100 ms, about
        // five seconds; another error ends the loop at once.
        err = runOn(admin, QStringLiteral("CREATE DATABASE %1 TEMPLATE %2")
                               .arg(m_db, qEnvironmentVariable("ZOVI_PGTEMPLATE", QStringLiteral("zovi_tmpl"))));
        if (err.isEmpty() || !err.contains(QLatin1String("being accessed by other users")))
            break;
        QThread::msleep(100);
    }
    // Closed before the assertion, which returns from SetUp on failure and would leave the
    // connection open.
    PQfinish(admin);
    ASSERT_TRUE(err.isEmpty()) << qPrintable(err) << " in " << info->name();
    m_check = open(clusterConn(m_db));

    ASSERT_TRUE(m_home.isValid());
    // The folder must be written and ZOVI_HOME set before the program reads its configuration,
    // since the ini file carries the connection string of this clone.
    makeHome(m_home.path(), dsn());
    qputenv("ZOVI_HOME", m_home.path().toUtf8());
    basLibCommon::ClearDbError();
    ASSERT_EQ(basLibCommon::InitSysConfig(), 0);
    ASSERT_EQ(basLibCommon::LIB_DB_Connect(), 0) << qPrintable(basLibCommon::gudtDbError.ErrDesc);
    if (m_loadCaches)
        ASSERT_EQ(basLibCommon::LoadMsgAndSysPara(), 0);
}

void DbTest::TearDown()
{
    ResetSeams();
    basLibCommon::DbRollback();
    if (m_other)
        PQfinish(m_other);
    if (m_check)
        PQfinish(m_check);
    m_other = m_check = nullptr;
    if (m_db.isEmpty())
        return;
    basLibCommon::LIB_DB_Disconnect();
    PGconn *admin = open(clusterConn(QStringLiteral("postgres")));
    // FORCE ends sessions still open on the clone, such as the one HeldRowsWatch keeps between
    // cases; without it they would make the drop fail.
    runOn(admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_db));
    PQfinish(admin);
}

PGconn *DbTest::otherDesk()
{
    // Opened on first use and then kept, so locks taken through it last across calls until its
    // transaction ends or TearDown closes it.
    if (!m_other)
        m_other = open(clusterConn(m_db));
    return m_other;
}

QueryResult DbTest::check(const QString &sql)
{
    QueryResult rows;
    // A failing query marks the test as failed but lets it go on, with an empty result.
    const QString err = runOn(m_check, sql, &rows);
    EXPECT_TRUE(err.isEmpty()) << qPrintable(err) << "\n" << qPrintable(sql);
    return rows;
}

void DbTest::exec(const QString &sql)
{
    const QString err = runOn(m_check, sql);
    // The assertion leaves only this method; the calling test continues unless it checks
    // HasFatalFailure().
    ASSERT_TRUE(err.isEmpty()) << qPrintable(err) << "\n" << qPrintable(sql);
}

QString DbTest::onDemoDay(const QString &text)
{
    const QDate written(2026, 12, 12);
    // If D0009's suspension ends on 2027-01-10, the demo day is 2027-01-11, 30 days after the
    // written one, and "2026-12-15 08:00" becomes "2027-01-14 08:00". Text that doesn't start with
    // a valid date comes back unchanged.
    const QDate demoToday =
        QDate::fromString(scalar("select froz_end_date from reader_volt_lst where cert_id='D0009'"), "yyyy-MM-dd").addDays(1);
    const QDate d = QDate::fromString(text.left(10), "yyyy-MM-dd");
    if (!d.isValid() || !demoToday.isValid())
        return text;
    return d.addDays(written.daysTo(demoToday)).toString("yyyy-MM-dd") + text.mid(10);
}

QString DbTest::scalar(const QString &sql)
{
    const QueryResult rows = check(sql);
    // Data starts at row 2, so this is the first column of the first row; further rows are
    // ignored.
    return rows.recordCount() ? rows.text(2, 0) : QString();
}

void DbTest::setServerNow(const QString &timestamp)
{
    // Set on the program's session, so check() and otherDesk() don't get it. PostgreSQL undoes a
    // SET when the transaction it ran in is rolled back.
    ASSERT_EQ(basLibCommon::LIB_DB_Execute(QStringLiteral("SET circ.now = ") + basLibCommon::SqlStr(timestamp)), 0);
}

QString DbTest::dsn() const { return clusterConn(m_db); }
}
