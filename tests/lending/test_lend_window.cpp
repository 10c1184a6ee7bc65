// The lend from the desk window: the box, the reader on screen, and what the desk shows afterwards.
#include "circ/signature.h"
#include "lendfixture.h"

#include "controls/flexgrid.h"
#include "dialogs/frmPush.h"
#include "desk/frmCircMain.h"
#include "desk/upcalls.h"
#include "platform/settingsstore.h"
#include "printing/printwindows.h"
#include "printing/seams.h"
#include "readerid/readerrecord.h"
#include "readerid/universalinet.h"
#include "unicardserver.h"
#include "whileboxup.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {
// Fixture for lends made through the real desk window. SetUp opens the window w on top of the
// database LendTest prepares, putReaderOnScreen fills in what a lend expects of a loaded reader,
// and scan runs one lend and returns its result. The tests then compare the window's grids, labels
// and history with the stored rows. A reader has to be put on screen before the first scan,
// because the lend works from w->m_varCert and the loan grid.
class LendWindowTest : public LendTest
{
protected:
    void SetUp() override
    {
        LendTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns to this point, so it has to be
        // asked for before the window is opened on a database that may not be there.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(m_store.isValid());
        // Set before openWindow, so that the window already finds the test's own settings folder
        // when it is built.
        platform::setSettingsFolder(m_store.path());
        openWindow();
        w->m_varLocaProperty = basLTMore::GetLocationProperty(QStringLiteral("L01"));
        // The upcalls are shared by the whole process and a test may replace one, so they are
        // reset both before and after each test.
        upcalls::Reset();
    }
    void TearDown() override
    {
        upcalls::Reset();
        LendTest::TearDown();
    }

    // The reader on screen as the reader loading leaves him: the record in its column layout, the
    // loan grid empty, the card as typed.
    void putReaderOnScreen(const QString &certId)
    {
        // The column order matters: the window and the tests read this record by position, for
        // example name at 4 and credit_num at readerid::ColCreditNum. Keep the order when adding a
        // column.
        w->m_varCert = check(
            "select r.cert_id, r.redr_type_code, r.lend_grd, r.id_card, r.name, r.dept, t.chk_validity_period, "
            "r.volt_flag, r.debt_flag, r.total_lend_qty, r.year_lend_qty, r.redr_flag, r.redr_del_day, t.max_preg_days, "
            "r.code02, t.max_lend_qty, t.max_debt_amt, t.max_preg_qty, c.cert_flag, c.bgn_date, c.end_date, r.r_dep_id, "
            "r.deposit, r.password, r.credit_num from reader r join reader_type t on t.redr_type_code = r.redr_type_code "
            "join reader_cert c on c.cert_id = r.cert_id where r.cert_id = "
            + basLibCommon::SqlStr(certId) + " order by c.cert_flag desc limit 1");
        ASSERT_EQ(w->m_varCert.recordCount(), 1);
        // One row is the heading alone, so the reader starts with no loans listed; a test that
        // needs an earlier loan adds its row afterwards.
        w->vsLend->setRows(1);
        w->m_intLendSeq = 0;
        w->lblCurMoney->setVisible(false);  // his type has no deposit ratio
        // The number after the letter is padded to seven digits: S000032 gives R0000032, D0024
        // gives R0000024. The history line ends with this value.
        basZE1Main::gstrSeekRedrCertId = "R" + certId.mid(1).rightJustified(7, u'0');
    }

    // Calls the lend directly instead of sending a key press, so its result can be checked: 0 for
    // a stored loan, -1 for a refusal or a lend given up.
    int scan(const QString &code)
    {
        w->txtLendBookBarCode->setText(code);
        return w->intLendBook();
    }
    // The desk as staff see it: shown and active, so that the focus can be checked.
    void showDesk()
    {
        w->resize(1024, 768);
        w->show();
        QApplication::setActiveWindow(w);
        w->activateWindow();
        // hasFocus() is true only in the active window, so a focus check made before this wait
        // would fail whatever the lend did.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
};
}

TEST_F(LendWindowTest, lendShowsTheLoanOnTheDesk)
{
    putReaderOnScreen("S000032");
    // Lets one reader take several copies of the same title; the second lend below needs it.
    setSysPara("4", "1");
    showDesk();
    // The focus starts away from the lend box, so finding it there later proves that the lend
    // moved it.
    w->vsLend->setFocus();
    ASSERT_EQ(scan("  10000001 "), 0) << testsupport::boxTexts().join('|').toStdString();
    EXPECT_EQ(w->txtLendBookBarCode->text(), "10000001") << "the box shows the trimmed code";
    EXPECT_TRUE(w->txtLendBookBarCode->hasFocus()) << "the scanner's next code goes into the lend box";
    EXPECT_EQ(w->m_strBookMarcNo, scalar("select marc_rec_no from item where bar_code = '10000001'"));

    controls::FlexGrid *g = w->vsLend;
    ASSERT_EQ(g->rows(), 2);
    // The corner cell carries the number of the latest lend since the reader came on screen, and
    // column 0 of a row carries that loan's own number.
    EXPECT_EQ(g->text(0, 0), "1");
    EXPECT_EQ(g->text(1, 0), "1");
    EXPECT_EQ(g->text(1, 1), "10000001");
    EXPECT_EQ(g->text(1, 3), "U4/1");
    // An added row shows the time with a blank after the date, while lend_lst stores date and time
    // without one.
    EXPECT_EQ(g->text(1, 4), day(0) + " 12:00:00");
    EXPECT_EQ(g->text(1, 5), day(30));
    EXPECT_EQ(g->text(1, 6), "中文图书借阅室");
    EXPECT_EQ(g->text(1, 7), "可借");
    EXPECT_EQ(g->text(1, 10), "0000000001");
    EXPECT_EQ(g->text(1, 12), "25.33");
    EXPECT_EQ(g->text(1, 13), "0");
    EXPECT_FALSE(g->text(1, 2).isEmpty()) << "the title from the record";
    EXPECT_EQ(g->cell(controls::FlexGrid::CellForeColor, 1, 1).toLongLong(), 0xFF0000);
    EXPECT_EQ(g->cell(controls::FlexGrid::CellBackColor, 1, 5).toLongLong(), 0xFFFBF0);
    // The newest loan stands 150 above the heading's height; once another loan follows, its row
    // drops to 30 above it and its due date loses the coloured background.
    EXPECT_EQ(g->rowHeight(1), g->rowHeight(0) + 150);

    EXPECT_EQ(w->lblCurLended->text(), "借阅册数(当前/最大)：1/15");
    EXPECT_EQ(w->lblCurCredit->text(), "当前积分：23") << "read back after the loan";
    // The record held by the window has to follow the database too, or later reads of it would
    // still see the points from before the loan.
    EXPECT_EQ(w->m_varCert.text(readerid::kRecordRow, readerid::ColCreditNum), "23");
    EXPECT_EQ(w->vsBook->text(1, 2), "10000001");
    EXPECT_EQ(w->vsBook->text(7, 2), "中文图书借阅室");
    EXPECT_EQ(w->vsBook->text(8, 2), "25.33");
    EXPECT_EQ(w->vsBook->cell(controls::FlexGrid::CellFontBold, 3, 2).toBool(), true);
    EXPECT_TRUE(w->vsHist->text(1, 1).startsWith("【借】10000001：中文图书借阅室  U4/1 "));
    EXPECT_TRUE(w->vsHist->text(1, 1).endsWith("还> / " + w->m_varCert.text(2, 4) + "：R0000032"));

    // The second loan takes the emphasis from the first.
    ASSERT_EQ(scan("10000004"), 0);
    ASSERT_EQ(g->rows(), 3);
    EXPECT_EQ(g->text(0, 0), "2");
    EXPECT_EQ(g->cell(controls::FlexGrid::CellBackColor, 1, 5).toLongLong(), 0xFFFFFF);
    EXPECT_EQ(g->rowHeight(1), g->rowHeight(0) + 30);
    EXPECT_EQ(g->cell(controls::FlexGrid::CellBackColor, 2, 5).toLongLong(), 0xFFFBF0);
    EXPECT_EQ(w->lblCurLended->text(), "借阅册数(当前/最大)：2/15");
    // New history lines go in at row 1 and push the older ones down.
    EXPECT_TRUE(w->vsHist->text(1, 1).startsWith("【借】10000004"));
    EXPECT_TRUE(w->vsHist->text(2, 1).startsWith("【借】10000001"));
}

// A copy of a location whose alert names a sound file that is gone (or a machine without a player):
// the lend shows the location notice and sounds nothing, no beep instead.
TEST_F(LendWindowTest, locationAlertWithoutItsSoundFileIsSilent)
{
    putReaderOnScreen("S000032");
    const QString location = scalar("select location from item where bar_code = '10000001'");
    int row = -1;
    // Records in a QueryResult start at row 2, so the last one is at recordCount() + 1. The row <
    // 0 test keeps the first match.
    for (int i = 2; i < basCodeFunc::gvarOperLoca.recordCount() + 2; ++i)
        if (basCodeFunc::gvarOperLoca.text(i, 0) == location && row < 0)
            row = i;
    ASSERT_GE(row, 2) << "the copy's location is one of the desk's";
    // Only the cached location table is changed, not the database; column 8 holds the name of the
    // alert's sound file.
    basCodeFunc::gvarOperLoca.set(row, 8, QStringLiteral("gone.wav"));
    // Starting without a notice window makes exists() below prove that this lend opened it.
    frmPush::unload();
    platform::resetSoundLog();
    ASSERT_EQ(scan("10000001"), 0) << testsupport::boxTexts().join('|').toStdString();
    ASSERT_EQ(platform::playedSounds().size(), 1);
    // The sound log keeps the path that was asked for even though there is no such file, so one
    // entry here does not mean that anything was heard.
    EXPECT_TRUE(platform::playedSounds().first().endsWith(QStringLiteral("sound/gone.wav")));
    EXPECT_EQ(platform::beepCount(), 0);
    ASSERT_TRUE(frmPush::exists());
    EXPECT_EQ(frmPush::instance()->windowTitle(), QStringLiteral("馆藏地提示"));
    frmPush::unload();
}

// Clicking a loan flagged as a PDA loan sets m_blnPdaLend, which belongs to that loan. The next
// lend puts another copy into vsBook, so the flag has to fall; otherwise a double-click there
// could return the copy just lent.
TEST_F(LendWindowTest, lendAfterAPdaLoanWasClickedTakesThePdaReturnAway)
{
    putReaderOnScreen("S000032");
    setSysPara("4", "1");
    ASSERT_EQ(scan("10000001"), 0) << testsupport::boxTexts().join('|').toStdString();
    // The flag is written straight to the stored loan, and the click on its row then picks it up.
    exec("update lend_lst set pda_flag = '1' where prop_no = 'P0000001'");
    w->vsLend->setRow(1);
    w->vsLend_Click();
    ASSERT_TRUE(w->m_blnPdaLend);

    ASSERT_EQ(scan("10000004"), 0) << testsupport::boxTexts().join('|').toStdString();
    ASSERT_EQ(w->vsBook->text(1, 2), "10000004");
    QStringList returned;
    // Stands in for the return and only notes the bar code it would have taken, so an unwanted
    // call shows up in the list.
    upcalls::Get().returning.RetBook = [&](frmCircMain *f) {
        returned << f->txtRetBookBarCode->text();
        return 0;
    };
    w->m_intStatus = 0;
    w->vsBook->setRow(1);
    w->vsBook->setCol(2);
    w->vsBook_DblClick();
    // The hook refers to the local list, so it is removed before the test ends.
    upcalls::Get().returning.RetBook = nullptr;
    EXPECT_TRUE(returned.isEmpty()) << returned.join('|').toStdString();
    EXPECT_FALSE(w->m_blnPdaLend);
    EXPECT_EQ(loansOf("P0000004"), 1);
}

TEST_F(LendWindowTest, refusedLendLeavesTheDeskAsItWas)
{
    putReaderOnScreen("S000032");
    // Compared with the count from before the scan, because the history grid need not be empty at
    // the start.
    const int histRows = w->vsHist->rows();
    EXPECT_EQ(scan("10000002"), -1);
    EXPECT_EQ(testsupport::boxTexts(), QStringList{shown("ELT113")});
    EXPECT_EQ(w->vsLend->rows(), 1);
    EXPECT_EQ(w->m_intLendSeq, 0);
    EXPECT_EQ(w->vsHist->rows(), histRows);
}

// Giving up in the attachment dialog returns -1 like a refusal but shows no box; the marker
// ExitLend in m_strAttachment tells the two apart. Nothing is stored, so the same copy can be lent
// straight afterwards.
TEST_F(LendWindowTest, attachmentGivenUpLeavesExitLendOnTheDesk)
{
    putReaderOnScreen("S000032");
    answerAttachment("cmdExitLend");
    EXPECT_EQ(scan("10000020"), -1);
    EXPECT_EQ(w->m_strAttachment, "ExitLend");
    EXPECT_TRUE(testsupport::boxTexts().isEmpty());
    answerAttachment("cmdOK", "光盘", true);
    EXPECT_EQ(scan("10000020"), 0);
    EXPECT_EQ(w->m_strAttachment, "光盘");
    EXPECT_EQ(w->vsLend->text(1, 11), "光盘");
}

TEST_F(LendWindowTest, loanValueLabelCountsOnlyStoredLoans)
{
    putReaderOnScreen("D0024");
    // putReaderOnScreen hides this label, and the loan value is tested here with the label
    // showing, so it is switched on again.
    w->lblCurMoney->setVisible(true);
    w->m_dblCurMoney = Money::fromFen(12000);
    w->m_dblMaxMoney = Money::fromFen(15000);
    ASSERT_EQ(scan("10000001"), 0) << testsupport::boxTexts().join('|').toStdString();
    // 120.00 on loan plus the copy's 25.33 makes 145.33, still under the ceiling of 150.00.
    EXPECT_DOUBLE_EQ(w->m_dblCurMoney.toDouble(), 145.33);
    EXPECT_EQ(w->lblCurMoney->text(), "借阅总价(当前/最大)：145.33/150");

    // One cent over the ceiling is refused and leaves the total alone.
    w->m_dblCurMoney = Money::fromFen(12468);
    // 124.68 + 25.33 = 150.01, so this copy is refused; 124.67 would have reached exactly 150.00,
    // which is allowed.
    EXPECT_EQ(scan("10000023"), -1);
    EXPECT_EQ(testsupport::lastBoxText(), shown("ELT182150"));
    EXPECT_DOUBLE_EQ(w->m_dblCurMoney.toDouble(), 124.68);
}

TEST_F(LendWindowTest, slipPrintedThroughPrintingWhenTheDeskPrintsSlips)
{
    putReaderOnScreen("S000032");
    basLibCommon::PrtTable printed;
    QString report;
    // Takes the place of the slip window and keeps a copy of the table and the report name for the
    // checks.
    printing::Seams().ShowSlip = [&](const basLibCommon::PrtTable &table, const QString &name) {
        printed = table;
        report = name;
    };
    ASSERT_EQ(scan("10000001"), 0);
    // A table that was never filled has a row bound of -1; a slip for one loan has its data in row
    // 1 and a bound of 1.
    EXPECT_EQ(printed.rowBound(), -1) << "PrtLend is off";
    basZE1Main::gintPrtLend = 1;
    setSysPara("4", "1");
    ASSERT_EQ(scan("10000004"), 0);
    EXPECT_EQ(report, "读者借阅单");
    ASSERT_EQ(printed.rowBound(), 1);
    EXPECT_EQ(printed.text(1, printing::LendCol::Barcode), "10000004");
    EXPECT_EQ(printed.text(1, printing::LendCol::Kind), "Lend");
}

TEST_F(LendWindowTest, collectedFetchedCopyTurnsItsHandOverLoanIntoTheReadersLoan)
{
    // The demo's hand-over loan of 10000022, written when the copy arrived for D0017 yesterday at
    // 11:00, as the reader loading lists it.
    EXPECT_EQ(scalar("select cert_id || ' ' || lend_date from lend_lst where prop_no = 'P0000022'"),
              "D0017 " + day(-1) + "11:00:00");
    putReaderOnScreen("D0017");
    // The grid row is added by hand because putReaderOnScreen leaves the grid empty. The lend has
    // to recognise the copy by its bar code in column 1 and rewrite this row.
    w->vsLend->setRows(2);
    w->vsLend->setText(1, 1, "10000022");
    w->vsLend->setText(1, 4, day(-1) + " 11:00:00");

    ASSERT_EQ(scan("10000022"), 0) << testsupport::boxTexts().join('|').toStdString();
    const QString lendTime = day(0) + "12:00:00";
    // the hand-over loan is now his loan from this lend, signed anew; the fetched copy is collected
    EXPECT_EQ(scalar("select concat_ws('|', lend_date, norm_ret_date, rule_no_f, resp_wkr) from lend_lst "
                     "where prop_no = 'P0000022' and cert_id = 'D0017'"),
              lendTime + "|" + day(30) + "|0000000001|0001");
    // The signature covers the lend time, so the one made for yesterday's hand-over would no
    // longer match the new lend_date.
    EXPECT_EQ(basLTMore::VerifyLendSignature("P0000022", lendTime,
                                             scalar("select lend_flag from lend_lst where prop_no = 'P0000022'")),
              0);
    EXPECT_EQ(scalar("select book_lend_flag from item where prop_no = 'P0000022'"), "1");
    EXPECT_EQ(scalar("select relegate_end_flag || ' ' || relegate_lend_date from relegate_arri_lst "
                     "where prop_no = 'P0000022' and cert_id = 'D0017'"),
              "3 " + day(0));
    EXPECT_EQ(scalar("select data3 from log_detl where log_type = '41001' and prop_no = 'P0000022'"), "委托借出 ");
    EXPECT_EQ(w->vsLend->rows(), 2) << "no row is added for the collected copy";
    // A row rewritten in place gets the time as it is stored, without the blank an added row has,
    // and stands 60 above the heading's height instead of 150.
    EXPECT_EQ(w->vsLend->text(1, 4), lendTime);
    EXPECT_EQ(w->vsLend->text(1, 5), day(30));
    EXPECT_EQ(w->vsLend->text(0, 0), "1");
    EXPECT_EQ(w->vsLend->rowHeight(1), w->vsLend->rowHeight(0) + 60);
}

// D0017 was on screen before his copy was handed over: his loan grid does not hold the hand-over loan,
// and the collected copy is added to it and to his count like any loan.
TEST_F(LendWindowTest, collectedFetchedCopyMissingFromTheGridIsAddedToIt)
{
    putReaderOnScreen("D0017");
    // The row holds some other copy, so the search for 10000022 finds nothing and the loan is
    // appended as row 2.
    w->vsLend->setRows(2);
    w->vsLend->setText(1, 1, "10000004");
    ASSERT_EQ(scan("10000022"), 0) << testsupport::boxTexts().join('|').toStdString();
    ASSERT_EQ(w->vsLend->rows(), 3);
    EXPECT_EQ(w->vsLend->text(2, 1), "10000022");
    EXPECT_EQ(w->vsLend->text(2, 4), day(0) + " 12:00:00");
    EXPECT_EQ(w->vsLend->text(2, 5), day(30));
    // The corner shows 1 although two loans are listed: it numbers the lends made since the reader
    // came on screen, while the label below counts both loans.
    EXPECT_EQ(w->vsLend->text(0, 0), "1");
    EXPECT_EQ(w->lblCurLended->text(),
              "借阅册数(当前/最大)：2/" + w->m_varCert.text(2, readerid::ColMaxLendQty));
}

// A universal-card loan that the card server does not take ends before its box: while the box waits for
// its OK, another desk gets the reader and the copy at once. Kept for a later upload, the loan is
// committed first.
TEST_F(LendWindowTest, loanTheCardServerDoesNotTakeEndsBeforeItsBox)
{
    putReaderOnScreen("S000032");
    setSysPara("4", "1");
    basZE1Main::gstrGeneralLibCode = "LIB01";
    basZE1Main::gintGeneralRedr = -1;
    // Keeps the timeout case short; the usual 30000 ms is put back at the end.
    basLTFunc::InetControl::setDefaultRequestTimeout(400);
    struct Case {
        const char *name, *mode;
        bool keep;
        const char *barcode;
        // Left empty where the wording is not checked; the probe still requires exactly one box
        // for that case.
        QString box;  // the start of the one box shown
        int loans;
    } cases[] = {
        {"refused", "refuse", false, "10000001", basLibCommon::MsgBoxText("ELT177中心拒绝"), 0},
        {"answering nothing", "status", false, "10000001", basLibCommon::MsgBoxText("ELT177网络故障"), 0},
        {"timing out", "timeout", false, "10000001", QString(), 0},
        {"refused, kept for later", "refuse", true, "10000004", basLibCommon::MsgBoxText("ELT177中心拒绝"), 1},
    };
    // The first three cases can share copy 10000001 because none of them leaves a loan behind. The
    // fourth stores one, and takes another copy.
    for (const Case &c : cases) {
        testsupport::UnicardServer server(QString::fromLatin1(c.mode));
        ASSERT_TRUE(server.running());
        basZE1Main::gstrGeneralUrl = server.baseUrl();
        basZE1Main::gblnKeepUpError = c.keep;
        // Drops the boxes of the case before, so that value(0) below is this case's box.
        platform::seam::clear();
        const QString propNo = scalar(QStringLiteral("select prop_no from item where bar_code = '%1'").arg(c.barcode));
        // While the box is up, the probe tries to lock the reader and the copy from a second
        // connection. With nowait a lock still held is refused at once instead of waiting, so an
        // empty refusal means the lend had already let go of both rows. The this-> is needed
        // because the variable's own name hides the fixture's otherDesk() inside its initialiser.
        testsupport::NowaitProbe otherDesk(
            this->otherDesk(),
            {"select 1 from reader where cert_id = 'S000032' for update nowait",
             "select 1 from item where prop_no = " + basLibCommon::SqlStr(propNo) + " for update nowait"});

        // The result is not compared here; the number of stored loans tells the kept case (1) from
        // the others (0).
        scan(QString::fromLatin1(c.barcode));
        ASSERT_EQ(otherDesk.boxes.size(), 1) << c.name << ": " << otherDesk.boxes.join('|').toStdString();
        EXPECT_EQ(otherDesk.refusals.value(0), "") << c.name;
        if (!c.box.isEmpty())
            EXPECT_EQ(testsupport::boxTexts().value(0), c.box) << c.name;
        EXPECT_EQ(loansOf(propNo), c.loans) << c.name;
        // Whether the loan was dropped or kept, no transaction may stay open for the desk's next
        // work.
        EXPECT_FALSE(basLibCommon::gblnInTrans) << c.name;
    }
    // These settings are shared by the whole process; left as they are, later lends would still go
    // to a card server that has stopped.
    basLTFunc::InetControl::setDefaultRequestTimeout(30000);
    basZE1Main::gstrGeneralUrl.clear();
    basZE1Main::gintGeneralRedr = 0;
    basZE1Main::gblnKeepUpError = false;
}
