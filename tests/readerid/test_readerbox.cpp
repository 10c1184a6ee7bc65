// The hand-typing guard and the reader box of the desk window.
#include "dbfixture.h"
#include "modalscript.h"
#include "platformqueue.h"
#include "readerid_peers.h"
#include "resetseams.h"

#include "controls/flexgrid.h"
#include "desk/frmCircMain.h"
#include "readerid/readerbox.h"
#include "readerid/seams.h"
#include "dialogs/frmSelRedr.h"
#include "platform/sound.h"
#include "runtime/raisederror.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

// The threshold itself still passes: with a threshold of 4, a count of 4 is accepted and set to 0,
// while 5 is refused and stays 5. With the guard off even 100 ticks pass, and the count is set to
// 0 as well.
TEST(HandTypingGuard, AcceptsUpToTheThresholdAndRefusesBeyond)
{
    struct Case {
        const char *name;
        bool on;
        long ticks;
        int threshold;
        bool refused;
    } cases[] = {
        {"guard off never refuses", false, 100, 4, false},
        {"scanner: within the threshold", true, 3, 4, false},
        {"exactly the threshold is accepted", true, 4, 4, false},
        {"one tick more is typed", true, 5, 4, true},
        {"slow typing under 120 ms", true, 13, 12, true},
    };
    for (const Case &c : cases) {
        long ticks = c.ticks;
        // The guard works on the caller's variable and keeps no copy, which is why the test can
        // read the outcome from ticks afterwards.
        readerid::HandTypingGuard guard(ticks);
        EXPECT_EQ(guard.Refuses(c.on, c.threshold), c.refused) << c.name;
        // An accepted code starts the count again; a refused one leaves it to the emptied box.
        EXPECT_EQ(ticks, c.refused ? c.ticks : 0) << c.name;
    }
}

// Change takes whether the guard is on and whether the box holds text, and returns whether the
// timer is to run. While both are true the count goes on from where it was, 7 and then 8 after a
// tick. If either is false the count drops to 0, so a new code never inherits ticks from the one
// before.
TEST(HandTypingGuard, TimerRunsOnlyWhileTheGuardIsOnAndTheBoxHoldsText)
{
    long ticks = 7;
    readerid::HandTypingGuard guard(ticks);
    EXPECT_TRUE(guard.Change(true, true));
    EXPECT_EQ(ticks, 7);
    guard.Tick();
    EXPECT_EQ(guard.ticks(), 8);
    EXPECT_FALSE(guard.Change(true, false));
    EXPECT_EQ(ticks, 0);
    ticks = 3;
    EXPECT_FALSE(guard.Change(false, true));
    EXPECT_EQ(ticks, 0);
}

// Runs the real desk window against the database with the loading of a reader replaced by a stub.
// A case picks a mode, sends a code and Enter to the reader box, then compares what reached the
// stub (loaded), which message boxes came up and what the boxes hold. Setting loadResult before a
// scan makes the stub report a failure.
class ReaderBoxTest : public testsupport::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or fatal failure in the base returns from the base's SetUp alone, so it has to be
        // asked for here before the window is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        platform::seam::clear();
        basLibCommon::gstrWkrNo = QStringLiteral("0001");
        // The result is laid out with the field name in row 0 and the values from row 2 on. Four
        // values therefore go to rows 2 to 5 and give the codes 4001 to 4004.
        QueryResult rights(4, 1);
        rights.set(0, 0, QStringLiteral("modu_code"));
        for (int i = 0; i < 4; ++i)
            rights.set(i + 2, 0, QStringLiteral("400%1").arg(i + 1));
        basLibCommon::gvarUserAuth = rights;
        // Drops a window left by an earlier case. The new one is made after the rights are in
        // place, so that it starts with them.
        frmCircMain::unload();
        w = frmCircMain::instance();
        w->AttachReaderBox();
        // The guard is off unless a case sets this to -1; otherwise the count of ticks could
        // refuse codes in cases that test something else.
        w->m_intNoHandInput = 0;
        basZE1Main::gintReadBarTicks = 4;
        basZE1Main::gintRedrTime = 0;
        // Must come before the stub is set, since a reset afterwards would take the stub away
        // again.
        testsupport::ResetSeams();
        // Notes the box's text at the moment of loading, so loaded shows the code after the key
        // lookup and not the one scanned.
        readerid::Seams().LoadReader = [this](frmCircMain *f) {
            loaded << f->txtRedrBarCode->text();
            return loadResult;
        };
        w->resize(1024, 768);
        w->show();
        QApplication::setActiveWindow(w);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The stubs hold this fixture or a case's locals, so they go first, before the window that
        // could still call them is unloaded.
        testsupport::ResetSeams();
        frmCircMain::unload();
        DbTest::TearDown();
    }
    // Enables and shows the box after the switch of mode, because a disabled Qt widget does not
    // handle keys and a scan would then be lost without a trace.
    void mode(int m)
    {
        w->pSetCircMode(m);
        w->txtRedrBarCode->setEnabled(true);
        w->txtRedrBarCode->show();
    }
    // A scan: the code set at once and Enter.
    void scan(const QString &code)
    {
        w->txtRedrBarCode->setText(code);
        QTest::keyClick(w->txtRedrBarCode, Qt::Key_Return);
    }

    readeridtest::IdentSettings settings;
    frmCircMain *w = nullptr;
    QStringList loaded;
    int loadResult = 0;
};

TEST_F(ReaderBoxTest, TypedCodeIsRefusedAndAScannedOneLoads)
{
    mode(0);
    w->m_intNoHandInput = -1;
    w->txtRedrBarCode->setText(QStringLiteral("R0000001"));
    EXPECT_TRUE(w->tmrDz->isActive());
    // Written by hand in place of real elapsed time: 5 is one above the threshold of 4 set in
    // SetUp, and the 4 used further down is just within it.
    w->m_lngRedrTicks = 5;
    QTest::keyClick(w->txtRedrBarCode, Qt::Key_Return);
    EXPECT_EQ(testsupport::boxTexts(), QStringList{QStringLiteral("不允许手工输入条码")});
    EXPECT_TRUE(w->txtRedrBarCode->text().isEmpty());
    EXPECT_FALSE(w->tmrDz->isActive());
    // The guard leaves the count of a refused code alone; it is the emptying of the box that stops
    // the timer and brings the count to 0.
    EXPECT_EQ(w->m_lngRedrTicks, 0);
    EXPECT_TRUE(loaded.isEmpty());

    w->txtRedrBarCode->setText(QStringLiteral("R0000001"));
    w->m_lngRedrTicks = 4;
    QTest::keyClick(w->txtRedrBarCode, Qt::Key_Return);
    EXPECT_EQ(loaded, QStringList{QStringLiteral("R0000001")});
    // The reader's measure goes on until the box is emptied.
    EXPECT_TRUE(w->tmrDz->isActive());
}

// With the guard off, moving the focus leaves the clipboard alone and text starts no timer. With
// it on, a box that gets the focus empties the clipboard, so a copied code is no longer there to
// be pasted.
TEST_F(ReaderBoxTest, GuardOffRunsNoTimerAndFocusKeepsTheClipboard)
{
    mode(0);
    QGuiApplication::clipboard()->setText(QStringLiteral("R0000009"));
    w->txtLendBookBarCode->setFocus();
    w->txtRedrBarCode->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("R0000009"));
    w->txtRedrBarCode->setText(QStringLiteral("R0000001"));
    EXPECT_FALSE(w->tmrDz->isActive());

    w->m_intNoHandInput = -1;
    // Qt gives the focus to a widget that is enabled and visible, so both are needed before
    // setFocus.
    w->txtLendBookBarCode->setEnabled(true);
    w->txtLendBookBarCode->show();
    w->txtLendBookBarCode->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
    EXPECT_EQ(w->m_objCurBox, w->txtLendBookBarCode);
}

TEST_F(ReaderBoxTest, LendModeLoadsTheCardThatTheKeysFound)
{
    mode(0);
    // The outer blanks go, the lead c marks a certificate number, and D0005 leads to its card
    // R9000005. The second code has no lead and is merely upper-cased.
    scan(QStringLiteral("  c d0005 "));
    scan(QStringLiteral("r0000002"));
    EXPECT_EQ(loaded, (QStringList{QStringLiteral("R9000005"), QStringLiteral("R0000002")}));
    EXPECT_TRUE(w->txtLendBookBarCode->isEnabled());
    EXPECT_FALSE(w->picInput->isEnabled());
    EXPECT_EQ(w->txtRedrBarCode->text(), QStringLiteral("R0000002"));

    // A result other than 0 undoes what the success before it had opened: the reader box is
    // emptied and the lending box disabled again, so no copy can be lent to the reader who failed
    // to load.
    loadResult = -1;
    scan(QStringLiteral("R0000008"));
    EXPECT_TRUE(w->txtRedrBarCode->text().isEmpty());
    EXPECT_FALSE(w->txtLendBookBarCode->isEnabled());
}

// The command barcode is matched without regard to letter case and taken before any reader is
// loaded: cmdret equals CMDRET and changes the mode to 1.
TEST_F(ReaderBoxTest, SecondCommandBarcodeSwitchesToReturnAndLoadsNobody)
{
    mode(0);
    w->m_strCmdBar2 = QStringLiteral("CMDRET");
    scan(QStringLiteral("cmdret"));
    EXPECT_EQ(w->m_intStatus, 1);
    EXPECT_TRUE(loaded.isEmpty());
}

TEST_F(ReaderBoxTest, RenewModeRefusesAReaderWithoutLoans)
{
    mode(2);
    // One row is the grid without loans. The check comes after the loading, so the stub is still
    // called once, and then the box is emptied and stays ready for the next reader.
    w->vsLend->setRows(1);
    scan(QStringLiteral("R0000004"));
    EXPECT_EQ(loaded, QStringList{QStringLiteral("R0000004")});
    EXPECT_EQ(testsupport::boxTexts(), QStringList{QStringLiteral("读者没有借阅记录")});
    EXPECT_TRUE(w->txtRedrBarCode->isEnabled());
    EXPECT_TRUE(w->txtRedrBarCode->text().isEmpty());
    EXPECT_FALSE(w->txtLendBookBarCode->isEnabled());
}

// Modes 1 and 4 still turn a key into its card, C D0001 into R0000001, but stop before the
// loading.
TEST_F(ReaderBoxTest, ReturnAndSingleBoxModesLoadNobody)
{
    for (int m : {1, 4}) {
        mode(m);
        scan(QStringLiteral("C D0001"));
        EXPECT_EQ(w->txtRedrBarCode->text(), QStringLiteral("R0000001")) << m;
    }
    EXPECT_TRUE(loaded.isEmpty());
}

TEST_F(ReaderBoxTest, CancelledChoiceEmptiesTheBox)
{
    exec(QStringLiteral("UPDATE reader SET name = 'TWIN' WHERE cert_id IN ('D0001', 'D0002')"));
    mode(0);
    // Queued before the scan, because the choice dialog is modal and the scan does not return
    // until it is answered.
    platform::seam::queueDialog([](QDialog *d) { static_cast<frmSelRedr *>(d)->cmdCancel_Click(); });
    scan(QStringLiteral("N TWIN"));
    EXPECT_TRUE(w->txtRedrBarCode->text().isEmpty());
    EXPECT_TRUE(loaded.isEmpty());
    EXPECT_EQ(platform::seam::shownDialogs(), QStringList{QStringLiteral("frmSelRedr")});
}

TEST_F(ReaderBoxTest, UnexpectedErrorIsShownAndTheBoxKeepsItsText)
{
    mode(0);
    basLTFunc::gintBarReadRuleUsed = 1;
    // Called because the rule switch above is 1. It raises before the lookup ends, so nothing is
    // loaded, and the text stays in the box, unlike after a refused or cancelled code.
    readerid::Seams().ApplyBarReadRule = [](const QString &) -> QString {
        basLibCommon::RaiseError(5, QStringLiteral("zovi"), QStringLiteral("Invalid procedure call or argument"));
    };
    scan(QStringLiteral("R0000001"));
    ASSERT_FALSE(platform::seam::shownBoxes().isEmpty());
    EXPECT_EQ(platform::seam::shownBoxes().front().text, QStringLiteral("Invalid procedure call or argument"));
    EXPECT_EQ(w->txtRedrBarCode->text(), QStringLiteral("R0000001"));
    EXPECT_TRUE(loaded.isEmpty());
}

// A card scanned while the loading of the one before waits (in a box or for a server), and across the
// loading's end: refused whole with one beep, nothing loaded or left in the box; afterwards the box
// takes scans again.
TEST_F(ReaderBoxTest, ScanArrivingDuringALoadingIsRefusedWithABeep)
{
    mode(0);
    // Limits the nested scan to the first loading; the R0000003 at the end goes through the same
    // stub and must load undisturbed.
    bool nested = false;
    testsupport::PacedKeys scanner(10);
    readerid::Seams().LoadReader = [&](frmCircMain *f) {
        loaded << f->txtRedrBarCode->text();
        if (!nested) {
            nested = true;
            // Empties the box so that any text found in it later can come only from the
            // interrupting scan.
            f->txtRedrBarCode->clear();
            scanner.type(testsupport::queuedTarget(f->txtRedrBarCode), QStringLiteral("R000"));
            // Delivers the queued keys while the loading is still on the call stack, which is the
            // state under test.
            QApplication::processEvents();
            QApplication::processEvents();
        }
        return 0;
    };
    w->show();
    QApplication::setActiveWindow(w);
    w->txtRedrBarCode->setFocus();
    QApplication::processEvents();
    // Starts the count of beeps at 0, so the 1 expected below belongs to this scan alone.
    platform::resetSoundLog();
    scan(QStringLiteral("R0000001"));
    // the next card scanned across the end of the loading: refused whole, its tail not looked up
    scanner.type(testsupport::queuedTarget(w->txtRedrBarCode), QStringLiteral("0002\r"));
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(loaded, QStringList{QStringLiteral("R0000001")});
    // R000 arrived during the loading and 0002 with Enter after it. Both halves belong to one
    // card, so one beep stands for the two, and 0002 is not looked up by itself.
    EXPECT_EQ(platform::beepCount(), 1);
    EXPECT_TRUE(w->txtRedrBarCode->text().isEmpty());

    // Shows that the refusal ends with the refused code: the next whole scan loads as usual.
    mode(0);
    scan(QStringLiteral("R0000003"));
    EXPECT_EQ(loaded, (QStringList{QStringLiteral("R0000001"), QStringLiteral("R0000003")}));
}
