// The desk modes: what each mode shows, enables, marks and focuses, the right checks and resets of the
// mode procedures, the focus rules and the timers that change the mode.
#include "deskwindowfixture.h"

#include "controls/flexgrid.h"
#include "dialogs/frmPush.h"
#include "dialogs/libWaitMsg.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

using namespace basZE1Main;

namespace {
// Names the listed controls that are not hidden, always in the order of the list below, so the
// expected lists in the tests must follow that order too. isHidden() looks at the control's own
// hide flag, so the result does not depend on whether a parent is on screen.
QStringList shown(frmCircMain *w)
{
    const QList<QWidget *> all{w->txtRedrBarCode, w->txtLendBookBarCode, w->txtRetBookBarCode, w->txtSimBarCode,
                               w->txtPregBookCallNo, w->lblCallNo, w->lblLoca, w->cboPregLoca, w->cmdPregCancel,
                               w->cmdSeekBook, w->lblRedr, w->lblBook, w->imgRedrInput, w->imgBookInput, w->imgLend,
                               w->imgRet, w->imgRenew, w->imgPreg, w->lblSimLend, w->lblSimRet, w->fraCloseRet,
                               w->vsLend, w->vsRet, w->vsPreg, w->vsVolt, w->vsHist};
    QStringList out;
    for (QWidget *c : all)
        if (!c->isHidden())
            out << c->objectName();
    return out;
}

// Counts a box only when it is both shown and enabled. A box that a mode hides but leaves enabled
// does not appear, so the tests make no demand on it.
QStringList enabledBoxes(frmCircMain *w)
{
    QStringList out;
    for (QWidget *c : std::initializer_list<QWidget *>{w->txtRedrBarCode, w->txtLendBookBarCode, w->txtRetBookBarCode,
                                                       w->txtSimBarCode, w->txtPregBookCallNo, w->cmdPregCancel,
                                                       w->cmdSeekBook})
        if (!c->isHidden() && c->isEnabled())
            out << c->objectName();
    return out;
}

// Returns the checked keys in the order they are passed in. Each key must exist on the bar,
// because the item is used without a null check.
QStringList marks(controls::CommandBar *bar, std::initializer_list<const char *> keys)
{
    QStringList out;
    for (const char *k : keys)
        if (bar->item(QLatin1String(k))->checked())
            out << QLatin1String(k);
    return out;
}

// The input box holding the focus; the one-cell grid holds it in its inner view.
QString focused()
{
    // Climbs from the focused widget through its parents to the first one whose name starts with
    // "txt". The result is empty when nothing has the focus or when no such parent is found, for
    // example with the focus on the command bar.
    for (QWidget *f = QApplication::focusWidget(); f; f = f->parentWidget())
        if (f->objectName().startsWith(QLatin1String("txt")))
            return f->objectName();
    return QString();
}
}

// Gives each test a window that is already on screen, since the focus checks need a visible
// window. The two helpers read the same five modes in the same order from the menu and from the
// toolbar, so a test can check that both mark the same mode.
class DeskModes : public DeskWindowTest
{
protected:
    void SetUp() override
    {
        DeskWindowTest::SetUp();
        // A skip or fatal failure in the base SetUp ends only that function, not this one. Without
        // this check the window would be shown after a setup that did not finish.
        if (IsSkipped() || HasFatalFailure())
            return;
        showWindow();
    }
    QStringList menuMarks() { return marks(w->cmdBar, {"mnuLend", "mnuRet", "mnuRenew", "mnuPreg", "mnuSimLend"}); }
    QStringList buttonMarks() { return marks(w->tbToolBar, {"Lend", "Ret", "Renew", "Preg", "SimLend"}); }
};

TEST_F(DeskModes, EachModeShowsEnablesMarksAndFocusesItsOwnControls)
{
    // One row per screen. reNew and showBook are inputs, written to gintReNew and gintShowBook
    // before the mode is entered; the other fields after enter are the expected result. An empty
    // focus means that no input box may hold the focus.
    struct Case {
        const char *name;
        std::function<void(frmCircMain *)> enter;
        int reNew;
        int showBook;
        int status;
        QStringList shown;
        QStringList enabled;
        QString focus;
        QStringList menu, buttons;
        bool printList;
        controls::VbColor readerBox;
    };
    const QStringList lendScreen{"txtRedrBarCode", "txtLendBookBarCode", "lblRedr", "lblBook", "imgRedrInput",
                                 "imgLend", "vsLend", "vsHist"};
    // Return and renew appear twice because a global changes their screen. In return mode
    // gintShowBook 1 shows vsLend and 0 shows vsRet; in renew mode gintReNew 1 enables the item
    // box and 0 the reader box. The reader box is expected white (0xFFFFFF) in the rows where it
    // can be typed in and grey (0xC0C0C0) in the others.
    const Case cases[] = {
        {"lend", &frmCircMain::pSetLendMode, 1, 1, 0, lendScreen, {"txtRedrBarCode"}, "txtRedrBarCode",
         {"mnuLend"}, {"Lend"}, true, 0xFFFFFF},
        {"return with the reader's loans", &frmCircMain::pSetRetMode, 1, 1, 1,
         {"txtRetBookBarCode", "imgBookInput", "imgRet", "vsLend", "vsHist"}, {"txtRetBookBarCode"},
         "txtRetBookBarCode", {"mnuRet"}, {"Ret"}, true, 0xC0C0C0},
        {"return with the items returned here", &frmCircMain::pSetRetMode, 1, 0, 1,
         {"txtRetBookBarCode", "imgBookInput", "imgRet", "vsRet", "vsHist"}, {"txtRetBookBarCode"},
         "txtRetBookBarCode", {"mnuRet"}, {"Ret"}, true, 0xC0C0C0},
        {"renew by item barcode", &frmCircMain::pSetRenewMode, 1, 1, 2,
         {"txtRedrBarCode", "txtLendBookBarCode", "lblRedr", "lblBook", "imgBookInput", "imgRenew", "vsLend", "vsHist"},
         {"txtLendBookBarCode"}, "txtLendBookBarCode", {"mnuRenew"}, {"Renew"}, true, 0xC0C0C0},
        {"renew for the reader", &frmCircMain::pSetRenewMode, 0, 1, 2,
         {"txtRedrBarCode", "txtLendBookBarCode", "lblRedr", "lblBook", "imgRedrInput", "imgRenew", "vsLend", "vsHist"},
         {"txtRedrBarCode"}, "txtRedrBarCode", {"mnuRenew"}, {"Renew"}, true, 0xFFFFFF},
        {"reservation", &frmCircMain::pSetPregMode, 1, 1, 3,
         {"txtRedrBarCode", "txtPregBookCallNo", "lblCallNo", "cmdPregCancel", "cmdSeekBook", "lblRedr",
          "imgRedrInput", "imgPreg", "vsPreg", "vsHist"},
         {"txtRedrBarCode"}, "txtRedrBarCode", {"mnuPreg"}, {"Preg"}, false, 0xFFFFFF},
        {"single box", &frmCircMain::pSetSimLendMode, 1, 1, 4,
         {"txtSimBarCode", "imgRedrInput", "lblSimLend", "vsLend", "vsHist"}, {"txtSimBarCode"}, "txtSimBarCode",
         {"mnuSimLend"}, {"SimLend"}, false, 0xC0C0C0},
        {"out of range after lend", [](frmCircMain *f) { f->pSetLendMode(); f->pSetCircMode(7); }, 1, 1, 0,
         {}, {}, QString(), {}, {}, false, 0xC0C0C0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gintReNew = c.reNew;
        gintShowBook = c.showBook;
        // Start from another screen, with a PDA loan in the book panel, and enter the mode twice: the
        // second entry must give the same screen.
        w->pSetSimLendMode();
        // These three values are leftovers that entering the mode must remove: the PDA flag, the
        // cell in the book panel and the reader barcode. If they were not set first, the checks at
        // the end of the loop would pass even if the mode cleared nothing.
        w->m_blnPdaLend = true;
        w->vsBook->setText(1, 2, QStringLiteral("B0001"));
        w->txtRedrBarCode->setText(QStringLiteral("R1"));
        c.enter(w);
        c.enter(w);
        // Lets pending events run first, so that the focus is read after it has settled.
        QApplication::processEvents();
        EXPECT_EQ(w->m_intStatus, c.status);
        EXPECT_EQ(shown(w), c.shown);
        EXPECT_EQ(enabledBoxes(w), c.enabled);
        if (!c.focus.isEmpty()) {
            EXPECT_EQ(focused(), c.focus);
        } else {
            // no box shown: the focus stays in none of them, hidden or not
            const QWidget *f = QApplication::focusWidget();
            EXPECT_TRUE(!f || f->isVisible()) << f->objectName().toStdString();
            EXPECT_EQ(focused(), QString());
        }
        EXPECT_EQ(menuMarks(), c.menu);
        EXPECT_EQ(buttonMarks(), c.buttons);
        EXPECT_EQ(w->cmdBar->item(QStringLiteral("mnuPrintLst"))->isVisible(), c.printList);
        EXPECT_EQ(controls::toVbColor(w->txtRedrBarCode->palette().color(QPalette::Base)), c.readerBox);
        EXPECT_FALSE(w->m_blnPdaLend);
        EXPECT_TRUE(w->vsBook->text(1, 2).isEmpty());
        // The text is checked only in modes that show the reader box. In the others, such as
        // return, the box is hidden and may still hold R1.
        if (w->txtRedrBarCode->isVisibleTo(w))
            EXPECT_TRUE(w->txtRedrBarCode->text().isEmpty());
    }
    // The last row enters lend and then calls pSetCircMode(7). The number is stored in m_intMode
    // although no such screen exists, while m_intStatus keeps the 0 that lend gave it.
    EXPECT_EQ(w->m_intMode, 7);
}

TEST_F(DeskModes, AModeWithoutItsRightIsRefusedAndTheScreenStays)
{
    // Pairs each mode procedure with the one right it needs. The test takes away just that right
    // and expects its code in the message.
    struct Case {
        std::function<void(frmCircMain *)> enter;
        const char *right;
    };
    const Case cases[] = {{&frmCircMain::pSetLendMode, "4001"}, {&frmCircMain::pSetRetMode, "4002"},
                          {&frmCircMain::pSetRenewMode, "4003"}, {&frmCircMain::pSetPregMode, "4004"},
                          {&frmCircMain::pSetSimLendMode, "4034"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.right);
        // All five rights are needed again here, because the previous round left one out. After
        // the 4002 round, for example, return mode could not be entered as the starting screen.
        setRights({"4001", "4002", "4003", "4004", "4034"});
        w->pSetRetMode();
        const QStringList before = shown(w);
        QStringList rights{"4001", "4002", "4003", "4004", "4034"};
        rights.removeAll(QLatin1String(c.right));
        QueryResult r(rights.size(), 1);
        // The four rights that remain go into column 0, rows 2 to 5.
        for (int i = 0; i < rights.size(); ++i)
            r.set(i + 2, 0, rights[i]);
        basLibCommon::gvarUserAuth = r;
        // Cleared after the starting screen is set up, so that the single box counted below can
        // only come from the refused entry.
        platform::seam::clear();
        c.enter(w);
        // Status 1 is the return mode entered above. In the 4002 round the refused mode is return
        // itself, so there the status is 1 either way and the message box is what shows the
        // refusal.
        EXPECT_EQ(w->m_intStatus, 1);
        EXPECT_EQ(shown(w), before);
        ASSERT_EQ(platform::seam::shownBoxes().size(), 1);
        EXPECT_TRUE(testsupport::lastBoxText().contains(QLatin1String(c.right)));
    }
}

TEST_F(DeskModes, ToolbarRefusalKeepsTheModeAndReturnsTheFocus)
{
    // With only 4001 held, Lend works and Renew, which needs 4003, is refused.
    setRights({"4001"});
    w->tbToolBar_ButtonClick(QStringLiteral("Lend"));
    w->txtRedrBarCode->setText(QStringLiteral("R1"));
    // A minute is far longer than the test runs, so the timer can only be inactive below because
    // the click stopped it. The refused click also empties the reader box and puts the focus back
    // in it.
    w->tmrLendDelay->start(60000);
    w->tbToolBar_ButtonClick(QStringLiteral("Renew"));
    EXPECT_EQ(w->m_intStatus, 0);
    EXPECT_FALSE(w->tmrLendDelay->isActive());
    EXPECT_EQ(focused(), QStringLiteral("txtRedrBarCode"));
    EXPECT_TRUE(w->txtRedrBarCode->text().isEmpty());
    // A key that belongs to no mode must leave the current mode as it is.
    w->tbToolBar_ButtonClick(QStringLiteral("Nothing"));
    EXPECT_EQ(w->m_intStatus, 0);
}

TEST_F(DeskModes, ResetsOfTheModeProcedures)
{
    // Credit points off: the credit counter stays hidden; reservation hides all three.
    setSysPara(QStringLiteral("50"), QStringLiteral("0"));
    // A count left from an earlier reader, so that the 0/0 expected below proves a reset and not
    // just an untouched start value.
    w->lblCurLended->setText(QStringLiteral("借阅册数(当前/最大)：3/10"));
    w->pSetLendMode();
    EXPECT_EQ(w->lblCurLended->text(), QStringLiteral("借阅册数(当前/最大)：0/0"));
    EXPECT_FALSE(w->lblCurLended->isHidden());
    EXPECT_TRUE(w->lblCurCredit->isHidden());
    EXPECT_TRUE(w->lblCurMoney->isHidden());
    w->pSetPregMode();
    EXPECT_TRUE(w->lblCurLended->isHidden());
    // The second argument switches the credit counter: with "0" it stayed hidden in lend mode,
    // with "1" renew mode shows it and sets it to 0.
    setSysPara(QStringLiteral("50"), QStringLiteral("1"));
    w->pSetRenewMode();
    EXPECT_FALSE(w->lblCurCredit->isHidden());
    EXPECT_EQ(w->lblCurCredit->text(), QStringLiteral("当前积分：0"));

    // The override switch is re-read by every mode but reservation; the override itself always goes.
    frmAdmAuth *adm = frmAdmAuth::instance();
    // The menu item stays checked through both calls. Reservation still leaves m_blnCheckAdmAuth
    // false, and only the next mode, the single box, takes the switch from the menu again.
    w->cmdBar->item(QStringLiteral("mnuUseAdm"))->setChecked(true);
    adm->m_blnAdmAuth = true;
    w->pSetPregMode();
    EXPECT_FALSE(adm->m_blnAdmAuth);
    EXPECT_FALSE(adm->m_blnCheckAdmAuth);
    w->pSetSimLendMode();
    EXPECT_TRUE(adm->m_blnCheckAdmAuth);

    // Lend forgets the reader on screen, the single box does not.
    gstrCurCertId = QStringLiteral("C1");
    w->m_strLastRetCertId = QStringLiteral("C0");
    w->pSetSimLendMode();
    EXPECT_EQ(gstrCurCertId, QStringLiteral("C1"));
    EXPECT_TRUE(w->m_blnSimNoReader);
    w->pSetLendMode();
    EXPECT_TRUE(gstrCurCertId.isEmpty());
    EXPECT_TRUE(w->m_strLastRetCertId.isEmpty());

    // The loan count of the visit goes in every mode but reservation.
    w->m_intLendSeq = 3;
    w->pSetPregMode();
    EXPECT_EQ(w->m_intLendSeq, 3);
    w->pSetRetMode();
    EXPECT_EQ(w->m_intLendSeq, 0);
}

TEST_F(DeskModes, ReturnModeDatesTheClosedLibraryReturnYesterday)
{
    // The date must come from the server time, not from the clock of the test machine. One day
    // before 2024-03-01 is 2024-02-29, which also covers the month change in a leap year; the 2020
    // date set below must be overwritten.
    setServerNow(QStringLiteral("2024-03-01 10:00:00"));
    w->cmdBar->item(QStringLiteral("mnuCloseRet"))->setChecked(true);
    w->dtpCloseRet->setDate(QDate(2020, 1, 1));
    w->pSetRetMode();
    EXPECT_EQ(w->dtpCloseRet->date(), QDate(2024, 2, 29));
    EXPECT_TRUE(w->m_blnCloseRet);
    EXPECT_FALSE(w->fraCloseRet->isHidden());
    w->cmdBar->item(QStringLiteral("mnuCloseRet"))->setChecked(false);
    w->pSetRetMode();
    EXPECT_TRUE(w->fraCloseRet->isHidden());
}

TEST_F(DeskModes, RenewModeRemembersTheBoxOfItsKind)
{
    // gintReNew is read when the mode is entered, so it has to be set before each call. Kind 1
    // remembers the item box and kind 0 the reader box.
    gintReNew = 1;
    w->pSetRenewMode();
    EXPECT_EQ(w->m_objLastBox.data(), w->txtLendBookBarCode);
    gintReNew = 0;
    w->pSetRenewMode();
    EXPECT_EQ(w->m_objLastBox.data(), w->txtRedrBarCode);
    // The renew banner switches the kind only in renew mode.
    w->imgRenew_DblClick();
    EXPECT_EQ(gintReNew, 1);
    EXPECT_EQ(focused(), QStringLiteral("txtLendBookBarCode"));
    w->pSetLendMode();
    w->imgRenew_DblClick();
    EXPECT_EQ(gintReNew, 1);
    EXPECT_EQ(w->m_intStatus, 0);
}

TEST_F(DeskModes, FocusReturnByMode)
{
    // readerBoxEnabled stands for the state of the reader: a disabled reader box means that a
    // reader is loaded. This is what sends the focus in lend mode to the reader box in the first
    // row and to the item box in the second.
    struct Case {
        const char *name;
        std::function<void(frmCircMain *)> enter;
        int reNew;
        bool readerBoxEnabled;
        const char *focus;
    };
    const Case cases[] = {
        {"lend, no reader yet", &frmCircMain::pSetLendMode, 1, true, "txtRedrBarCode"},
        {"lend, reader loaded", &frmCircMain::pSetLendMode, 1, false, "txtLendBookBarCode"},
        {"return", &frmCircMain::pSetRetMode, 1, false, "txtRetBookBarCode"},
        {"renew by item", &frmCircMain::pSetRenewMode, 1, false, "txtLendBookBarCode"},
        {"renew for the reader", &frmCircMain::pSetRenewMode, 0, true, "txtRedrBarCode"},
        {"reservation, reader loaded", &frmCircMain::pSetPregMode, 1, false, "txtPregBookCallNo"},
        {"single box", &frmCircMain::pSetSimLendMode, 1, false, "txtSimBarCode"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gintReNew = c.reNew;
        c.enter(w);
        w->txtRedrBarCode->setEnabled(c.readerBoxEnabled);
        // A reader loaded in reservation mode enables the search cell.
        w->txtPregBookCallNo->setEnabled(true);
        w->txtLendBookBarCode->setEnabled(true);
        // Moves the focus out of the input boxes, so that the timer procedure has to bring it
        // back. The procedure is called directly instead of waiting for the interval, and it must
        // stop its own timer.
        w->cmdBar->setFocus();
        w->tmrFocus->start();
        w->tmrFocus_Timer();
        EXPECT_EQ(focused(), QLatin1String(c.focus));
        EXPECT_FALSE(w->tmrFocus->isActive());
    }
}

TEST_F(DeskModes, LendDelayReturnsToAnEmptyScreenOfTheDesksKind)
{
    // The single box mode has to survive the delay: status 4 stays, the box is emptied and the
    // no-reader flag is set again. m_objCurBox points to the reader box even though this mode does
    // not show it.
    w->pSetSimLendMode();
    w->txtSimBarCode->setText(QStringLiteral("B1"));
    w->m_blnSimNoReader = false;
    w->tmrLendDelay->start(30000);
    w->tmrLendDelay_Timer();
    EXPECT_EQ(w->m_intStatus, 4);
    EXPECT_TRUE(w->m_blnSimNoReader);
    EXPECT_TRUE(w->txtSimBarCode->text().isEmpty());
    EXPECT_FALSE(w->tmrLendDelay->isActive());
    EXPECT_EQ(w->m_objCurBox.data(), w->txtRedrBarCode);

    w->pSetLendMode();
    gstrCurCertId = QStringLiteral("C1");
    // A disabled box cannot take the focus, so the focus check below also proves that the delay
    // enabled the reader box again for the next reader.
    w->txtRedrBarCode->setEnabled(false);
    w->tmrLendDelay->start(30000);
    w->tmrLendDelay_Timer();
    EXPECT_EQ(w->m_intStatus, 0);
    EXPECT_TRUE(gstrCurCertId.isEmpty());
    EXPECT_EQ(focused(), QStringLiteral("txtRedrBarCode"));
    EXPECT_FALSE(w->tmrLendDelay->isActive());
}

TEST_F(DeskModes, SilentRightCheck)
{
    // One call of HasRight per row: the worker number, the code asked for, the kind of check, the
    // value of gblnWkrCode2 and the expected answer.
    struct Case {
        const char *worker;
        const char *code;
        int kind;
        bool code2;
        bool held;
    };
    // For kind 0, ROOT passes with a code that is not in the list, but "root" does not, so the
    // case of the letters counts. Kind 4 passes without the right, kind 5 gives the value of
    // gblnWkrCode2, and kind 3 refuses even 4002, which is held.
    const Case cases[] = {
        {"ROOT", "9999", 0, false, true}, {"0001", "4002", 0, false, true}, {"0001", "9999", 0, false, false},
        {"root", "9999", 0, false, false}, {"0001", "9999", 4, false, true}, {"0001", "9999", 5, true, true},
        {"0001", "9999", 5, false, false}, {"0001", "4002", 3, false, false},
    };
    setRights({"4001", "4002"});
    for (const Case &c : cases) {
        basLibCommon::gstrWkrNo = QLatin1String(c.worker);
        basLibCommon::gblnWkrCode2 = c.code2;
        EXPECT_EQ(w->HasRight(QLatin1String(c.code), c.kind), c.held) << c.worker << " " << c.code << " " << c.kind;
    }
    // ROOT must pass even with an empty rights table. The last check covers all calls of this
    // test: HasRight only answers and never shows a message, not even when it refuses.
    basLibCommon::gvarUserAuth = QueryResult();
    basLibCommon::gstrWkrNo = QStringLiteral("ROOT");
    EXPECT_TRUE(w->HasRight(QStringLiteral("4001"), 0));
    EXPECT_TRUE(platform::seam::shownBoxes().isEmpty());
}

TEST_F(DeskModes, FocusProcedureEmptiesTheBoxesOfTheMode)
{
    w->pSetRenewMode();
    // The kind is changed after the mode was entered, so pInitFocus has to read gintReNew at the
    // time of the call. The reader box is enabled by hand because renewing by item leaves it
    // disabled, and then it could not take the focus.
    gintReNew = 0;
    w->txtRedrBarCode->setEnabled(true);
    w->txtLendBookBarCode->setText(QStringLiteral("B1"));
    w->txtRedrBarCode->setText(QStringLiteral("R1"));
    w->pInitFocus();
    EXPECT_TRUE(w->txtLendBookBarCode->text().isEmpty());
    EXPECT_TRUE(w->txtRedrBarCode->text().isEmpty());
    EXPECT_EQ(focused(), QStringLiteral("txtRedrBarCode"));

    // pInitFocus goes by m_intMode. For a number without a screen it must touch nothing, so the
    // text in the single box stays.
    w->m_intMode = 9;
    w->txtSimBarCode->setText(QStringLiteral("X"));
    w->pInitFocus();
    EXPECT_EQ(w->txtSimBarCode->text(), QStringLiteral("X"));
}

TEST_F(DeskModes, ClosingAsksFirstAndThenUnloadsTheOtherWindows)
{
    frmAdmAuth::instance()->show();
    // Answer 2 keeps the window open and answer 1, queued further down, lets it close. The answer
    // must be queued before close(), which asks while it runs.
    platform::seam::queueBoxAnswer(2);
    EXPECT_FALSE(w->close());
    EXPECT_EQ(testsupport::lastBoxText(), basLibCommon::GetMsgText(QStringLiteral("QCM500")).replace(u'\r', u'\n'));
    EXPECT_TRUE(frmAdmAuth::exists());
    EXPECT_TRUE(w->isVisible());
    // A notice and a wait box on screen go too; the notice fades out first.
    QPointer<frmPush> notice = frmPush::instance();
    // No wait between the steps, so the whole fade of 25 steps runs inside close() without slowing
    // the test.
    notice->fadeDelayMs = 0;
    QPointer<libWaitMsg> wait = libWaitMsg::instance();
    wait->show();
    platform::seam::queueBoxAnswer(1);
    EXPECT_TRUE(w->close());
    // Right after close() the notice is only hidden and its object still exists, which is why its
    // fade steps can be read here. The assert stops the test before a null pointer is used.
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->fadeSteps().size(), 25);
    EXPECT_FALSE(notice->isVisible());
    EXPECT_FALSE(wait && wait->isVisible());
    QApplication::processEvents();
    // processEvents() does not carry out deletions posted with deleteLater() outside a running
    // event loop, so they are sent here by hand. Only then do the QPointers become null and
    // exists() turn false.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frmAdmAuth::exists());
    EXPECT_FALSE(notice);
    EXPECT_FALSE(wait);
}
