// Requests for the compact store's controller: the row and its identifier, the batch over a list and
// the single request, on the demo library's clock (12:00:00 on the demo's day).
#include "deskfixture.h"
#include "zovi_testpaths.h"
#include "modalscript.h"

#include "maintenance/jobqueue.h"
#include "platform/modal.h"
#include "runtime/basLibCommon.h"

#include <QProcess>
#include <QVector>

using maintenance::QueueRequest;
using maintenance::RequestKind;
using testsupport::boxTexts;

namespace {
// A request list as a window keeps it.
class FakeList : public maintenance::RequestList
{
public:
    QVector<QueueRequest> rows;
    int requestCount() const override { return rows.size(); }
    QueueRequest request(int row) const override { return rows[row]; }
    void markSubmitted(int row) override { rows[row].state = QStringLiteral("1"); }
    QString states() const
    {
        QString s;
        for (const auto &r : rows)
            s += r.state;
        return s;
    }
};

QueueRequest req(const QString &bar, const QString &shelf = QStringLiteral("A-01-02"))
{
    return {shelf, bar, QStringLiteral("I247.5/1"), QStringLiteral("题名") + bar, QStringLiteral("作者"), QStringLiteral("0")};
}

class JobQueue : public testsupport::DeskTest
{
protected:
    QString stampDigits() const { return QString(day(0)).remove(u'-') + "120000"; }
    QString queue(const QString &where = "true")
    {
        return scalar("select string_agg(concat_ws('/', id, barcode, addr, u_id, i_type, "
                      "to_char(op_time, 'yyyy-mm-dd hh24:mi:ss'), status, hh_remark), ',' order by id) from job_queue "
                      "where " + where);
    }
};
}

TEST_F(JobQueue, IdentifierForm)
{
    EXPECT_EQ(maintenance::RequestId("2026-12-01 09:05:07", 1), "202612010905070001");
    EXPECT_EQ(maintenance::RequestId("2026-12-01 09:05:07", 9999), "202612010905079999");
    EXPECT_EQ(maintenance::RequestId("2026-12-01 09:05:07", 10000), "2026120109050710000");
}

TEST_F(JobQueue, BatchSubmitsEachQualifyingRowWithOneStampAndCountsAttempts)
{
    exec("delete from job_queue");
    // a taken identifier: the first row moves on to the next counter
    exec("insert into job_queue (id, status) values (" + stampDigits() + "0001, '3')");
    FakeList list;
    list.rows = {req("B1"), req("B2", ""), req("B3"), req("B4")};
    list.rows[3].state = "1";
    platform::seam::clear();
    EXPECT_EQ(maintenance::SubmitBatch(RequestKind::PutBack, list), 2);
    EXPECT_EQ(boxTexts(), QStringList{"已提交至回库队列(条数):2"});
    EXPECT_EQ(list.states(), "1011");
    const QString at = day(0) + " 12:00:00";
    EXPECT_EQ(queue("barcode is not null"), stampDigits() + "0002/B1/A-01-02/0001/1/" + at + "/3/回库队列," + stampDigits()
                                                + "0003/B3/A-01-02/0001/1/" + at + "/3/回库队列");

    // nothing left to submit: 0, and nothing without shelf numbers either
    platform::seam::clear();
    EXPECT_EQ(maintenance::SubmitBatch(RequestKind::PutBack, list), 0);
    FakeList noShelf;
    noShelf.rows = {req("C1", ""), req("C2", "")};
    EXPECT_EQ(maintenance::SubmitBatch(RequestKind::OpenShelf, noShelf), 0);
    EXPECT_EQ(boxTexts(), (QStringList{"已提交至回库队列(条数):0", "已提交至开架队列(条数):0"}));

    // an empty list does nothing at all
    platform::seam::clear();
    FakeList empty;
    EXPECT_EQ(maintenance::SubmitBatch(RequestKind::OpenShelf, empty), 0);
    EXPECT_TRUE(boxTexts().isEmpty());
}

TEST_F(JobQueue, FailedInsertAsksAndCancelKeepsWhatWasCommitted)
{
    exec("delete from job_queue");
    FakeList list;
    list.rows = {req("D1"), req("D2"), req("D3"), req("D4"), req("D5")};
    list.rows[2].barcode = QString(50, u'X');  // wider than the column
    platform::seam::clear();
    platform::seam::queueBoxAnswer(1);  // the error box
    platform::seam::queueBoxAnswer(2);  // the question: Cancel
    EXPECT_EQ(maintenance::SubmitBatch(RequestKind::OpenShelf, list), -1);
    ASSERT_EQ(boxTexts().size(), 2) << boxes();
    EXPECT_EQ(boxTexts()[1], "提交开架队列出错，是否继续?");
    EXPECT_EQ(list.states(), "11000");
    EXPECT_EQ(scalar("select string_agg(right(id::text, 4) || barcode, ',' order by id) from job_queue"), "0001D1,0002D2");
    EXPECT_FALSE(basLibCommon::gblnInTrans);

    // the second batch submits only the rows left
    list.rows[2].barcode = "D3";
    platform::seam::clear();
    exec("delete from job_queue");
    EXPECT_EQ(maintenance::SubmitBatch(RequestKind::OpenShelf, list), 3);
    EXPECT_EQ(list.states(), "11111");
    EXPECT_EQ(scalar("select string_agg(right(id::text, 4) || barcode, ',' order by id) from job_queue"),
              "0001D3,0002D4,0003D5");

    // OK goes on past the failure, and the counter skips the failed row
    exec("delete from job_queue");
    FakeList again;
    again.rows = {req("E1"), req(QString(50, u'Y')), req("E3")};
    platform::seam::clear();
    platform::seam::queueBoxAnswer(1);
    platform::seam::queueBoxAnswer(1);
    EXPECT_EQ(maintenance::SubmitBatch(RequestKind::OpenShelf, again), 2);
    EXPECT_EQ(scalar("select string_agg(right(id::text, 4) || barcode, ',' order by id) from job_queue"), "0001E1,0003E3");
}

TEST_F(JobQueue, SingleRequests)
{
    exec("delete from job_queue");
    FakeList list;
    list.rows = {req("F1"), req("F2")};
    // two open-shelf requests in the same second: the second takes the next free counter
    platform::seam::clear();
    EXPECT_EQ(maintenance::SubmitSingle(RequestKind::OpenShelf, list, 0), 1);
    EXPECT_EQ(maintenance::SubmitSingle(RequestKind::OpenShelf, list, 1), 1);
    EXPECT_EQ(boxTexts(), (QStringList{"已提交至开架队列", "已提交至开架队列"}));
    EXPECT_EQ(scalar("select string_agg(right(id::text, 4) || barcode || i_type, ',' order by id) from job_queue"),
              "0001F10,0002F20");
    // a submitted row is not submitted again
    EXPECT_EQ(maintenance::SubmitSingle(RequestKind::OpenShelf, list, 0), 0);

    // put-back: four random digits after the stamp
    FakeList back;
    back.rows = {req("G1")};
    EXPECT_EQ(maintenance::SubmitSingle(RequestKind::PutBack, back, 0), 1);
    EXPECT_EQ(scalar("select length(id::text) || left(id::text, 14) || hh_remark from job_queue where barcode = 'G1'"),
              "18" + stampDigits() + "回库队列");

    // a failed open-shelf request is reported twice and stays submittable
    FakeList bad;
    bad.rows = {req(QString(50, u'Z'))};
    platform::seam::clear();
    EXPECT_EQ(maintenance::SubmitSingle(RequestKind::OpenShelf, bad, 0), -1);
    EXPECT_EQ(boxTexts().size(), 2) << boxes();
    EXPECT_EQ(boxTexts().value(1), "提交开架队列出错");
    EXPECT_EQ(bad.states(), "0");
    EXPECT_FALSE(basLibCommon::gblnInTrans);
}

namespace {
// One pass of the controller stand-in over this test's database: its exit status, its lines in *out.
int runController(const QString &dbName, const QStringList &extra, QString *out)
{
    QStringList conn;
    if (qEnvironmentVariableIsSet("ZOVI_PGHOST"))
        conn << QStringLiteral("--host") << qEnvironmentVariable("ZOVI_PGHOST");
    if (qEnvironmentVariableIsSet("ZOVI_PGPORT"))
        conn << QStringLiteral("--port") << qEnvironmentVariable("ZOVI_PGPORT");
    QProcess p;
    p.start(QStringLiteral("python3"), QStringList{QStringLiteral(ZOVI_SOURCE_DIR "/tools/shelving_controller.py"),
                                                   QStringLiteral("--dbname"), dbName, QStringLiteral("--once"),
                                                   QStringLiteral("--user"), QStringLiteral("postgres")}
                                           + conn + extra);
    if (!p.waitForFinished(30000))
        return -1;
    *out = QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
    return p.exitCode();
}
}

TEST_F(JobQueue, ControllerStandInWorksThroughWaitingRequestsOnce)
{
    exec("delete from job_queue");
    FakeList list;
    list.rows = {req("H1"), req("H2"), req("H3"), req("H4")};
    EXPECT_EQ(maintenance::SubmitBatch(RequestKind::PutBack, list), 4);
    exec("update job_queue set status = 'A' where barcode = 'H4'");  // cancelled at the queue browser
    QString out;
    ASSERT_EQ(runController(dbName(), {"--fault", "H2", "--hold", "H3"}, &out), 0) << qPrintable(out);
    EXPECT_EQ(out.count(u'\n'), 3) << qPrintable(out);
    const QString states = "select string_agg(barcode || status, ',' order by id) from job_queue";
    EXPECT_EQ(scalar(states), "H18,H29,H37,H4A");
    // a second pass finds nothing waiting
    ASSERT_EQ(runController(dbName(), {}, &out), 0) << qPrintable(out);
    EXPECT_EQ(out, "");
    EXPECT_EQ(scalar(states), "H18,H29,H37,H4A");

    // no database: a clear message and a non-zero status
    EXPECT_NE(runController("no_such_database_here", {}, &out), 0);
    EXPECT_TRUE(out.contains("cannot work on the database")) << qPrintable(out);
}
