// The overdue-fine dialog on the demo's fine readers: loading and the debt correction, the lock, the
// list and its totals, points, the recompute and the text boxes.
#include "deskfixture.h"
#include "modalscript.h"
#include "press.h"

#include "controls/spreadsheet.h"
#include "desk/deskglobals.h"
#include "fines/fineservices.h"
#include "fines/frmLendFine.h"
#include "fines/paychannels.h"
#include "readerid/readerrecord.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <libpq-fe.h>
#include <thread>

using namespace basLibCommon;
using testsupport::boxTexts;

namespace {
// Fixture for the tests below. DeskTest sets up the desk, an observer collects the SQL statements
// sent, and load() prepares the shared dialog instance the way a caller would. Tests may leave the
// dialog open with its transaction running; TearDown then unloads it and rolls back.
class LendFineTest : public testsupport::DeskTest
{
protected:
    void SetUp() override
    {
        // Assigned before the base SetUp runs, so the choice of caches is already in place there.
        m_caches = CodeTables | CreditTypes | OperLocations;
        DeskTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so this
        // override has to check for both before it goes on.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The recompute tests expect remarks that begin with 已扣减闭馆日, so the deduction of closed
        // days is switched on for the whole fixture.
        basZE1Main::gintDeductCloseDay = 1;
        // The lambda keeps a pointer to this fixture object, so it has to be taken out again in
        // TearDown.
        SetStatementObserver([this](const QString &sql) { sent << sql; });
    }
    void TearDown() override
    {
        // The observer goes first: it writes into sent, a member of a fixture that is destroyed
        // after TearDown, and the clean-up below need not be recorded.
        SetStatementObserver(nullptr);
        // The dialog is unloaded before the rollback, so it no longer exists when a transaction
        // left open by a test is ended.
        frmLendFine::unload();
        DbRollback();
        DeskTest::TearDown();
    }
    // The dialog prepared for the reader with the stored debt the caller read.
    frmLendFine *load(const char *certId, const char *debt, bool &flag)
    {
        // The reader and the stored debt reach the dialog through these globals, so both are set
        // before initShowForm reads them. The debt passed in may be deliberately stale.
        basZE1Main::gstrCurCertId = QLatin1String(certId);
        basZE1Main::gdblCurDebt = Money::parse(QLatin1String(debt));
        // Boxes and statements from earlier steps are dropped here, so what a test finds
        // afterwards was caused by this load or by later actions.
        platform::seam::clear();
        sent.clear();
        frmLendFine *f = frmLendFine::instance();
        // flag is an output: false means the dialog is ready to be shown, true means there is
        // nothing to show or the load failed.
        f->initShowForm(flag);
        return f;
    }
    static QString cells(const frmLendFine *f, int row)
    {
        QStringList out;
        for (int c = 0; c <= frmLendFine::ColCount; ++c)
            out << f->spdFine->text(c, row);
        return out.join(u'|');
    }
    // Finds the first list row, counting from 1, whose fine column holds exactly this text, so the
    // amount must be written as displayed ("10.00", not "10"). Returns -1 if there is none, which
    // is why callers assert a result above 0.
    static int rowWithFine(const frmLendFine *f, const QString &amount)
    {
        for (int r = 1; r <= f->spdFine->maxRows(); ++r)
            if (f->spdFine->text(frmLendFine::ColFine, r) == amount)
                return r;
        return -1;
    }
    // Counts the recorded statements that begin with the given text, ignoring case and leading
    // blanks. It is a plain prefix test: "UPDATE reader" would also count an update of
    // reader_volt_lst, and "UPDATE" counts updates of whatever table.
    int statementsLike(const QString &start) const
    {
        int n = 0;
        for (const QString &s : sent)
            n += s.trimmed().startsWith(start, Qt::CaseInsensitive);
        return n;
    }
    // Statements in the order the observer reported them, since the last clear(). Tests clear it
    // just before the step whose SQL they want to count.
    QStringList sent;
};
}

// Runs four readers through the load in turn: debt right, debt stale, debt without fines, reader
// missing. The first two leave the dialog's transaction open until reject(), the last two must
// leave none.
TEST_F(LendFineTest, LoadingCorrectsAStaleDebtInsideTheDialogTransaction)
{
    // Starts with the opposite of the expected value, so the check below shows that the load
    // really wrote the flag.
    bool flag = true;
    // debt equal to the listed total: nothing written
    frmLendFine *f = load("D0011", "25.0", flag);
    EXPECT_FALSE(flag);
    // A loaded dialog keeps its transaction open, and with it the locks on the fines, until it is
    // closed or the work is finished.
    EXPECT_TRUE(gblnInTrans);
    EXPECT_EQ(statementsLike(QStringLiteral("UPDATE reader")), 0);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("超期违约金处理 (") + scalar("select name from reader where cert_id='D0011'")
                                    + QStringLiteral("：D0011)"));
    f->reject();
    EXPECT_FALSE(gblnInTrans);

    // a stale debt with open fines: corrected inside the open transaction, undone by closing
    f = load("D0031", "6.0", flag);
    EXPECT_FALSE(flag);
    EXPECT_TRUE(gblnInTrans);
    EXPECT_EQ(basZE1Main::gdblCurDebt, Money::fromFen(400));
    // The same row is read in two ways. DbSelect runs inside the dialog's transaction and sees the
    // corrected 4.00, while scalar() still sees the 6.00 that is committed.
    QueryResult seen;
    ASSERT_EQ(DbSelect(QStringLiteral("select debt_flag from reader where cert_id='D0031'"), seen), 0);
    // Records in a QueryResult start at row 2, so (2, 0) is the first column of the first record.
    EXPECT_DOUBLE_EQ(seen.number(2, 0), 4.0);
    EXPECT_EQ(scalar("select debt_flag from reader where cert_id='D0031'"), "6.00");  // not committed
    f->reject();
    EXPECT_EQ(scalar("select debt_flag from reader where cert_id='D0031'"), "6.00");

    // a stored debt with no open fine: set to 0 and committed, nothing to show
    f = load("D0032", "2.5", flag);
    // With no dialog left open to finish the transaction later, the load has to commit the
    // correction itself; scalar() below reads the committed 0.00.
    EXPECT_TRUE(flag);
    EXPECT_FALSE(gblnInTrans);
    EXPECT_EQ(basZE1Main::gdblCurDebt, Money());
    EXPECT_EQ(scalar("select debt_flag from reader where cert_id='D0032'"), "0.00");

    // the reader gone since the caller read him: reported, nothing left open
    f = load("NOBODY", "3.0", flag);
    EXPECT_TRUE(flag);
    EXPECT_FALSE(gblnInTrans);
    EXPECT_EQ(platform::seam::shownBoxes().size(), 1);
}

// The debt correction fails: refused by the server, or the connection lost under it and the offer to
// reconnect declined. Its failure is shown once, with no second box for the commit that ends the
// dialog's transaction, the stored debt stays and nothing is left locked or shown.
TEST_F(LendFineTest, AFailedDebtCorrectionIsReportedOnce)
{
    // Both rounds run the same steps and differ in what the trigger does: raise an error that
    // leaves the connection usable, or end the server process in the middle of the update.
    for (const bool lost : {false, true}) {
        SCOPED_TRACE(lost ? "connection lost" : "refused");
        // %1 becomes either the empty statement null or the call that terminates the session's own
        // backend. The trigger fires before the update, so the stored debt stays at 6.00 both
        // ways.
        exec(QStringLiteral("create or replace function refuse_correction() returns trigger language plpgsql as $$ begin %1; "
                            "raise exception 'debt correction refused'; end $$")
                 .arg(lost ? "perform pg_terminate_backend(pg_backend_pid())" : "null"));
        // The when clause limits the trigger to D0031, so updates of other readers pass untouched.
        exec("create or replace trigger refuse_correction before update on reader for each row "
             "when (new.cert_id = 'D0031') execute function refuse_correction()");
        bool flag = false;
        // The steps of load() are written out here because the box answer has to be queued between
        // its clear() and initShowForm().
        basZE1Main::gstrCurCertId = QStringLiteral("D0031");
        basZE1Main::gdblCurDebt = Money::parse(QStringLiteral("6.0"));
        platform::seam::clear();
        platform::seam::queueBoxAnswer(2);  // no reconnecting
        frmLendFine::instance()->initShowForm(flag);
        EXPECT_TRUE(flag);
        // Asserted, not just expected, because the next check indexes the first box text. A second
        // box would mean that the failed commit was reported on top of the failed correction.
        ASSERT_EQ(boxTexts().size(), 1) << boxes();
        if (lost)
            EXPECT_EQ(boxTexts()[0], QStringLiteral("网络非正常中断，重新连接数据库？"));
        EXPECT_FALSE(gblnInTrans);
        // After the failure the dialog instance must be gone as well, not merely hidden.
        EXPECT_FALSE(frmLendFine::exists());
        EXPECT_EQ(scalar("select debt_flag from reader where cert_id='D0031'"), "6.00");
        // With nowait the select fails at once if a fine is still locked, and runOn would return
        // the error text. An empty string therefore shows that the rows are free.
        EXPECT_EQ(testsupport::runOn(otherDesk(), QStringLiteral("begin; select * from exceed_fine_lst where cert_id='D0031' "
                                                                 "for update nowait; rollback")),
                  QString());
    }
}

// A second connection holds the reader's fines while the dialog loads. The load waits for the
// lock, then reports the rows as locked and gives up, even though they have become free by then.
TEST_F(LendFineTest, FinesLockedByAnotherDeskAreReportedAndWaitedFor)
{
    PGconn *other = otherDesk();
    ASSERT_EQ(testsupport::runOn(other, QStringLiteral("begin; select * from exceed_fine_lst where cert_id='D0011' for update")),
              QString());
    // The load blocks this thread while it waits, so the other desk's commit has to come from a
    // second thread, 400 ms after that thread starts.
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        testsupport::runOn(other, QStringLiteral("commit"));
    });
    QElapsedTimer clock;
    clock.start();
    bool flag = false;
    load("D0011", "25.0", flag);
    // Read before the join, so that the time measured is the load's own wait and not the rest of
    // the release thread's work.
    const qint64 waited = clock.elapsed();
    // A libpq connection must not be used by two threads at once, so the thread has to end before
    // other is used again below. It also has to be joined before its destructor runs.
    release.join();
    EXPECT_TRUE(flag);
    EXPECT_FALSE(gblnInTrans);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("该记录已经被锁定!")});
    // The lock is held for 400 ms, but the clock starts a little after the thread does; 300 leaves
    // room for that and still proves a real wait.
    EXPECT_GE(waited, 300);
    // nothing stays locked
    EXPECT_EQ(testsupport::runOn(other, QStringLiteral("begin; select * from exceed_fine_lst where cert_id='D0011' "
                                                       "for update nowait; rollback")),
              QString());
}

// D0011 has two open fines, 10.00 at another location and 15.00 at the desk's own. The test
// follows both through the listing, a refused click on the red row and the unselecting of the own
// row.
TEST_F(LendFineTest, ListShowsEachFineOnceWithTheRowsOfOtherLocationsInRed)
{
    bool flag = true;
    frmLendFine *f = load("D0011", "25.0", flag);
    ASSERT_FALSE(flag);
    ASSERT_EQ(f->spdFine->maxRows(), 2);
    // The rows are looked up by amount, so the test does not depend on the order in which the list
    // shows them.
    const int red = rowWithFine(f, QStringLiteral("10.00")), own = rowWithFine(f, QStringLiteral("15.00"));
    ASSERT_GT(red, 0);
    ASSERT_GT(own, 0);
    EXPECT_TRUE(f->isRedRow(red));
    EXPECT_EQ(f->spdFine->foreColor(3, red), 255u);
    EXPECT_FALSE(f->spdFine->rowSelected(red));
    // Column 0 carries the row number, followed by ★ while the row is selected. A red row starts
    // without the star, the desk's own row with it.
    EXPECT_EQ(f->spdFine->text(0, red), QString::number(red));
    EXPECT_EQ(f->spdFine->text(0, own), QString::number(own) + QStringLiteral("★"));
    EXPECT_EQ(f->spdFine->text(frmLendFine::ColLocation, red), QStringLiteral("东校区图书借阅室"));
    const QString title = scalar("select m_title from marc m join item i on i.marc_rec_no = m.marc_rec_no join "
                                 "exceed_fine_lst e on e.prop_no = i.prop_no where e.cert_id='D0011' and e.fine_amt=15");
    const QString lend = scalar("select lend_date from exceed_fine_lst where cert_id='D0011' and fine_amt=15");
    EXPECT_EQ(f->spdFine->text(frmLendFine::ColTitle, own), title);
    // The stored value is a date directly followed by a time, with no blank between. A loan
    // counted in days shows the date alone, its first 10 characters.
    EXPECT_EQ(f->spdFine->text(frmLendFine::ColLendDate, own), lend.left(10));
    EXPECT_EQ(f->spdFine->text(frmLendFine::ColExcd, own), QStringLiteral("50天"));
    // The total covers both rows, 10.00 + 15.00, while the payable amount counts the selected row
    // alone.
    EXPECT_EQ(f->txtTotalFine->text(), QStringLiteral("25.00"));
    EXPECT_EQ(f->txtAllowFine->text(), QStringLiteral("15.00"));
    EXPECT_EQ(f->m_intCount, 1);
    EXPECT_TRUE(f->cmdOK->isEnabled());
    EXPECT_TRUE(f->cmdCancelExceed->isEnabled());

    // a click on the red row: refused, the row stays out of the payable total
    f->show();
    testsupport::clickCell(*f->spdFine, 2, red);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("本地无权处理 东校区图书借阅室 的超期违约金")});
    EXPECT_EQ(platform::seam::shownBoxes().back().icon, platform::BoxIcon::Error);
    EXPECT_FALSE(f->spdFine->rowSelected(red));
    EXPECT_EQ(f->txtAllowFine->text(), QStringLiteral("15.00"));

    // the own row unselected: nothing payable
    testsupport::clickCell(*f->spdFine, 2, own);
    EXPECT_EQ(f->txtAllowFine->text(), QStringLiteral("0.00"));
    EXPECT_EQ(f->spdFine->text(0, own), QString::number(own));
    EXPECT_FALSE(f->cmdOK->isEnabled());
    EXPECT_FALSE(f->cmdCancelExceed->isEnabled());
    // With the red row refused and the own row unselected, the count of chosen fines is back at 0,
    // which goes with both buttons being disabled.
    EXPECT_EQ(f->m_intCount, 0);
}

// A press on the red row that slips onto the other row or is dragged off the list chooses no red row
// unsaid: whatever the press changed is counted as a click is, the red row refused with its box.
TEST_F(LendFineTest, APressThatSlipsOffARowIsCountedAsAClick)
{
    const QString refusal = QStringLiteral("本地无权处理 东校区图书借阅室 的超期违约金");
    for (bool dragged : {false, true}) {
        SCOPED_TRACE(dragged ? "dragged off" : "slipped");
        bool flag = true;
        frmLendFine *f = load("D0011", "25.0", flag);
        ASSERT_FALSE(flag);
        const int red = rowWithFine(f, QStringLiteral("10.00")), own = rowWithFine(f, QStringLiteral("15.00"));
        f->show();
        if (dragged)
            testsupport::pressDraggedOff(*f->spdFine, 2, red);
        else
            testsupport::pressSlipsTo(*f->spdFine, 2, red, 2, own);
        // Lets events still pending after the press be handled before the selection and the totals
        // are read.
        QApplication::processEvents();
        EXPECT_FALSE(f->spdFine->rowSelected(red));
        // Whether the list took the press as a choice of the red row is left open: no box or
        // exactly one refusal are both accepted.
        EXPECT_TRUE(boxTexts().isEmpty() || boxTexts() == QStringList{refusal}) << qPrintable(boxTexts().join(u'|'));
        // The slip may or may not have changed the own row. What is fixed is that the payable
        // amount agrees with the selection, 15.00 when it is on and 0.00 when it is off.
        EXPECT_EQ(f->txtAllowFine->text(), f->spdFine->rowSelected(own) ? QStringLiteral("15.00") : QStringLiteral("0.00"));
        EXPECT_EQ(f->spdFine->text(0, red), QString::number(red));
        // and the own row, slipped off in turn: counted whichever way the list took the press
        platform::seam::clear();
        if (dragged)
            testsupport::pressDraggedOff(*f->spdFine, 2, own);
        else
            testsupport::pressSlipsTo(*f->spdFine, 2, own, 2, red);
        QApplication::processEvents();
        const bool on = f->spdFine->rowSelected(own);
        EXPECT_EQ(f->txtAllowFine->text(), on ? QStringLiteral("15.00") : QStringLiteral("0.00"));
        EXPECT_EQ(f->cmdOK->isEnabled(), on);
        EXPECT_EQ(f->cmdCancelExceed->isEnabled(), on);
        EXPECT_EQ(f->m_intCount, on ? 1 : 0);
        EXPECT_FALSE(f->spdFine->rowSelected(red));
        // Closes the dialog and its transaction, so the next round loads the reader afresh.
        f->reject();
    }
}

// Staff choose the fines by keys: Space on the grid's current row is a click on it.
TEST_F(LendFineTest, SpaceOnARowChoosesItAsAClickDoes)
{
    bool flag = true;
    frmLendFine *f = load("D0011", "25.0", flag);
    ASSERT_FALSE(flag);
    const int red = rowWithFine(f, QStringLiteral("10.00")), own = rowWithFine(f, QStringLiteral("15.00"));
    ASSERT_GT(red, 0);
    ASSERT_GT(own, 0);
    f->show();
    // Key presses go to the focus widget of the active window, so the dialog is made active before
    // the grid takes the focus.
    QApplication::setActiveWindow(f);
    f->spdFine->setFocus();
    // Moves the current cell to the row, presses Space and returns the payable amount and the
    // row's header text joined by a bar, so one comparison covers the total and the star.
    const auto space = [f](int row) {
        f->spdFine->setActiveCell(1, row);
        QApplication::processEvents();
        // The key is sent to whichever widget really holds the focus, which may be a child of the
        // grid and not the grid itself.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        return f->txtAllowFine->text() + u'|' + f->spdFine->text(0, row);
    };
    EXPECT_EQ(space(red), QStringLiteral("15.00|") + QString::number(red));
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("本地无权处理 东校区图书借阅室 的超期违约金")});
    // The own row starts selected, so the first Space takes it out (0.00, no star) and the second
    // puts it back (15.00 with ★).
    EXPECT_EQ(space(own), QStringLiteral("0.00|") + QString::number(own));
    EXPECT_FALSE(f->cmdCancelExceed->isEnabled());
    EXPECT_EQ(space(own), QStringLiteral("15.00|") + QString::number(own) + QStringLiteral("★"));
    EXPECT_TRUE(f->cmdOK->isEnabled());
    f->reject();
}

// When both fines belong to another location the dialog still opens and lists the full 25.00, but
// the payable amount and the proposed payment are 0.00 and both buttons stay off.
TEST_F(LendFineTest, RowsAllOfOtherLocationsLeaveNothingPayable)
{
    exec("update exceed_fine_lst set location_f='11' where cert_id='D0011'");
    bool flag = true;
    frmLendFine *f = load("D0011", "25.0", flag);
    ASSERT_FALSE(flag);
    EXPECT_EQ(f->txtTotalFine->text(), QStringLiteral("25.00"));
    EXPECT_EQ(f->txtAllowFine->text(), QStringLiteral("0.00"));
    EXPECT_EQ(f->txtTrueFineExceed->text(), QStringLiteral("0.00"));
    EXPECT_FALSE(f->cmdOK->isEnabled());
    EXPECT_FALSE(f->cmdCancelExceed->isEnabled());
}

// The desk's own row names the collections whose fines it settles: L01 01, 02 and 03; L11 11 and 02,
// though row 02's own list names only L01. A desk missing from the cache settles nothing.
TEST_F(LendFineTest, ADeskSettlesTheFinesOfTheLocationsItsOwnRowLists)
{
    // D0031's fine at each collection, 1.00, 2.00, 4.00 and 8.00, so the payable sum tells them apart
    exec("update exceed_fine_lst set location_f = '01', fine_amt = 1 where cert_id = 'D0031'");
    // Copies the reader's one fine to three more collections. The last digit of the lend time
    // becomes n, so the copies differ in lend_date, and 2 ^ n gives 2, 4 and 8 beside the original
    // 1.
    exec("insert into exceed_fine_lst (cert_id, prop_no, lend_date, time_unit, ret_date, norm_ret_date, rule_no_f, "
         "location_f, real_fine_amt, fine_amt, debt_deal_flag) "
         "select cert_id, prop_no, replace(lend_date, '09:00:00', '09:00:0' || n), time_unit, ret_date, norm_ret_date, "
         "rule_no_f, loca, 0, 2 ^ n, '0' from exceed_fine_lst, (values (1, '02'), (2, '03'), (3, '11')) v(n, loca) "
         "where cert_id = 'D0031'");
    // 1 + 2 + 4 + 8 = 15, so the stored debt agrees with the fines and the load has nothing to
    // correct.
    exec("update reader set debt_flag = 15 where cert_id = 'D0031'");
    // Powers of two make each sum point to one set of rows: 7.00 can only be 1 + 2 + 4 (01, 02,
    // 03), and 10.00 only 2 + 8 (02, 11).
    const struct {
        const char *desk;
        const char *settled;  // the locations listed unred, in list order
        const char *payable;
    } cases[] = {
        {"L01", "01,02,03", "7.00"},
        {"L11", "02,11", "10.00"},
        {"L99", "", "0.00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.desk);
        // Set before the load, because that is when the rows are marked red or selected for the
        // current desk.
        gstrCurLoca = QString::fromLatin1(c.desk);
        bool flag = true;
        frmLendFine *f = load("D0031", "15.00", flag);
        ASSERT_FALSE(flag) << boxes();
        ASSERT_EQ(f->spdFine->maxRows(), 4);
        QStringList settled;
        for (int r = 1; r <= f->spdFine->maxRows(); ++r) {
            EXPECT_EQ(f->spdFine->rowSelected(r), !f->isRedRow(r));
            // A list row is not an index into the query result, so resultRowOf translates it
            // before the location code is read from m_varFine.
            if (!f->isRedRow(r))
                settled << f->m_varFine.text(f->resultRowOf(r), frmLendFine::FLocation);
        }
        // Sorted so that the comparison does not hang on the order of the rows in the list.
        settled.sort();
        EXPECT_EQ(settled.join(u','), QString::fromLatin1(c.settled));
        EXPECT_EQ(f->txtAllowFine->text(), QString::fromLatin1(c.payable));
        f->reject();
    }
}

// Covers fines with unusual data: a history that calls for a warning, a loan counted in hours, an
// unknown time unit or location code, and a fine whose copy has no item row.
TEST_F(LendFineTest, OddRowsAreShownOnceOrAsTheyStand)
{
    // a fine whose copy has no item row, and a location code the caches do not know
    exec("insert into exceed_fine_lst (cert_id, prop_no, lend_date, time_unit, fine_amt, debt_deal_flag) "
         "values ('D0035', 'NOITEM', '2026-01-0109:00:00', 'D', 9, '0')");
    // Applies to the reader's regular fine and leaves NOITEM as inserted. The case below expects
    // one row and 2.00, so the 9.00 fine without an item row is neither listed nor added to the
    // total.
    exec("update exceed_fine_lst set time_unit='X', location_f='ZZ' where cert_id='D0035' and prop_no <> 'NOITEM'");
    const struct {
        const char *certId;
        const char *debt;
        QStringList boxes;
        int rows;
        const char *total;
        // Extra checks for the case; nullptr leaves the function empty, which is tested before the
        // call.
        std::function<void(const frmLendFine *)> more;
    } cases[] = {
        {"D0033", "1.20", {QStringLiteral("读者借阅历史有异常，请联系管理员！")}, 1, "1.20", nullptr},
        {"D0034", "3.00", {}, 1, "3.00",
         [this](const frmLendFine *f) {
             // For a loan counted in hours both dates are shown as stored, time included, and the
             // delay is given in hours.
             const QString row = scalar("select lend_date || '|' || ret_date from exceed_fine_lst where cert_id='D0034'");
             EXPECT_EQ(f->spdFine->text(frmLendFine::ColLendDate, 1) + u'|' + f->spdFine->text(frmLendFine::ColRetDate, 1), row);
             EXPECT_EQ(f->spdFine->text(frmLendFine::ColExcd, 1), QStringLiteral("6小时"));
         }},
        {"D0035", "2.00", {}, 1, "2.00",
         [](const frmLendFine *f) {
             // A time unit the dialog does not know leaves both dates and the delay blank. The
             // unknown location is shown as its bare code and treated as not the desk's own.
             EXPECT_EQ(f->spdFine->text(frmLendFine::ColLendDate, 1) + f->spdFine->text(frmLendFine::ColRetDate, 1)
                           + f->spdFine->text(frmLendFine::ColExcd, 1),
                       QString());
             EXPECT_EQ(f->spdFine->text(frmLendFine::ColLocation, 1), QStringLiteral("ZZ"));
             EXPECT_TRUE(f->isRedRow(1));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.certId);
        bool flag = true;
        frmLendFine *f = load(c.certId, c.debt, flag);
        ASSERT_FALSE(flag);
        EXPECT_EQ(boxTexts(), c.boxes);
        EXPECT_EQ(f->spdFine->maxRows(), c.rows);
        EXPECT_EQ(f->txtTotalFine->text(), QLatin1String(c.total));
        if (c.more)
            c.more(f);
        f->reject();
    }
}

// Parameter 9 decides how the proposed payment is derived from the payable sum. It is read as a
// number, so "1.0" and "1abc" act as 1 and an empty value as 0; a number that is no known mode,
// such as 5 or 1.5, leaves the box alone.
TEST_F(LendFineTest, ProposedAmountFollowsParameter9)
{
    // 9.96 separates the modes: cut to a tenth it gives 9.90, rounded it gives 10.00.
    exec("update exceed_fine_lst set fine_amt = 9.96 where cert_id='D0031'");
    const struct {
        const char *mode;
        const char *proposed;
    } cases[] = {{"0", "9.90"},    {"1", "9.90"},     {"2", "10.00"},  {"5", "typed"}, {"1.0", "9.90"},
                 {"1.5", "typed"}, {"1abc", "9.90"}, {" 2 ", "10.00"}, {"", "9.90"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        setSysPara(QStringLiteral("9"), QLatin1String(c.mode));
        // A marker text, put in before the load. If it is still there afterwards, the load did not
        // touch the box.
        frmLendFine::instance()->txtTrueFineExceed->setText(QStringLiteral("typed"));
        bool flag = true;
        frmLendFine *f = load("D0031", "9.96", flag);
        ASSERT_FALSE(flag);
        EXPECT_EQ(f->txtTrueFineExceed->text(), QLatin1String(c.proposed));
        EXPECT_EQ(f->maxPay(), Money::fromFen(1001));
        f->reject();
    }
}

// Credit points are on where parameter 50 reads as the number 1, as at the lend and the renewal.
TEST_F(LendFineTest, PointControlsFollowParameter50ReadAsANumber)
{
    const struct {
        const char *para50;
        bool shown;
    } cases[] = {{"1", true}, {"1.0", true}, {"1abc", true}, {" 1 ", true}, {"1.5", false}, {"", false}, {"0", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.para50);
        setSysPara(QStringLiteral("50"), QLatin1String(c.para50));
        bool flag = true;
        frmLendFine *f = load("D0031", "4.0", flag);
        ASSERT_FALSE(flag);
        // The dialog itself is not shown here, so isVisible() would be false for its children in
        // either case. isHidden() tells whether the control was hidden explicitly.
        EXPECT_EQ(!f->chkCredit->isHidden(), c.shown);
        EXPECT_EQ(!f->txtCredit->isHidden(), c.shown);
        f->reject();
    }
}

// The same gintPayMode meets both settings of the switch. With 3 kinds in the box mode 5 falls
// back to the first entry; with 8 it selects 微信.
TEST_F(LendFineTest, PayKindsFollowTheOpenPaySwitch)
{
    basZE1Main::gintPayMode = 5;
    frmLendFine *f = frmLendFine::instance();
    EXPECT_EQ(f->cboFineType->count(), 3);
    EXPECT_EQ(f->cboFineType->currentIndex(), 0);
    // The dialog is unloaded so that the changed switch meets a newly built one, not the instance
    // whose box is already filled.
    frmLendFine::unload();
    basZE1Main::gintOpenPay = 1;
    f = frmLendFine::instance();
    EXPECT_EQ(f->cboFineType->count(), 8);
    EXPECT_EQ(f->cboFineType->currentText(), QStringLiteral("微信"));
}

// Follows the points from the offer to the amount due, at 10 points for 0.10. The reader's 120
// points are thus worth 1.20 of a debt of 4.00.
TEST_F(LendFineTest, PointsArePartPaymentOnlyAtANegativeRate)
{
    bool flag = true;
    frmLendFine *f = load("D0031", "4.0", flag);
    ASSERT_FALSE(flag);
    EXPECT_FALSE(f->chkCredit->isHidden());
    EXPECT_EQ(f->chkCredit->text(), QStringLiteral("积分抵扣(10积分/角)"));
    EXPECT_EQ(f->lblCredit->text(), QStringLiteral("120"));
    EXPECT_EQ(f->lblPrint->text(), QStringLiteral("本次实际支付(元)： 4.00"));

    f->txtCredit->setText(QStringLiteral("-50"));  // pasted past the mask
    // The timer's handler is called directly, so the test need not wait for the timer. It drops
    // the minus sign and leaves the amount due alone while the box is not ticked.
    f->tmrCredit_Timer();
    EXPECT_EQ(f->txtCredit->text(), QStringLiteral("50"));
    EXPECT_EQ(f->lblPrint->text(), QStringLiteral("本次实际支付(元)： 4.00"));  // not ticked

    f->chkCredit->setChecked(true);
    f->txtCredit->setText(QStringLiteral("500"));
    f->tmrCredit_Timer();
    // 500 is cut to the 120 points the reader has. They are worth 1.20, which leaves 4.00 - 1.20 =
    // 2.80 to pay.
    EXPECT_EQ(f->txtCredit->text(), QStringLiteral("120"));
    EXPECT_EQ(f->lblRemark->text(), QStringLiteral("1.20"));
    EXPECT_EQ(f->lblPrint->text(), QStringLiteral("本次实际支付(元)：2.80"));

    f->txtTrueFineExceed->setText(QStringLiteral("1.00"));
    // The new amount has to be taken in before the handler runs again. A payment of 1.00 needs 100
    // points, so the 120 still entered are too many: one box, and the entry goes back to 0.
    ASSERT_TRUE(f->txtTrueFineExceed_LostFocus());
    f->tmrCredit_Timer();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("超过所需抵扣金额,请重新输入")});
    EXPECT_EQ(f->txtCredit->text(), QStringLiteral("0"));
    f->reject();

    // a rate of 0 or above, a missing code, or points switched off: no point controls
    const struct {
        const char *what;
        const char *sql;
        const char *para50;
    } off[] = {
        {"rate 0", "update reader_credit_type set credit_num=0 where credit_code='900002'", "1"},
        {"positive rate", "update reader_credit_type set credit_num=10 where credit_code='900002'", "1"},
        {"no code", "delete from reader_credit_type where credit_code='900002'", "1"},
        {"points off", "select 1", "0"},
    };
    for (const auto &o : off) {
        SCOPED_TRACE(o.what);
        exec(QString::fromLatin1(o.sql));
        setSysPara(QStringLiteral("50"), QLatin1String(o.para50));
        // The load takes the rates from the cached credit types, so the changed rows take effect
        // after the caches are read again.
        reloadCaches();
        f = load("D0031", "4.0", flag);
        ASSERT_FALSE(flag);
        EXPECT_TRUE(f->chkCredit->isHidden());
        EXPECT_TRUE(f->txtCredit->isHidden());
        EXPECT_TRUE(f->lblRemark->isHidden());
        f->reject();
    }
}

// Traces one fine through the recompute. From 03-01 to 03-15 is 14 days, less 2 closed days is 12.
// That is past the grace of 3, which is not itself deducted, so 10 × 0.10 + 2 × 0.20 = 1.40 is
// due.
TEST_F(LendFineTest, RecomputeAppliesTodaysRulesAndClosedDays)
{
    // the worked example: due 03-01, back 03-15, two closed days, grace 3, 10 days at 0.10, then 0.20
    exec("update exceed_fine_lst set norm_ret_date='2024-03-01', ret_date='2024-03-1516:00:00' where cert_id='D0031'");
    exec("update lend_hist set ret_date='2024-03-1516:00:00' where cert_id_f='D0031'");
    exec("insert into close_day (location, close_bgn_day, close_end_day, ext_days) values ('01', '2024-03-05', '2024-03-06', 0)");
    reloadCaches();
    // A reference to the cache itself, so set() changes what the recompute will read. It is edited
    // after reloadCaches(), which would otherwise bring the stored rules back.
    QueryResult &rules = basCodeFunc::gvarCircRule;
    // Cached records run from row 2 to recordCount() + 1.
    for (int r = 2; r < rules.recordCount() + 2; ++r) {
        if (rules.text(r, 0) == QLatin1String("0000000001")) {
            // Columns 20 to 23 hold the grace days, the length of the first period, the rate
            // within it and the rate after it.
            rules.set(r, 20, 3);
            rules.set(r, 21, 10);
            rules.set(r, 22, QStringLiteral("0.10"));
            rules.set(r, 23, QStringLiteral("0.20"));
        }
    }
    bool flag = true;
    frmLendFine *f = load("D0031", "4.0", flag);
    ASSERT_FALSE(flag);

    // the corner asks first; Cancel changes nothing
    platform::seam::queueBoxAnswer(2);
    sent.clear();
    // Column 0, row 0 is the corner of the grid. Declining its question must not send even a
    // select, hence the check on an empty list of statements.
    f->spdFine_DblClick(0, 0);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("是否按当前闭馆日及规则情况，\n重新计算读者超期违约金？")});
    EXPECT_TRUE(sent.isEmpty());

    // a data cell recomputes at once
    platform::seam::clear();
    f->spdFine_DblClick(3, 1);
    EXPECT_TRUE(boxTexts().isEmpty()) << boxes();
    EXPECT_EQ(scalar("select fine_amt || '|' || remark from exceed_fine_lst where cert_id='D0031'"),
              QStringLiteral("1.40|已扣减闭馆日2天；10首期天 * 0.10+2附加天 * 0.20"));
    EXPECT_EQ(scalar("select debt_flag from reader where cert_id='D0031'"), "1.40");  // committed
    EXPECT_EQ(basZE1Main::gdblCurDebt, Money::fromFen(140));
    EXPECT_EQ(f->txtTotalFine->text(), QStringLiteral("1.40"));
    // The recompute commits its own work and then reloads the list, and the reload opens the
    // transaction the dialog goes on with.
    EXPECT_TRUE(gblnInTrans);  // the reload's new dialog transaction

    // nothing changed since: no statement on the fine or the reader, the reload still runs
    sent.clear();
    // The rules and dates are as before, so the result is again 1.40 and there is nothing to
    // write. The select counted below belongs to the reload and shows that it ran all the same.
    f->spdFine_DblClick(3, 1);
    EXPECT_EQ(statementsLike(QStringLiteral("UPDATE")), 0);
    EXPECT_GE(statementsLike(QStringLiteral("SELECT obligate")), 1);
    f->reject();

    // a rule missing from the cache: the first cached rule (0000000001, as the demo has it) applies
    reloadCaches();
    f = load("D0035", "2.0", flag);
    ASSERT_FALSE(flag);
    // With the stored rules back in the cache, the 7 days left after 3 closed ones all fall in the
    // first period: 7 × 0.10 = 0.70.
    f->spdFine_DblClick(1, 1);
    EXPECT_EQ(scalar("select fine_amt || '|' || remark from exceed_fine_lst where cert_id='D0035'"),
              QStringLiteral("0.70|已扣减闭馆日3天；7首期天 * 0.10"));
}

// Rows written outside the desk whose return date is empty, no date or after today keep their amount
// and remark and count in the debt as stored; the others go on.
TEST_F(LendFineTest, RecomputeKeepsRowsWhoseDatesDoNotRead)
{
    // Held in a named variable because the table below keeps a bare pointer to its characters,
    // which must stay valid for the whole test.
    const QByteArray tomorrow = (day(1) + QStringLiteral("10:00:00")).toLatin1();
    const struct {
        const char *ret, *amount, *remark;
    } rows[] = {
        {"", "1.10", "手工录入"},
        {"2026-13-4510:00:00", "2.20", "旧系统导入"},
        {"9999-12-3110:00:00", "3.30", "远期"},
        {tomorrow.constData(), "4.40", "明日"},
    };
    // A template for the reader's open fines: %1 takes the column or expression wanted, and some
    // uses append a further condition.
    const QString open = "select %1 from exceed_fine_lst where cert_id = 'D0031' and debt_deal_flag = '0'";
    // Read while the reader still has a single open fine. It marks the original row, which is both
    // the source of the copies and the one fine that must be recomputed.
    const QString own = scalar(open.arg("rowid"));
    for (const auto &r : rows)
        exec(QStringLiteral("insert into exceed_fine_lst (cert_id, prop_no, lend_date, time_unit, ret_date, norm_ret_date, "
                            "rule_no_f, location_f, fine_amt, debt_deal_flag, remark) "
                            "select cert_id, prop_no, lend_date, time_unit, '%1', norm_ret_date, rule_no_f, location_f, "
                            "%2, '0', '%3' from exceed_fine_lst where rowid = %4")
                 .arg(QLatin1String(r.ret), QLatin1String(r.amount), QString::fromUtf8(r.remark), own));
    bool flag = true;
    frmLendFine *f = load("D0031", "6.0", flag);
    ASSERT_FALSE(flag);
    f->spdFine_DblClick(3, 1);
    // Rows that cannot be recomputed are passed over without a message.
    EXPECT_TRUE(boxTexts().isEmpty()) << boxes();
    for (const auto &r : rows) {
        SCOPED_TRACE(r.ret);
        // The return date is different in each inserted row, so it serves to find the row again.
        const QString stored = scalar(open.arg("fine_amt || '|' || remark") + " and ret_date = '" + r.ret + "'");
        EXPECT_EQ(stored, QLatin1String(r.amount) + u'|' + QString::fromUtf8(r.remark));
    }
    // The original row has a readable date, so its remark is rewritten with the calculation
    // although its neighbours were kept.
    EXPECT_TRUE(scalar(open.arg("remark") + " and rowid = " + own).contains(QStringLiteral("首期天")));
    // the debt is what the open rows hold, the kept ones at their stored amounts
    const QString sum = scalar(open.arg("sum(fine_amt)"));
    EXPECT_EQ(scalar("select debt_flag from reader where cert_id = 'D0031'"), sum);
    EXPECT_EQ(basZE1Main::gdblCurDebt, Money::parse(sum));
}

// The constraint makes the write of the fine itself fail. One box is shown, the transaction is
// rolled back, and both the table and the list keep the old 2.00.
TEST_F(LendFineTest, FailedRecomputeRollsBackAndKeepsTheOldList)
{
    // not valid skips the check of rows already stored but applies it to later writes, so the
    // recompute's new remark, which contains 首期天, is refused.
    exec("alter table exceed_fine_lst add constraint no_recompute check (remark is null or remark not like '%首期天%') not valid");
    bool flag = true;
    frmLendFine *f = load("D0035", "2.0", flag);
    ASSERT_FALSE(flag);
    f->spdFine_DblClick(1, 1);
    EXPECT_EQ(platform::seam::shownBoxes().size(), 1);
    EXPECT_FALSE(gblnInTrans);
    EXPECT_EQ(scalar("select fine_amt from exceed_fine_lst where cert_id='D0035'"), "2.00");
    EXPECT_EQ(f->spdFine->text(frmLendFine::ColFine, 1), QStringLiteral("2.00"));
}

// A recompute that forgives every fine leaves the dialog open on nothing owed: the amount line says
// 0.00 and neither 结算 nor 免交 can be pressed.
TEST_F(LendFineTest, ARecomputeThatLeavesNothingOwedLeavesNothingToSettleOrWaive)
{
    QueryResult &rules = basCodeFunc::gvarCircRule;
    for (int r = 2; r < rules.recordCount() + 2; ++r)
        rules.set(r, 20, 9999);  // every delay within the grace
    bool flag = true;
    frmLendFine *f = load("D0035", "2.0", flag);
    ASSERT_FALSE(flag);
    f->show();
    QApplication::setActiveWindow(f);
    QApplication::processEvents();
    ASSERT_TRUE(f->cmdOK->isEnabled());
    ASSERT_TRUE(f->cmdCancelExceed->isEnabled());
    // Makes sure the amount line does not read 0.00 beforehand, so the later check proves a
    // change.
    ASSERT_NE(f->lblPrint->text(), QStringLiteral("本次实际支付(元)： 0.00"));

    // the corner double-clicked, and the question answered 确定
    auto *corner = f->spdFine->view()->findChild<QAbstractButton *>(QStringLiteral("cornerButton"));
    // The corner is a button inside the table view, not a cell, so it is looked up by its object
    // name and clicked directly.
    ASSERT_NE(corner, nullptr);
    // Queued before the clicks, because the question is asked and answered while they are being
    // handled.
    platform::seam::queueBoxAnswer(1);
    QTest::mouseClick(corner, Qt::LeftButton);
    QTest::mouseDClick(corner, Qt::LeftButton);
    QTest::mouseRelease(corner, Qt::LeftButton);
    QApplication::processEvents();
    // Checked before f is used again: had the recompute closed and unloaded the dialog, the
    // pointer would no longer be valid.
    ASSERT_TRUE(frmLendFine::exists());
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("是否按当前闭馆日及规则情况，\n重新计算读者超期违约金？")});
    EXPECT_EQ(scalar("select fine_amt from exceed_fine_lst where cert_id='D0035'"), "0.00");
    EXPECT_EQ(f->txtTotalFine->text(), QStringLiteral("0.00"));
    EXPECT_EQ(f->lblPrint->text(), QStringLiteral("本次实际支付(元)： 0.00"));
    EXPECT_FALSE(f->cmdOK->isEnabled());
    EXPECT_FALSE(f->cmdCancelExceed->isEnabled());
}

// After a failed recompute the dialog holds no transaction; a second recompute that fails part way
// leaves the fines as they were, not the rows it wrote before the failure.
TEST_F(LendFineTest, ARecomputeAfterAFailedOneUndoesItsOwnWritesWhenItFails)
{
    // The reader's debt may be written as 2.0 and nothing else, so the recompute first succeeds in
    // writing the fine and then fails on the debt. That order is what puts an already written row
    // at stake.
    exec("alter table reader add constraint no_new_debt check (cert_id <> 'D0035' or debt_flag = 2.0) not valid");
    bool flag = true;
    frmLendFine *f = load("D0035", "2.0", flag);
    ASSERT_FALSE(flag);
    // The first attempt runs in the transaction opened by the load, the second starts with none.
    // Without a transaction of its own, the second one's fine would be stored at once and survive
    // the failure.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        platform::seam::clear();
        sent.clear();
        f->spdFine_DblClick(3, 1);
        // Proves that the failure came after a write, so the unchanged 2.00 below is the result of
        // a rollback and not of nothing having been sent.
        EXPECT_EQ(statementsLike(QStringLiteral("UPDATE exceed_fine_lst")), 1) << "the fine was written";
        EXPECT_EQ(platform::seam::shownBoxes().size(), 1);
        EXPECT_FALSE(gblnInTrans);
        EXPECT_EQ(scalar("select fine_amt from exceed_fine_lst where cert_id='D0035'"), "2.00");
    }
}

// Goes through the bill number, the points and the amount, by typing as well as by setText, which
// puts text in without key presses.
TEST_F(LendFineTest, TextBoxesRefuseWhatTheyCannotTake)
{
    bool flag = true;
    frmLendFine *f = load("D0011", "25.0", flag);
    ASSERT_FALSE(flag);
    f->show();

    f->txtBillNo->setText(QString(200, u'票'));  // pasted
    // The limit is 80 units with a Chinese character counting as two, so 40 of them fit, or 80
    // Latin letters.
    EXPECT_EQ(f->txtBillNo->text(), QString(40, u'票'));
    f->txtBillNo->setText(QString(80, u'a'));
    QTest::keyClick(f->txtBillNo, Qt::Key_B);
    EXPECT_EQ(f->txtBillNo->text(), QString(80, u'a'));
    // A full box still has to let editing keys through, or the text could not be shortened.
    QTest::keyClick(f->txtBillNo, Qt::Key_Backspace);
    EXPECT_EQ(f->txtBillNo->text().size(), 79);

    f->txtCredit->clear();
    QTest::keyClicks(f->txtCredit, QStringLiteral("a1b2-"));
    // Keys other than digits are dropped one by one, so a1b2- leaves 12.
    EXPECT_EQ(f->txtCredit->text(), QStringLiteral("12"));

    // Two decimal points, a negative number, letters and full-width digits: each is refused with
    // the same box and a false result.
    for (const char *bad : {"12.3.4", "-1", "abc", "１２"}) {
        platform::seam::clear();
        f->txtTrueFineExceed->setText(QString::fromUtf8(bad));
        EXPECT_FALSE(f->txtTrueFineExceed_LostFocus()) << bad;
        EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("实交款额输入错误!")}) << bad;
    }
    // leaving the box with a bad amount: one refusal, and the focus goes back
    QApplication::setActiveWindow(f);
    // The amount box must hold the focus first, since the check under test is triggered by leaving
    // it.
    f->txtTrueFineExceed->setFocus(Qt::TabFocusReason);
    f->txtTrueFineExceed->setText(QStringLiteral("abc"));
    platform::seam::clear();
    f->txtBillNo->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    QApplication::processEvents();
    // A single box shows that putting the focus back does not set off the check a second time.
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("实交款额输入错误!")});
    EXPECT_TRUE(f->txtTrueFineExceed->hasFocus());

    f->txtTrueFineExceed->setText(QStringLiteral("12.3"));
    EXPECT_TRUE(f->txtTrueFineExceed_LostFocus());
    EXPECT_EQ(f->payIn(), Money::fromFen(1230));
    // The line repeats the amount as typed, 12.3, while payIn() holds it as 1230 fen.
    EXPECT_EQ(f->lblPrint->text(), QStringLiteral("本次实际支付(元)： 12.3"));
    f->reject();
}

// The QR box stands beside the bill number: Tab reaches it from there, before the remark, and Shift+Tab
// comes back the same way.
TEST_F(LendFineTest, TabReachesTheQrBoxBesideTheBillNumber)
{
    // The test changes these two globals, so the old values are kept and put back at the end.
    const QString cardPay = basZE1Main::gstrCardPay;
    const int card = basZE1Main::gintCard;
    basZE1Main::gstrCardPay = QStringLiteral("http://127.0.0.1:9/pay");
    basZE1Main::gintCard = 1;
    bool flag = true;
    frmLendFine *f = load("D0031", "4.0", flag);
    ASSERT_FALSE(flag);
    // The QR box appears for card payment with the settings above, and the point box belongs to
    // the expected tab order too, so both are asserted to be present before the walk.
    f->cboFineType->setCurrentIndex(fines::PayCard);
    f->show();
    QApplication::setActiveWindow(f);
    QApplication::processEvents();
    ASSERT_FALSE(f->chkCard->isHidden());
    ASSERT_FALSE(f->chkCredit->isHidden());
    // Starts at the given widget, presses Tab or Shift+Tab the given number of times and returns
    // the object names reached. The key goes to the current focus widget, so the walk follows the
    // real tab order.
    const auto walk = [](QWidget *from, bool back, int presses) {
        from->setFocus(Qt::OtherFocusReason);
        QStringList names;
        for (int i = 0; i < presses; ++i) {
            QTest::keyClick(QApplication::focusWidget(), back ? Qt::Key_Backtab : Qt::Key_Tab,
                            back ? Qt::ShiftModifier : Qt::NoModifier);
            names << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
        }
        return names.join(u' ');
    };
    EXPECT_EQ(walk(f->txtBillNo, false, 3), QStringLiteral("chkCard txtRemark chkCredit"));
    EXPECT_EQ(walk(f->chkCredit, true, 3), QStringLiteral("txtRemark chkCard txtBillNo"));
    f->reject();
    basZE1Main::gstrCardPay = cardPay;
    basZE1Main::gintCard = card;
}

// Calls the shared services directly, without the dialog: the count of open violations stored on
// the reader, and the booking of points. Success is 0, an unknown reader gives -1.
TEST_F(LendFineTest, SharedServicesCountOpenViolationsAndMovePoints)
{
    exec("delete from reader_volt_lst where cert_id='D0031'");
    // Stores one violation for each state from 0 to 7, dated on successive days. The 3 expected
    // below means that three of these eight states count as open.
    for (int state = 0; state <= 7; ++state)
        exec(QStringLiteral("insert into reader_volt_lst (cert_id, punish_date, volt_code, volt_deal_flag) "
                            "values ('D0031', '2026-01-0%1 10:00:00', '02', '%2')").arg(state + 1).arg(state));
    DbBeginTrans();
    ASSERT_EQ(basLTMore::UpdateReaderVoltCount(QStringLiteral("D0031")), 0);
    EXPECT_EQ(basLTMore::UpdateReaderVoltCount(QStringLiteral("NOBODY")), -1);
    // The first transaction also holds the call for the unknown reader, so it is dropped. The
    // count is made again in a new one and committed, which is what scalar() then reads.
    DbRollback();
    DbBeginTrans();
    ASSERT_EQ(basLTMore::UpdateReaderVoltCount(QStringLiteral("D0031")), 0);
    ASSERT_EQ(DbCommitTrans(), 0);
    EXPECT_EQ(scalar("select volt_flag from reader where cert_id='D0031'"), "3");

    // Only the text of the call is compared here. The last argument, '0001', is not among those
    // passed in; the function adds it.
    EXPECT_EQ(basLTMore::ReaderCreditCall(QStringLiteral("D0031"), QStringLiteral("900002"), -30,
                                          QStringLiteral("积分抵扣超期违约金0.30"), QStringLiteral("2026-12-1210:00:00")),
              QStringLiteral("XT_reader_credit 'D0031','900002','-30','积分抵扣超期违约金0.30','2026-12-1210:00:00','0001'"));
    EXPECT_EQ(basLTMore::UpdateReaderCredit(QStringLiteral("D0031"), QStringLiteral("900002"), -30,
                                            QStringLiteral("积分抵扣超期违约金0.30"), QStringLiteral("2026-12-1210:00:00")),
              0);
    // The reader had 120 points, and 120 - 30 leaves 90.
    EXPECT_EQ(scalar("select credit_num from reader where cert_id='D0031'"), "90");
    EXPECT_EQ(basLTMore::UpdateReaderCredit(QStringLiteral("NOBODY"), QStringLiteral("900002"), -30, QString(), QString()), -1);
}
