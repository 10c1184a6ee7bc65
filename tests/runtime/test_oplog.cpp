// The operation log, the workload counters and the error log file.
#include "dbfixture.h"
#include "ownrows.h"
#include "modalscript.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"
#include "runtime/db.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <libpq-fe.h>

using namespace basLibCommon;

namespace {
// Both writers take the worker, workstation and location from globals instead of parameters, so
// the fixture sets these before each test. Pinning the server time lets the tests compare dates
// and times with literals.
class OperLog : public testsupport::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        gstrWkrNo = QStringLiteral("0001");
        gstrComputer = QStringLiteral("ZOVIDESK");
        gstrCurLoca = QStringLiteral("L01");
        ASSERT_EQ(basCodeFunc::LoadCodeTables(), 0);
        setServerNow(QStringLiteral("2024-03-05 09:08:07"));
    }
    // Reads the expected name from the table, so the test does not depend on what the location is
    // called there.
    QString deskName() { return scalar(QStringLiteral("select location_name from location_lst where location = 'L01'")); }
};
}

TEST_F(OperLog, RowCarriesWorkerWorkstationLocationNameAndServerClock)
{
    // The table may already hold rows, so the test compares with this count and expects exactly
    // one more.
    const int before = scalar(QStringLiteral("select count(*) from log_detl")).toInt();
    ASSERT_EQ(WriteOperLog(QStringLiteral("41001"), QStringLiteral("0000012"), QStringLiteral("P001"),
                           QStringLiteral("R001"), QStringLiteral("O'Brien"), QString(), QStringLiteral("三")),
              0);
    // The statement stays in gstrSql after the call. The 13 characters are the procedure name with
    // a blank on either side, and the next check shows the quote in O'Brien doubled for the SQL
    // literal.
    EXPECT_EQ(gstrSql.left(13), QStringLiteral(" xt_log_detl "));
    EXPECT_TRUE(gstrSql.contains(QStringLiteral("'O''Brien'")));
    const QueryResult r = check(QStringLiteral(
        "select log_date, log_time, log_type, wkr_no, computer, location_name, marc_rec_no, prop_no, cert_id, "
        "data1, coalesce(data2, '<null>'), data3 from log_detl order by rowid desc limit 1"));
    const QStringList expected{"2024-03-05", "09:08:07", "41001", "0001", "ZOVIDESK", deskName(),
                               "0000012",    "P001",     "R001",  "O'Brien", "<null>", "三"};
    // Data rows of a QueryResult start at index 2 and columns at 0, so row 2 is the newest log
    // row. The "<null>" entry shows that the empty second text was stored as null, which coalesce
    // keeps apart from an empty string.
    for (int c = 0; c < expected.size(); ++c)
        EXPECT_EQ(r.text(2, c), expected[c]) << c;
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from log_detl")).toInt(), before + 1);
}

TEST_F(OperLog, UnknownLocationAndOverlongTextsDoNotFailTheWrite)
{
    gstrCurLoca = QStringLiteral("NOPE");
    // 500 characters go in and 200 are expected back. PostgreSQL's length counts characters, not
    // bytes, so the multi-byte character shows that the cut is by characters.
    const QString longText(500, u'长');
    ASSERT_EQ(WriteOperLog(QStringLiteral("60042"), QString(), QString(), QString(), longText, longText, QString()), 0)
        << qPrintable(gudtDbError.ErrDesc);
    const QueryResult r = check(QStringLiteral(
        "select location_name, length(data1), marc_rec_no is null from log_detl order by rowid desc limit 1"));
    EXPECT_EQ(r.text(2, 0), QStringLiteral("NOPE"));  // the code stands in for a missing name
    EXPECT_EQ(r.text(2, 1), QStringLiteral("200"));
    // An empty record number is stored as null too; "t" is PostgreSQL's text for true.
    EXPECT_EQ(r.text(2, 2), QStringLiteral("t"));
}

TEST_F(OperLog, WorkloadRowsSumPerJobTypeOnTheServerDate)
{
    // The first call adds a count without money, the second a count with 0.50, so the day's sums
    // are volume 2 and amount 0.50.
    ASSERT_EQ(AddWorkQty(QStringLiteral("401"), 0, 1, Money()), 0);
    ASSERT_EQ(AddWorkQty(QStringLiteral("401"), 0, 1, Money::fromFen(50)), 0);
    // The statement carries the amount in its short form, 0.5, while the sum read back below has
    // two decimals.
    EXPECT_TRUE(gstrSql.endsWith(QStringLiteral(",0,1,0.5")));
    EXPECT_TRUE(gstrSql.startsWith(QStringLiteral("XT_wkr_job_qty '401','0001',")));
    // The query sums instead of reading one row, so it holds whether the calls share a row or
    // write one each. Both date bounds are the pinned server date, which keeps other days out.
    const QueryResult r = check(QStringLiteral(
        "select sum(kind), sum(volume), sum(amount), min(oper_date), max(oper_date) from wkr_job_qty "
        "where wkr_no_f = '0001' and job_type = '401' and oper_date >= '2024-03-05' and oper_date <= '2024-03-05'"));
    EXPECT_EQ(r.text(2, 0), QStringLiteral("0"));
    EXPECT_EQ(r.text(2, 1), QStringLiteral("2"));
    EXPECT_EQ(r.text(2, 2), QStringLiteral("0.50"));
    EXPECT_EQ(r.text(2, 3), QStringLiteral("2024-03-05"));
}

TEST_F(OperLog, WritesJoinTheCallersTransaction)
{
    // the demo's own workload counters of worker 0001 stay; the test counts what it adds
    exec(testsupport::markRows(QStringLiteral("wkr_job_qty")));
    // This is an absolute count, unlike the marked one below, so the test needs a log without
    // earlier rows of type 41002.
    const QString countLog = QStringLiteral("select count(*) from log_detl where log_type = '41002'");
    const QString countJob =
        "select count(*) from " + testsupport::rowsSinceMark(QStringLiteral("wkr_job_qty")) + " where job_type = '402'";
    // First pass: both writes succeed, then the caller rolls back. If either function committed on
    // its own, its row would survive the rollback and be counted.
    ASSERT_EQ(DbBeginTrans(), 0);
    ASSERT_EQ(WriteOperLog(QStringLiteral("41002"), {}, QStringLiteral("P9"), {}, {}, {}, {}), 0);
    ASSERT_EQ(AddWorkQty(QStringLiteral("402"), 0, 1, Money()), 0);
    EXPECT_EQ(scalar(countLog), QStringLiteral("0"));  // not visible to another session yet
    ASSERT_EQ(DbRollback(), 0);
    EXPECT_EQ(scalar(countLog), QStringLiteral("0"));
    EXPECT_EQ(scalar(countJob), QStringLiteral("0"));

    // The same writes again, now committed. Counts of exactly one show both that the commit
    // reached them and that nothing remained from the first pass, which would make two.
    ASSERT_EQ(DbBeginTrans(), 0);
    ASSERT_EQ(WriteOperLog(QStringLiteral("41002"), {}, QStringLiteral("P9"), {}, {}, {}, {}), 0);
    ASSERT_EQ(AddWorkQty(QStringLiteral("402"), 0, 1, Money()), 0);
    ASSERT_EQ(DbCommitTrans(), 0);
    EXPECT_EQ(scalar(countLog), QStringLiteral("1"));
    EXPECT_EQ(scalar(countJob), QStringLiteral("1"));
}

TEST_F(OperLog, FailedWriteLeavesTheErrorPendingForTheCaller)
{
    // With the tables renamed, the server rejects the writes while the connection stays up, so
    // this exercises a statement error and not a lost connection.
    exec(QStringLiteral("alter table log_detl rename to log_detl_gone"));
    exec(QStringLiteral("alter table wkr_job_qty rename to wkr_job_qty_gone"));
    platform::resetSoundLog();
    EXPECT_EQ(WriteOperLog(QStringLiteral("41001"), {}, {}, {}, {}, {}, {}), -1);
    EXPECT_EQ(gudtDbError.ErrKind, 1005);
    // Runs while the first failure is still pending: it must fail and beep by itself, which makes
    // the two beeps counted below.
    EXPECT_EQ(AddWorkQty(QStringLiteral("401"), 0, 1, Money()), -1);
    EXPECT_EQ(gudtDbError.ErrKind, 1005);
    EXPECT_EQ(platform::beepCount(), 2);
}

namespace {
// Needs no database. It points the log folder setting, gstrPath[4], at a temporary directory, so
// the tests can read the files back and real logs stay untouched.
class ErrorLog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_saved = gstrPath[4];
        gstrPath[4] = m_dir.path() + u'/';
        ClearDbError();
    }
    // The path, the client clock and the pending error are shared by the whole process; left as
    // they are, they would leak into later tests.
    void TearDown() override
    {
        gstrPath[4] = m_saved;
        platform::clearClientNow();
        ClearDbError();
    }
    // Returns "<missing>" when the file cannot be opened, so a test can tell an absent file from
    // an empty one. It is read without text translation, which keeps the CR LF line ends visible.
    QString read(const QString &day)
    {
        QFile f(m_dir.path() + u'/' + day + QStringLiteral("_Log.log"));
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("<missing>");
        return QStringDecoder("GBK").decode(f.readAll());
    }
    QTemporaryDir m_dir;
    QString m_saved;
};
}

TEST_F(ErrorLog, OneGbkLinePerCallInTheDaysFile)
{
    // Two seconds before midnight, so the later step to the next day must switch files. Both the
    // file name and the time stamp follow the client clock.
    platform::setClientNow(QDateTime(QDate(2024, 3, 5), QTime(23, 59, 58)));
    // The title is accepted but does not appear in the line expected below.
    EXPECT_EQ(LIB_WriteLogFile(QStringLiteral("标题"), QStringLiteral("第一行"), 0), 0);
    EXPECT_EQ(LIB_WriteLogFile(QString(), QStringLiteral("second"), 0), 0);
    platform::setClientNow(QDateTime(QDate(2024, 3, 6), QTime(0, 0, 1)));
    EXPECT_EQ(LIB_WriteLogFile(QString(), QStringLiteral("next day"), 0), 0);
    EXPECT_EQ(read(QStringLiteral("2024-03-05")),
              QStringLiteral("2024-03-05 23:59:58;第一行\r\n2024-03-05 23:59:58;second\r\n"));
    EXPECT_EQ(read(QStringLiteral("2024-03-06")), QStringLiteral("2024-03-06 00:00:01;next day\r\n"));

    // With 0 as last argument the calls above append; 1 replaces the day's file, so "next day" is
    // gone.
    EXPECT_EQ(LIB_WriteLogFile(QString(), QStringLiteral("anew"), 1), 0);
    EXPECT_EQ(read(QStringLiteral("2024-03-06")), QStringLiteral("2024-03-06 00:00:01;anew\r\n"));
}

TEST_F(ErrorLog, FailureIsPendingKind1007WithoutABox)
{
    platform::setClientNow(QDateTime(QDate(2024, 3, 5), QTime(8, 0, 0)));
    platform::seam::clear();
    // A mode other than 0 or 1, here 2, is refused before a file is created, as the "<missing>"
    // check shows.
    EXPECT_EQ(LIB_WriteLogFile(QString(), QStringLiteral("x"), 2), -1);
    EXPECT_EQ(gudtDbError.ErrKind, 1007);
    EXPECT_EQ(gudtDbError.ErrSource, QStringLiteral("LIB_WriteLogFile"));
    EXPECT_EQ(read(QStringLiteral("2024-03-05")), QStringLiteral("<missing>"));

    ClearDbError();
    // A missing folder is not created for the caller; the write fails with the same kind as a bad
    // mode.
    gstrPath[4] = m_dir.path() + QStringLiteral("/no/such/folder/");
    EXPECT_EQ(LIB_WriteLogFile(QString(), QStringLiteral("x"), 0), -1);
    EXPECT_EQ(gudtDbError.ErrKind, 1007);
    EXPECT_TRUE(platform::seam::shownBoxes().isEmpty());
}

namespace {
class ReconnectLog : public testsupport::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so this one
        // has to stop by itself.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(m_dir.isValid());
        m_saved = gstrPath[4];
        gstrPath[4] = m_dir.path() + u'/';
        platform::setClientNow(QDateTime(QDate(2024, 3, 5), QTime(9, 0, 0)));
    }
    void TearDown() override
    {
        gstrPath[4] = m_saved;
        platform::clearClientNow();
        DbTest::TearDown();
    }
    QTemporaryDir m_dir;
    QString m_saved;
};
}

// A statement that found the connection gone: after the reconnect question, answered either way, the
// day's error log holds the server's text and the statement that failed.
TEST_F(ReconnectLog, TheFailedStatementIsLoggedAfterTheReconnect)
{
    // The order matters: answer 1 reconnects, which gives the second pass a live connection to
    // break, while answer 2 leaves none.
    for (const int answer : {1, 2}) {
        SCOPED_TRACE(answer == 1 ? "reconnected" : "not reconnected");
        // Each pass needs a fresh file, or lines[0] would still be the first pass's entry.
        QFile::remove(m_dir.path() + QStringLiteral("/2024-03-05_Log.log"));
        // Ends the server process behind the program's own connection. The program notices at its
        // next statement, so the DbSelect below fails with 3113.
        exec(QStringLiteral("select pg_terminate_backend(%1)").arg(PQbackendPID(RawConnection())));
        QueryResult r;
        ASSERT_EQ(DbSelect(QStringLiteral("select 17 from dual"), r), -1);
        ASSERT_EQ(gudtDbError.OraErrNo, 3113);
        // Copied before ShowDbError runs, so the comparison does not depend on what that call
        // leaves in gudtDbError.
        const QString desc = gudtDbError.ErrDesc;
        platform::seam::clear();
        // Must be queued before ShowDbError, which asks the reconnect question within the call.
        platform::seam::queueBoxAnswer(answer);
        ShowDbError();
        QFile log(m_dir.path() + QStringLiteral("/2024-03-05_Log.log"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QStringList lines = QString(QStringDecoder("GBK").decode(log.readAll())).split(QStringLiteral("\r\n"));
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines[0], QStringLiteral("2024-03-05 09:00:00;") + desc);
        EXPECT_EQ(lines[1], QStringLiteral("2024-03-05 09:00:00;select 17 from dual"));
    }
    // The last pass declined the reconnect, so the connection is restored here before the fixture
    // is torn down.
    ASSERT_GE(LIB_DB_Connect(), 0);
}
