// The return's stages and the renewal's job without the desk window, and both on a calendar that
// leaves no open day.
#include "deskfixture.h"
#include "modalscript.h"

#include "circ/deskconfig.h"
#include "circ/signature.h"
#include "desk/deskglobals.h"
#include "desk/upcalls.h"
#include "platform/modal.h"
#include "platform/sound.h"
#include "readerid/universalcard.h"
#include "returning/renewjob.h"
#include "returning/returnjob.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLTMoreCodes.h"
#include "runtime/basLibCommon.h"

#include <QFile>
#include <QStringDecoder>
#include <functional>

using namespace returning;

namespace {

// Drives the return and renewal code directly, with desk values built from the globals and
// optional callbacks in place of the window. The helpers under public are open to the case
// lambdas, which are handed the fixture as a parameter.
class WindowlessTest : public testsupport::DeskTest
{
protected:
    void SetUp() override
    {
        // Chosen before the base SetUp runs, so that the caches are loaded there.
        m_caches = CodeTables | OperLocations;
        DeskTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function. Without this
        // check the queries below would run on a desk that was not set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        // D0001's loan of 10000795 signed by the program and renewable on the demo's day
        const QString lendDate = scalar("select lend_date from lend_lst where prop_no='P0000795'");
        // The signature covers the lend date and the copy number, so the stored date is read
        // first. The new due date, day(5), is the starting point of the renewal case.
        exec(QStringLiteral("update lend_lst set lend_flag='%1', norm_ret_date='%2' where prop_no='P0000795'")
                 .arg(basLTMore::LendSignature(lendDate, QStringLiteral("P0000795")), day(5)));
        platform::seam::clear();
    }
    void TearDown() override
    {
        // The upcalls are global and outlive the test object, so the reservations are put back to
        // their defaults.
        upcalls::Get().reservations = upcalls::Reservations();
        DeskTest::TearDown();
    }

public:
    using DbTest::exec;
    using DbTest::scalar;
    using DeskTest::day;
    using DeskTest::reloadCaches;

    // Built anew on each call, so it follows the current globals. The location property comes from
    // the caches, which must be loaded by then.
    static ReturnDesk returnDesk()
    {
        ReturnDesk d;
        d.location = basLibCommon::gstrCurLoca;
        d.worker = basLibCommon::gstrWkrNo;
        d.locationProperty = basLTMore::GetLocationProperty(d.location);
        d.deductClosedDays = true;
        return d;
    }
    // The return through its stages, as the window runs them.
    static int giveBack(ReturnJob &job, const QString &barcode, const ReturnScreen &screen = {})
    {
        const ReturnDesk desk = returnDesk();
        job.barcode = barcode;
        // The order is fixed and the first stage that fails stops the chain, so WriteReturn runs
        // only after the checks, the overdue computation and EndChecking have all given 0.
        if (CheckReturn(job, desk, screen) != 0 || ComputeReturnOverdue(job, desk) != 0 || EndChecking(job) != 0
            || WriteReturn(job, desk) != 0)
            return -1;
        // Reached only once the return is stored, so nothing from here on leads to the -1 above;
        // the result is whatever CloseReturn answers.
        AfterReturnCommit(job, desk, screen);
        return CloseReturn(job, screen);
    }
    static int renew(const QString &barcode, QString *newDue = nullptr)
    {
        renewal::RenewDesk desk = renewal::RenewDesk::fromGlobals();
        // Filled in by hand from the location cache, as returnDesk does for returns.
        desk.locationProperty = basLTMore::GetLocationProperty(basLibCommon::gstrCurLoca);
        renewal::RenewJob job(renewal::RenewJob::ByBarcode, barcode, desk);
        const int rc = job.run();
        // Copied whatever run() answered, so a caller must look at the result before relying on
        // the date.
        if (newDue)
            *newDue = job.newDue;
        return rc;
    }
    // The day's error log as text. A file that cannot be opened gives an empty string, so a search
    // for a message then fails instead of passing unnoticed.
    QString errorLog() const
    {
        QFile f(basLibCommon::gstrPath[4] + basLibCommon::ClientNow().toString("yyyy-MM-dd") + "_Log.log");
        return f.open(QIODevice::ReadOnly) ? QStringDecoder("GBK").decode(f.readAll()) : QString();
    }
};

// D0002's 10000002 is ten days overdue: the stages take it back and tell the screen what to show.
TEST_F(WindowlessTest, ReturnStagesRunWithoutTheWindow)
{
    // Each callback appends a labelled entry, so one list comparison checks the values and also
    // the order in which the stages report.
    QStringList told;
    ReturnScreen screen;
    screen.loanLocked = [&](const ReturnJob &j) { told << QStringLiteral("locked ") + j.certId(); };
    screen.readerShown = [&](const ReturnJob &j) { told << QStringLiteral("reader ") + j.loanCol(LoanName); };
    screen.debt = [&](const Money &debt) { told << QStringLiteral("debt ") + debt.text(); };
    screen.remainingRead = [&](const ReturnJob &j) { told << QStringLiteral("remaining %1").arg(j.remaining.recordCount()); };
    screen.creditRead = [&](const QString &points) { told << QStringLiteral("points ") + points; };

    ReturnJob job;
    ASSERT_EQ(giveBack(job, QStringLiteral("10000002"), screen), 0) << boxes();
    EXPECT_TRUE(job.complete);
    EXPECT_EQ(job.overdue.overdue, 10);
    // Counted in fen: 100 fen is the 1.00 that exceed_fine_lst stores and the debt callback
    // reports.
    EXPECT_EQ(job.overdue.fineFen.fen(), 100);
    EXPECT_EQ(scalar("select count(*) from lend_lst where prop_no='P0000002'"), QStringLiteral("0"));
    EXPECT_EQ(scalar("select fine_amt from exceed_fine_lst where prop_no='P0000002'"), QStringLiteral("1.00"));
    EXPECT_EQ(basZE1Main::gstrCurCertId, QStringLiteral("D0002"));
    // D0002 starts with three loans, so two remain after this return.
    EXPECT_EQ(told, (QStringList{QStringLiteral("locked D0002"),
                                 QStringLiteral("reader ") + scalar("select name from reader where cert_id='D0002'"),
                                 QStringLiteral("debt 1.00"), QStringLiteral("remaining 2"),
                                 QStringLiteral("points ") + scalar("select credit_num from reader where cert_id='D0002'")}));
    EXPECT_FALSE(basLibCommon::gblnInTrans);
}

// Every weekday closed at the copies' location 01: a copy must still come back and a loan still be
// renewed. The dates stay as the rule gives them, and the error log says why.
TEST_F(WindowlessTest, CalendarWithoutAnOpenDayKeepsTheDatesAndLogs)
{
    // With all three opening times at 00:00 a day counts as closed, and no weekday is excluded
    // from the update.
    exec("update open_time set morn_open_time = '00:00', aftn_open_time = '00:00', even_open_time = '00:00' "
         "where location = '01'");
    // Opening times are cached, so without a reload the code would still work with the open
    // calendar.
    reloadCaches();
    struct Case {
        const char *name;
        std::function<void(WindowlessTest &)> run;
    } cases[] = {
        {"return: overdue from the stored due date",
         [](WindowlessTest &t) {
             ReturnJob job;
             ASSERT_EQ(giveBack(job, QStringLiteral("10000002")), 0) << boxes();
             // Closed days are deducted on this desk, yet with no open day to be found the due
             // date stays ten days back and the fine is the same 1.00 as on the normal calendar.
             EXPECT_EQ(job.overdue.dueDate, t.day(-10));
             EXPECT_EQ(t.scalar("select fine_amt from exceed_fine_lst where prop_no='P0000002'"), QStringLiteral("1.00"));
         }},
        {"renewal: the rule's new due date",
         [](WindowlessTest &t) {
             QString due;
             ASSERT_EQ(renew(QStringLiteral("10000795"), &due), 0) << boxes();
             // From day(5), set in SetUp, to day(35): thirty days on, with no shift to an open
             // day.
             EXPECT_EQ(due, t.day(35));
             EXPECT_EQ(t.scalar("select norm_ret_date from lend_lst where prop_no='P0000795'"), t.day(35));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases log to the same daily file. Left in place, the line written by the return
        // would satisfy the check for the renewal.
        QFile::remove(basLibCommon::gstrPath[4] + basLibCommon::ClientNow().toString("yyyy-MM-dd") + "_Log.log");
        platform::seam::clear();
        // An ASSERT that fails inside the case leaves only its lambda, so the checks below still
        // run and print the log.
        c.run(*this);
        EXPECT_TRUE(testsupport::boxTexts().isEmpty()) << boxes();
        EXPECT_TRUE(errorLog().contains(QStringLiteral("馆藏地[01]每周七天都闭馆"))) << qPrintable(errorLog());
        EXPECT_FALSE(basLibCommon::gblnInTrans);
    }
}
}
