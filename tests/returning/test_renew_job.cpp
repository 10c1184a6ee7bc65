// The renewal as a job, without the desk window: its stages, where a refusal ends it, what it leaves
// for the display, and what it tells the screen while it runs.
#include "deskfixture.h"
#include "modalscript.h"

#include "circ/signature.h"
#include "desk/deskglobals.h"
#include "platform/modal.h"
#include "readerid/readerrecord.h"
#include "returning/renewjob.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLTMoreCodes.h"
#include "runtime/basLibCommon.h"

#include <libpq-fe.h>

using namespace renewal;

namespace {

class RenewJobTest : public testsupport::DeskTest
{
protected:
    void SetUp() override
    {
        m_caches = CodeTables | OperLocations;
        DeskTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // D0001's loan of 10000795, signed by the program's signature and renewable on the demo's day
        const QString lendDate = scalar("select lend_date from lend_lst where prop_no='P0000795'");
        exec(QStringLiteral("update lend_lst set lend_flag='%1', norm_ret_date='%2' where prop_no='P0000795'")
                 .arg(basLTMore::LendSignature(lendDate, QStringLiteral("P0000795")), day(5)));
        platform::seam::clear();
    }

public:
    using DbTest::exec;
    using DbTest::scalar;

protected:
    RenewJob job(RenewJob::Kind kind, const QString &barcode)
    {
        RenewDesk desk = RenewDesk::fromGlobals();
        desk.locationProperty = basLTMore::GetLocationProperty(QStringLiteral("L01"));
        return RenewJob(kind, barcode, desk);
    }
    QString loanState(const char *propNo)
    {
        return scalar(QStringLiteral("select concat(norm_ret_date,'/',renew_times) from lend_lst where prop_no='%1'")
                          .arg(QLatin1String(propNo)));
    }
    int renewLogs() { return scalar("select count(*) from log_detl where log_type='41003'").toInt(); }
};

TEST_F(RenewJobTest, ByBarcodeStoresTheRenewalAndTellsTheScreenOnTheWay)
{
    RenewJob j = job(RenewJob::ByBarcode, QStringLiteral("10000795"));
    QStringList told;
    j.screen.readerFound = [&](const RenewJob &s) { told << QStringLiteral("reader ") + s.certId; };
    j.screen.loansCounted = [&](const RenewJob &s) {
        told << QStringLiteral("loans %1").arg(s.loans.recordCount());
    };
    j.passwordDialog = [&](const QString &) {
        told << QStringLiteral("password");
        return true;
    };

    ASSERT_EQ(j.run(), 0) << boxes();
    EXPECT_TRUE(testsupport::boxTexts().isEmpty()) << boxes();
    EXPECT_TRUE(j.stored);
    EXPECT_EQ(j.refusal, QString());
    // from the old due date, 30 days (rule 0000000001, flag "1")
    EXPECT_EQ(j.newDue, day(35));
    EXPECT_EQ(loanState("P0000795"), day(35) + QStringLiteral("/1"));
    EXPECT_EQ(renewLogs(), 1);
    EXPECT_EQ(told, (QStringList{QStringLiteral("reader D0001"), QStringLiteral("loans 1")}));
    // what the display reads: the loan's reader is the desk's, the loan as it was before the write
    EXPECT_EQ(j.certId, QStringLiteral("D0001"));
    EXPECT_EQ(basZE1Main::gstrCurCertId, QStringLiteral("D0001"));
    EXPECT_EQ(basZE1Main::gstrSeekRedrCertId, QStringLiteral("R0000001"));
    EXPECT_EQ(j.loan.renewTimes, 0);
    EXPECT_EQ(j.item.barCode, QStringLiteral("10000795"));
    EXPECT_FALSE(basLibCommon::gblnInTrans);
}

TEST_F(RenewJobTest, OnScreenRenewsOnlyTheLoanOfTheReaderOnScreen)
{
    RenewJob other = job(RenewJob::OnScreen, QStringLiteral("10000795"));
    other.desk.readerOnScreen = QStringLiteral("D0002");
    EXPECT_EQ(other.checkItem(), 0);
    EXPECT_EQ(other.lockLoan(), -1);
    EXPECT_EQ(other.refusal, QStringLiteral("E该借阅记录不属于当前读者!"));
    EXPECT_FALSE(basLibCommon::gblnInTrans);

    RenewJob own = job(RenewJob::OnScreen, QStringLiteral("10000795"));
    own.desk.readerOnScreen = QStringLiteral("D0001");
    ASSERT_EQ(own.run(), 0) << boxes();
    EXPECT_EQ(loanState("P0000795"), day(35) + QStringLiteral("/1"));
    EXPECT_EQ(scalar("select cert_id from log_detl where log_type='41003'"), QStringLiteral("D0001"));
}

// Each refusal ends the job in its own stage, with the transaction ended and nothing written.
TEST_F(RenewJobTest, ARefusalEndsTheJobInItsStage)
{
    struct Case {
        const char *name;
        const char *barcode;
        int stage;  // 0 checkItem, 1 lockLoan, 2 checkReader, 3 checkRules, 4 askPassword
        QString refusal;
        std::function<void(RenewJobTest &, RenewJob &)> setup;
    };
    const Case cases[] = {
        {"no such copy", "99999999", 0, QStringLiteral("ELT130"), nullptr},
        {"no loan row", "10000001", 1, QStringLiteral("ELT101"),
         [](RenewJobTest &t, RenewJob &) { t.exec("update item set book_lend_flag='1' where bar_code='10000001'"); }},
        {"overdue", "10000002", 3, QString(), nullptr},
        {"password not given", "10000795", 4, QStringLiteral("cancel"),
         [](RenewJobTest &, RenewJob &j) {
             j.desk.redrPwdCheck = 1;
             j.passwordDialog = [](const QString &) { return false; };
         }},
        // last: the loan stays D0007's
        {"card suspended", "10000795", 2, QStringLiteral("ELT173"),
         [](RenewJobTest &t, RenewJob &) {
             t.exec("update lend_lst set cert_id='D0007' where prop_no='P0000795'");
             t.exec("update lend_hist set cert_id_f='D0007' where prop_no_f='P0000795' and ret_date is null");
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RenewJob j = job(RenewJob::ByBarcode, QString::fromLatin1(c.barcode));
        if (c.setup)
            c.setup(*this, j);
        const QString before = scalar("select string_agg(concat(prop_no,norm_ret_date,renew_times),',' "
                                      "order by prop_no) from lend_lst");
        platform::seam::clear();
        int stage = 0;
        for (auto step : {&RenewJob::checkItem, &RenewJob::lockLoan, &RenewJob::checkReader, &RenewJob::checkRules,
                          &RenewJob::askPassword}) {
            if ((j.*step)() < 0)
                break;
            ++stage;
        }
        EXPECT_EQ(stage, c.stage);
        if (!c.refusal.isNull())
            EXPECT_EQ(j.refusal, c.refusal);
        else  // a supervisor's check: its box is the one shown
            EXPECT_EQ(testsupport::boxTexts().size(), 1) << boxes();
        EXPECT_FALSE(j.stored);
        EXPECT_FALSE(basLibCommon::gblnInTrans);
        EXPECT_EQ(scalar("select string_agg(concat(prop_no,norm_ret_date,renew_times),',' order by prop_no) "
                         "from lend_lst"),
                  before);
        EXPECT_EQ(renewLogs(), 0);
    }
}
}

namespace {
// The other desk's statements, sent at once and run by the server while the renewal writes; answers
// their failures.
QStringList otherDeskErrors(PGconn *other)
{
    QStringList errors;
    for (PGresult *r = PQgetResult(other); r; r = PQgetResult(other)) {
        const ExecStatusType st = PQresultStatus(r);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
            errors << QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
    }
    return errors;
}

// Another desk holds the reader of D0001's loan and, half a second later, asks for the loan itself
// (as a locking read retried without nowait does). The renewal, which writes the reader's credit
// points, waits for the reader before it touches the loan: the other desk gets the loan, lets both
// go, and the renewal is stored.
TEST_F(RenewJobTest, AnotherDeskHoldingTheReaderAndWaitingForTheLoanIsWaitedFor)
{
    RenewJob j = job(RenewJob::ByBarcode, QStringLiteral("10000795"));
    ASSERT_EQ(j.checkItem(), 0);
    ASSERT_EQ(j.lockLoan(), 0);
    ASSERT_EQ(j.checkReader(), 0);
    ASSERT_EQ(j.checkRules(), 0);
    ASSERT_EQ(j.askPassword(), 0);

    PGconn *other = otherDesk();
    ASSERT_EQ(testsupport::runOn(other, "begin"), QString());
    ASSERT_EQ(testsupport::runOn(other, "select 1 from reader where cert_id='D0001' for update"), QString());
    ASSERT_EQ(PQsendQuery(other, "select pg_sleep(0.5); "
                                 "select 1 from lend_lst where prop_no='P0000795' for update; "
                                 "rollback"),
              1);
    platform::seam::clear();
    EXPECT_EQ(j.writeRenewal(), 0) << boxes();
    EXPECT_EQ(otherDeskErrors(other).join(u'\n').toStdString(), "");

    EXPECT_TRUE(testsupport::boxTexts().isEmpty()) << boxes();
    EXPECT_FALSE(basLibCommon::gblnInTrans);
    EXPECT_EQ(loanState("P0000795"), day(35) + QStringLiteral("/1"));
    EXPECT_EQ(renewLogs(), 1);
}

// A circle the lock order does not rule out (another desk holds the loan's history row and asks for
// the reader the renewal holds): the server gives the renewal up to break it, nothing of it is stored,
// and it is written again once that desk has let go, with no box.
TEST_F(RenewJobTest, DeadlockWithAnotherDeskIsWaitedOutAndTheRenewalWritten)
{
    RenewJob j = job(RenewJob::ByBarcode, QStringLiteral("10000795"));
    ASSERT_EQ(j.checkItem(), 0);
    ASSERT_EQ(j.lockLoan(), 0);
    ASSERT_EQ(j.checkReader(), 0);
    ASSERT_EQ(j.checkRules(), 0);
    ASSERT_EQ(j.askPassword(), 0);

    // the renewal, waiting first, is the one whose deadlock check finds the circle
    ASSERT_GE(basLibCommon::LIB_DB_Execute(QStringLiteral("set deadlock_timeout = '1s'")), 0);
    PGconn *other = otherDesk();
    ASSERT_EQ(testsupport::runOn(other, "set deadlock_timeout = '20s'"), QString());
    ASSERT_EQ(testsupport::runOn(other, "begin"), QString());
    ASSERT_EQ(testsupport::runOn(other, "select 1 from lend_hist where prop_no_f='P0000795' and ret_date is null "
                                        "for update"),
              QString());
    ASSERT_EQ(PQsendQuery(other, "select pg_sleep(0.3); select 1 from reader where cert_id='D0001' for update; "
                                 "rollback"),
              1);
    platform::seam::clear();
    EXPECT_EQ(j.writeRenewal(), 0);
    EXPECT_EQ(otherDeskErrors(other).join(u'\n').toStdString(), "");

    EXPECT_TRUE(testsupport::boxTexts().isEmpty()) << testsupport::boxTexts().join(u'|').toStdString();
    EXPECT_FALSE(basLibCommon::gblnInTrans);
    EXPECT_EQ(loanState("P0000795"), day(35) + QStringLiteral("/1"));
    EXPECT_EQ(renewLogs(), 1);
}
}
