// Which statements of a return and of a renewal share a round trip with the server: reads that do
// not depend on each other go together, the clock rides a neighbouring statement, and what the desk
// reads after a commit goes with the COMMIT.
#include "test_renew_fixture.h"
#include "test_return_fixture.h"

#include "triplog.h"

#include "returning/handover.h"

#include <QLabel>
#include <QPushButton>

using testsupport::portraitInsert;
using testsupport::TripLog;

// D0026 returns his only loan: the portrait, the clock of the overdue count and the loan's history
// flags go in one trip; the return's time rides its first statement; the remaining loans, the record,
// the credit points and the day the emptied loan list is drawn with go with the COMMIT.
TEST_F(ReturnTest, PlainReturnSendsItsReadsWithItsOwnStatements)
{
    exec(portraitInsert(QStringLiteral("D0026")));
    basZE1Main::gintRedrPic = 1;
    const long before = basLibCommon::RoundTrips();
    TripLog log;
    ASSERT_EQ(scan(QStringLiteral("10000024")), 0) << boxes();
    log.stop();
    const long trips = basLibCommon::RoundTrips() - before;

    const QList<long> clock = log.of("SYS_GetServerDate"), commits = log.of("COMMIT");
    ASSERT_EQ(clock.size(), 3) << log.layout();
    ASSERT_EQ(commits.size(), 2) << log.layout();
    const long lock = log.onlyTripOf("FOR UPDATE nowait");
    const long checks = log.onlyTripOf("FROM reader_portrait");
    EXPECT_LT(lock, checks) << log.layout();
    EXPECT_LT(checks, commits[0]) << log.layout();
    EXPECT_EQ(clock[0], checks) << log.layout();
    EXPECT_EQ(log.onlyTripOf("from lend_hist"), checks) << log.layout();
    EXPECT_EQ(log.onlyTripOf("delete from lost_recoup_lst"), clock[1]) << log.layout();
    EXPECT_EQ(commits[0], clock[1]) << log.layout();  // the checks' commit goes with the write's first statement
    EXPECT_EQ(log.of("LT_retbook_new"), log.of("XT_wkr_job_qty")) << log.layout();
    EXPECT_EQ(clock[2], commits[1]) << log.layout();
    EXPECT_EQ(log.onlyTripOf("SELECT a.prop_no,b.price"), commits[1]) << log.layout();
    EXPECT_EQ(log.onlyTripOf("select CREDIT_NUM"), commits[1]) << log.layout();
    EXPECT_EQ(log.onlyTripOf("FROM relegate_arri_lst"), log.of("LT_retbook_new").value(0)) << log.layout();
    EXPECT_EQ(trips, 6) << log.layout();

    EXPECT_EQ(w->imgReader->pixmap().size(), QSize(3, 2));
    EXPECT_EQ(scalar("select ret_date from lend_hist where prop_no_f='P0000024' and cert_id_f='D0026'"),
              day(0) + QStringLiteral("12:00:00"));
    EXPECT_EQ(w->vsLend->rows(), 1);
    EXPECT_FALSE(basLibCommon::gblnInTrans);
}

// With the desk's own hand-overs, a return that finds nobody waiting for the copy sends the queries of
// the reservations and fetch requests with its COMMIT: no trip more than without them.
TEST_F(ReturnTest, HandOversThatFindNobodyRideTheCommit)
{
    handOversOwn();
    const long before = basLibCommon::RoundTrips();
    TripLog log;
    ASSERT_EQ(scan(QStringLiteral("10000024")), 0) << boxes();
    log.stop();
    const long trips = basLibCommon::RoundTrips() - before;
    const QList<long> commits = log.of("COMMIT");
    ASSERT_FALSE(commits.isEmpty()) << log.layout();
    EXPECT_EQ(log.onlyTripOf("FROM preg_lst a"), log.onlyTripOf("SELECT a.prop_no,b.price")) << log.layout();
    EXPECT_EQ(log.onlyTripOf("FROM relegate_lst a"), log.onlyTripOf("SELECT a.prop_no,b.price")) << log.layout();
    EXPECT_EQ(trips, 6) << log.layout();
    EXPECT_FALSE(basLibCommon::gblnInTrans);
}

// The attachment question comes between the reader's checks and the overdue count: the clock and the
// history flags are read after it is answered, together; the portrait before it.
TEST_F(ReturnTest, ClockOfTheOverdueCountIsNotReadBeforeTheAttachmentQuestion)
{
    exec(portraitInsert(QStringLiteral("D0001")));
    basZE1Main::gintRedrPic = 1;
    lendDirect("P0000020", "D0001", day(-2) + "09:00:00", day(28), "0000000001", QStringLiteral("光盘1张"));
    long atQuestion = -1;
    platform::seam::queueDialog([&](QDialog *d) {
        atQuestion = basLibCommon::RoundTrips();
        qobject_cast<frmMsg *>(d)->OKButton->click();
    });
    TripLog log;
    ASSERT_EQ(scan(QStringLiteral("10000020")), 0) << boxes();
    log.stop();

    ASSERT_GT(atQuestion, 0);
    const QList<long> clock = log.of("SYS_GetServerDate");
    ASSERT_FALSE(clock.isEmpty()) << log.layout();
    EXPECT_LE(log.onlyTripOf("FROM reader_portrait"), atQuestion) << log.layout();
    EXPECT_GT(clock[0], atQuestion) << log.layout();
    EXPECT_EQ(log.onlyTripOf("from lend_hist"), clock[0]) << log.layout();
    EXPECT_TRUE(ltLog().contains(QStringLiteral("|D0001|P0000020|0|0/0|光盘1张|L01|0001")));
}

// D0001 renews by barcode: the clock with the copy, the portrait and the checks' four reads with the
// commit that releases the reader, the credit points with the renewal's commit.
TEST_F(RenewTest, PlainRenewalSendsItsReadsWithItsOwnStatements)
{
    exec(portraitInsert(QStringLiteral("D0001")));
    exec(QStringLiteral("update lend_lst set norm_ret_date='%1' where prop_no='P0000795'").arg(day(5)));
    basZE1Main::gintRedrPic = 1;
    const long before = basLibCommon::RoundTrips();
    TripLog log;
    ASSERT_EQ(renewByBarcode(QStringLiteral("10000795")), 0) << boxes();
    log.stop();
    const long trips = basLibCommon::RoundTrips() - before;

    const QList<long> commits = log.of("COMMIT");
    ASSERT_EQ(commits.size(), 2) << log.layout();
    const long first = log.onlyTripOf("SYS_GetServerDate");
    EXPECT_EQ(first, before + 1) << log.layout();
    EXPECT_EQ(log.onlyTripOf("SELECT item.prop_no"), first) << log.layout();
    const long lock = log.onlyTripOf("FOR UPDATE nowait");
    EXPECT_GT(lock, first) << log.layout();
    EXPECT_LT(lock, commits[0]) << log.layout();
    for (const char *read : {"FROM reader_portrait", "from lost_recoup_lst", "FROM preg_lst", "from lend_hist",
                             "SELECT a.prop_no,b.price"})
        EXPECT_EQ(log.onlyTripOf(read), commits[0]) << read << log.layout();
    EXPECT_EQ(log.of("LT_renewbook"), log.of("XT_wkr_job_qty")) << log.layout();
    EXPECT_EQ(log.of("LT_renewbook"), QList<long>{commits[1]}) << log.layout();  // the commit goes with the write
    EXPECT_EQ(log.onlyTripOf("select CREDIT_NUM"), commits[1]) << log.layout();
    EXPECT_EQ(log.onlyTripOf("INDEX(marc)"), commits[1]) << log.layout();  // the listed loans' titles
    EXPECT_EQ(trips, 4) << log.layout();

    EXPECT_TRUE(testsupport::boxTexts().isEmpty()) << boxes();
    EXPECT_EQ(w->imgReader->pixmap().size(), QSize(3, 2));
    EXPECT_EQ(loanState(QStringLiteral("P0000795")).section(u'/', 0, 1), day(35) + QStringLiteral("/1"));
    EXPECT_EQ(w->lblCurCredit->text(), QStringLiteral("当前积分：1"));
}

// The portrait read with a later statement is on screen before the supervisor is asked: for a running
// suspension (inside the reader's transaction) and for a debt over the limit (after its commit).
TEST_F(RenewTest, PortraitIsShownBeforeTheSupervisorIsAsked)
{
    basZE1Main::gintRedrPic = 1;
    for (const char *reader : {"D0010", "D0011"}) {
        SCOPED_TRACE(reader);
        platform::seam::clear();
        adm->m_blnCheckAdmAuth = true;  // the cancelled dialog leaves override mode
        w->imgReader->clear();
        exec(portraitInsert(QLatin1String(reader)));
        exec(QStringLiteral("update lend_lst set cert_id='%1' where prop_no='P0000795'").arg(QLatin1String(reader)));
        QSize atDialog;
        platform::seam::queueDialog([&](QDialog *d) {
            atDialog = w->imgReader->pixmap().size();
            qobject_cast<frmAdmAuth *>(d)->cmdCancel_Click();
        });
        EXPECT_EQ(renewByBarcode(QStringLiteral("10000795")), -1);
        EXPECT_EQ(atDialog, QSize(3, 2)) << boxes();
        EXPECT_EQ(testsupport::boxTexts().size(), 1) << boxes();
        EXPECT_FALSE(basLibCommon::gblnInTrans);
    }
}

// The renewal for the reader on screen, inside its one transaction: the clock with the copy, the
// reservations with the copy flag, the renewed copy's record with the commit.
TEST_F(RenewTest, RenewalOnScreenSendsItsReadsWithItsOwnStatements)
{
    basZE1Main::gstrCurCertId = QStringLiteral("D0001");
    QueryResult cert(1, 25);
    cert.set(2, 0, QStringLiteral("D0001"));
    cert.set(2, 21, scalar(QStringLiteral("select r_dep_id from reader where cert_id='D0001'")));
    w->m_varCert = cert;
    exec(QStringLiteral("update lend_lst set norm_ret_date='%1' where prop_no='P0000795'").arg(day(5)));
    w->txtLendBookBarCode->setText(QStringLiteral("10000795"));
    const long before = basLibCommon::RoundTrips();
    TripLog log;
    ASSERT_EQ(w->intRenewRedrBook(), 0) << boxes();
    log.stop();
    const long trips = basLibCommon::RoundTrips() - before;

    const long first = log.onlyTripOf("SYS_GetServerDate");
    EXPECT_EQ(first, before + 1) << log.layout();
    EXPECT_EQ(log.onlyTripOf("SELECT item.prop_no"), first) << log.layout();
    const long lock = log.onlyTripOf("FOR UPDATE nowait");
    const long checks = log.onlyTripOf("FROM preg_lst");
    EXPECT_LT(lock, checks) << log.layout();
    EXPECT_EQ(log.onlyTripOf("from lend_hist"), checks) << log.layout();
    const long commit = log.onlyTripOf("COMMIT");
    EXPECT_EQ(commit, log.onlyTripOf("LT_renewbook")) << log.layout();  // the commit goes with the write
    EXPECT_EQ(log.onlyTripOf("select CREDIT_NUM"), commit) << log.layout();
    EXPECT_EQ(log.onlyTripOf("FROM marc_data"), commit) << log.layout();
    EXPECT_EQ(trips, 4) << log.layout();

    EXPECT_EQ(loanState(QStringLiteral("P0000795")).section(u'/', 0, 1), day(35) + QStringLiteral("/1"));
    EXPECT_EQ(testsupport::boxTexts(), QStringList{shownText(QStringLiteral("ISC103"))});
}
