// The desk's timers, commands and toolbar while a handler of the desk runs or a modal window is open:
// a tick does nothing and comes again, a command or button is refused with a beep.
#include "barclick.h"
#include "deskwindowfixture.h"

#include "desk/frmCircLogo.h"
#include "desk/upcalls.h"
#include "dialogs/frmMaxPic.h"
#include "dialogs/frmSimDelay.h"
#include "press.h"
#include "dialogs/frmPush.h"
#include "platform/modal.h"
#include "platform/sound.h"
#include "modalscript.h"
#include "triplog.h"
#include "runtime/basLibCommon.h"
#include "runtime/db.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

using namespace basZE1Main;

namespace {

class DeskBusyTimers : public DeskWindowTest
{
protected:
    void TearDown() override
    {
        w->m_blnBusy = w->m_blnCommandRuns = false;
        frmPush::unload();
        frmCircLogo::unload();
        gdblReLoginHours = 0;
        DeskWindowTest::TearDown();
    }

    // What each timer finds before its tick: a reader on the lend screen behind a running lend delay,
    // the focus away from the boxes, a posted event, the re-login and the arrival notice due.
    void arm()
    {
        w->pSetLendMode();
        gstrCurCertId = QStringLiteral("C1");
        w->txtRedrBarCode->setEnabled(false);
        w->txtLendBookBarCode->setEnabled(true);
        w->tmrLendDelay->start(30000);
        w->cmdBar->setFocus();
        w->tmrFocus->start();
        m_posted = false;
        QTimer::singleShot(0, w, [this] { m_posted = true; });
        w->m_lngRedrTicks = 0;
        gdblReLoginHours = 1;
        glngReLoginTicks = 59;
        w->tmrReLogin->start();
        gintFirstPreg = 1;
        w->m_lngLinkTicks = 0;
        frmPush::unload();
    }
    void tickAll()
    {
        w->tmrLendDelay_Timer();
        w->tmrFocus_Timer();
        w->tmrDz_Timer();
        w->tmrReLogin_Timer();
        w->tmLink_Timer();
    }
    bool m_posted = false;
};

// The desk's own focus widget: the window need not be the active one after a dialog.
QString focusedBox(QWidget *window)
{
    QWidget *f = window->focusWidget();
    return f ? f->objectName() : QString();
}

TEST_F(DeskBusyTimers, EveryTimerWaitsWhileTheDeskIsBusyAndActsOnceAtRest)
{
    exec(QStringLiteral("UPDATE preg_arri_lst SET pregarri_deal_flag = '0', resp_wkr = 'OPAC'"));
    showWindow();
    struct Case {
        const char *name;
        std::function<void(const std::function<void()> &)> whileBusy;
    };
    const Case cases[] = {
        {"a box's sequence runs",
         [this](const std::function<void()> &ticks) {
             w->m_blnBusy = true;
             ticks();
             w->m_blnBusy = false;
         }},
        {"a command runs",
         [this](const std::function<void()> &ticks) {
             w->m_blnCommandRuns = true;
             ticks();
             w->m_blnCommandRuns = false;
         }},
        {"a modal dialog is open",
         [](const std::function<void()> &ticks) {
             QDialog dialog;
             platform::seam::queueDialog([&](QDialog *) { ticks(); });
             platform::runModal(&dialog);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        platform::seam::clear();
        arm();
        bool busyDuringTicks = false;
        c.whileBusy([&] {
            busyDuringTicks = w->deskBusy();
            tickAll();
        });
        EXPECT_TRUE(busyDuringTicks);
        EXPECT_EQ(gstrCurCertId, QStringLiteral("C1")) << "the lend delay keeps the reader";
        EXPECT_TRUE(w->tmrLendDelay->isActive());
        EXPECT_TRUE(w->tmrFocus->isActive()) << "the focus return comes again";
        EXPECT_NE(focusedBox(w), QStringLiteral("txtRedrBarCode"));
        EXPECT_FALSE(m_posted) << "the keying clock lets nothing in";
        EXPECT_EQ(w->m_lngRedrTicks, 0);
        EXPECT_EQ(glngReLoginTicks, 59) << "the re-login's due minute waits";
        EXPECT_TRUE(w->tmrReLogin->isActive());
        EXPECT_FALSE(frmPush::exists()) << "the arrival notice waits";
        QStringList dialogs = platform::seam::shownDialogs();
        dialogs.removeAll(QString());  // the test's own dialog
        EXPECT_TRUE(dialogs.isEmpty()) << dialogs.join(u',').toStdString();

        // At rest the same ticks do their work.
        platform::seam::clear();
        tickAll();
        EXPECT_TRUE(gstrCurCertId.isEmpty());
        EXPECT_FALSE(w->tmrLendDelay->isActive());
        EXPECT_EQ(focusedBox(w), QStringLiteral("txtRedrBarCode"));
        EXPECT_TRUE(m_posted);
        EXPECT_EQ(w->m_lngRedrTicks, 1);
        EXPECT_EQ(platform::seam::shownDialogs(), QStringList{QStringLiteral("frmCircLogo")});
        EXPECT_EQ(glngReLoginTicks, 0);
        EXPECT_TRUE(frmPush::exists());
    }
    w->tmrReLogin->stop();
}

// The keep-alive keeps the connection alive under the forced re-login window, which stands for as long
// as the worker is away; only while a handler of the desk runs does it wait, and its notice waits
// for a desk at rest.
TEST_F(DeskBusyTimers, TheKeepAliveRunsUnderTheReLoginWindowAndWaitsOnlyForAHandler)
{
    exec(QStringLiteral("UPDATE preg_arri_lst SET pregarri_deal_flag = '0', resp_wkr = 'OPAC'"));
    showWindow();
    struct Case {
        const char *name;
        bool sent;
        std::function<void(const std::function<void()> &)> around;
    };
    const Case cases[] = {
        {"under the re-login window", true,
         [this](const std::function<void()> &tick) {
             gdblReLoginHours = 1;
             glngReLoginTicks = 59;
             bool shown = false;
             platform::seam::queueDialog([&](QDialog *d) {
                 shown = d == frmCircLogo::instance() && frmCircLogo::instance()->m_bReLogin;
                 tick();
             });
             w->tmrReLogin_Timer();
             EXPECT_TRUE(shown);
         }},
        {"a handler runs", false,
         [this](const std::function<void()> &tick) {
             w->m_blnBusy = true;
             tick();
             w->m_blnBusy = false;
         }},
        {"a command runs", false,
         [this](const std::function<void()> &tick) {
             w->m_blnCommandRuns = true;
             tick();
             w->m_blnCommandRuns = false;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        platform::seam::clear();
        frmPush::unload();
        gintFirstPreg = 1;
        w->m_lngLinkTicks = 0;
        int sent = -1;
        c.around([&] {
            const testsupport::TripLog trips;
            w->tmLink_Timer();
            sent = int(trips.of(" FROM dual ").size());
        });
        EXPECT_EQ(sent, c.sent ? 1 : 0);
        EXPECT_FALSE(frmPush::exists()) << "the arrival notice waits";
        EXPECT_EQ(w->m_lngLinkTicks, 0);
    }
    w->tmrReLogin->stop();
}

// A record another desk holds: its box is open when the keep-alive ticks, and the tick's own statement
// succeeds or fails. After OK the error log names the statement refused, and the caller still reads
// the lock's error number.
TEST_F(DeskBusyTimers, AKeepAliveTickDuringAnErrorBoxLeavesTheFailureItReports)
{
    showWindow();
    ASSERT_EQ(testsupport::runOn(otherDesk(), QStringLiteral("begin")), QString());
    ASSERT_EQ(testsupport::runOn(otherDesk(), QStringLiteral("select cert_id from reader where cert_id = 'D0001' for update")),
              QString());
    const QString locking = QStringLiteral("select cert_id from reader where cert_id = 'D0001' for update nowait");
    const QString logName = basLibCommon::LocalPath(basLibCommon::gstrPath[4])
        + basLibCommon::ClientNow().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("_Log.log");
    const QString dual = scalar(QStringLiteral("select 'dual'::regclass::text"));
    for (const bool tickFails : {false, true}) {
        SCOPED_TRACE(tickFails ? "a failing tick" : "a tick");
        if (tickFails)  // the keep-alive's table gone, as on a server that lost it
            exec(QStringLiteral("alter table %1 rename to dual_gone").arg(dual));
        QFile::remove(logName);
        QueryResult r;
        ASSERT_EQ(basLibCommon::DbSelect(locking, r), -1);
        ASSERT_EQ(basLibCommon::gudtDbError.OraErrNo, 54);
        QString said;
        bool ticked = false;
        {
            const testsupport::RealBoxes realBoxes;
            const testsupport::WhenABoxShows tickUnderTheBox([&](QMessageBox *box) {
                said = box->text();
                const testsupport::TripLog trips;
                w->tmLink_Timer();
                ticked = trips.of(" FROM dual ").size() == 1;
                box->buttons().first()->click();
            });
            basLibCommon::ShowDbError();
        }
        EXPECT_TRUE(ticked) << "the tick ran its statement under the box";
        if (tickFails)
            exec(QStringLiteral("alter table %1 rename to dual").arg(QString(dual).replace(QStringLiteral("dual"), QStringLiteral("dual_gone"))));
        EXPECT_EQ(said, QStringLiteral("该记录已经被锁定!"));
        QFile log(logName);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromLatin1(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 2) << lines.join(u'|').toStdString();
        EXPECT_TRUE(lines[0].contains(QStringLiteral("ORA-00054"))) << lines[0].toStdString();
        EXPECT_TRUE(lines[1].endsWith(u';' + locking)) << lines[1].toStdString();
        EXPECT_EQ(basLibCommon::gudtDbError.OraErrNo, 54);
        EXPECT_EQ(basLibCommon::GetOraErrorNo(), 54);
    }
}

TEST_F(DeskBusyTimers, CommandOrButtonWhileBusyBeepsAndDoesNothing)
{
    for (bool command : {false, true}) {
        for (bool *flag : {&w->m_blnBusy, &w->m_blnCommandRuns}) {
            w->pSetLendMode();
            *flag = true;
            const int beeps = platform::beepCount();
            if (command)
                w->cmdBar_ItemClick(QStringLiteral("mnuRet"));
            else
                w->tbToolBar_ButtonClick(QStringLiteral("Ret"));
            *flag = false;
            EXPECT_EQ(w->m_intStatus, 0) << command;
            EXPECT_EQ(platform::beepCount(), beeps + 1) << command;
        }
        // at rest the same click switches the mode, and leaves the desk at rest
        if (command)
            w->cmdBar_ItemClick(QStringLiteral("mnuRet"));
        else
            w->tbToolBar_ButtonClick(QStringLiteral("Ret"));
        EXPECT_EQ(w->m_intStatus, 1) << command;
        EXPECT_FALSE(w->deskBusy());
    }
}

}

namespace {

// The desk with the command bars its login builds, the worker's rights set before each login.
class DeskRefusedCommands : public DeskWindowTest
{
protected:
    void SetUp() override
    {
        m_addModeCommands = false;
        DeskWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        setRights({"4001", "4002", "4003", "4004", "4034", "4039"});
        w->pInitialize();
        showWindow();
    }
    void TearDown() override
    {
        if (w)
            w->m_blnBusy = false;
        DeskWindowTest::TearDown();
    }
    bool marked(controls::CommandBar *bar, const char *key) { return bar->item(QLatin1String(key))->checked(); }
    // The marked modes of the menu and the tool bar, as "menu|tool bar".
    QString modeMarks()
    {
        QStringList menu, tools;
        for (const char *key : {"mnuLend", "mnuRet", "mnuRenew", "mnuPreg", "mnuSimLend"})
            if (marked(w->cmdBar, key))
                menu << QLatin1String(key);
        for (const char *key : {"Lend", "Ret", "Renew", "Preg", "SimLend"})
            if (marked(w->tbToolBar, key))
                tools << QLatin1String(key);
        return menu.join(u',') + u'|' + tools.join(u',');
    }
};

// A command clicked while a handler of the desk runs is refused with a beep and changes nothing, the
// mark its click turned included: 闭馆还书 and 使用越权指令 keep their marks, a mode keeps its one mark.
TEST_F(DeskRefusedCommands, ACommandRefusedWhileBusyLeavesItsMarkAsItWas)
{
    ASSERT_EQ(w->m_intMode, 0);
    ASSERT_EQ(modeMarks(), QStringLiteral("mnuLend|Lend"));
    struct Click {
        controls::CommandBar *bar;
        const char *key;
    };
    const Click clicks[] = {{w->cmdBar, "mnuCloseRet"}, {w->cmdBar, "mnuUseAdm"}, {w->tbToolBar, "Ret"},
                            {w->cmdBar, "mnuRet"},      {w->tbToolBar, "Lend"}, {w->cmdBar, "mnuLend"}};
    for (const bool closeRetOn : {false, true}) {
        SCOPED_TRACE(closeRetOn ? "闭馆还书 on" : "闭馆还书 off");
        if (closeRetOn && !marked(w->cmdBar, "mnuCloseRet"))
            ASSERT_TRUE(testsupport::clickCommand(w->cmdBar, QStringLiteral("mnuCloseRet")));
        ASSERT_EQ(marked(w->cmdBar, "mnuCloseRet"), closeRetOn);
        for (const Click &c : clicks) {
            SCOPED_TRACE(c.key);
            w->m_blnBusy = true;
            const int beeps = platform::beepCount();
            ASSERT_TRUE(testsupport::clickCommand(c.bar, QLatin1String(c.key)));
            w->m_blnBusy = false;
            EXPECT_EQ(platform::beepCount(), beeps + 1);
            EXPECT_EQ(marked(w->cmdBar, "mnuCloseRet"), closeRetOn);
            EXPECT_FALSE(marked(w->cmdBar, "mnuUseAdm"));
            EXPECT_EQ(modeMarks(), QStringLiteral("mnuLend|Lend"));
            EXPECT_EQ(w->m_intStatus, 0);
        }
        // At rest the return mode comes as the mark says.
        ASSERT_TRUE(testsupport::clickCommand(w->tbToolBar, QStringLiteral("Ret")));
        EXPECT_EQ(w->m_intStatus, 1);
        EXPECT_EQ(w->m_blnCloseRet, closeRetOn);
        EXPECT_EQ(w->fraCloseRet->isVisibleTo(w), closeRetOn);
        EXPECT_EQ(modeMarks(), QStringLiteral("mnuRet|Ret"));
        ASSERT_TRUE(testsupport::clickCommand(w->tbToolBar, QStringLiteral("Lend")));
    }
}

// A mode the worker holds no right to is refused with "ECM504": the mode he is in keeps the only mark,
// whether he clicked the menu or the tool bar.
TEST_F(DeskRefusedCommands, AModeRefusedForWantOfRightKeepsTheOneMarkOfTheModeInUse)
{
    setRights({"4001", "4039"});
    w->pInitialize();
    ASSERT_EQ(modeMarks(), QStringLiteral("mnuLend|Lend"));
    const std::pair<controls::CommandBar *, const char *> clicks[] = {
        {w->tbToolBar, "Ret"}, {w->cmdBar, "mnuRet"}, {w->tbToolBar, "Renew"}, {w->cmdBar, "mnuSimLend"}};
    for (const auto &[bar, key] : clicks) {
        SCOPED_TRACE(key);
        platform::seam::clear();
        ASSERT_TRUE(testsupport::clickCommand(bar, QLatin1String(key)));
        ASSERT_EQ(platform::seam::shownBoxes().size(), 1u);
        EXPECT_TRUE(testsupport::lastBoxText().startsWith(QStringLiteral("您没有该操作的权限!"))) << qPrintable(testsupport::lastBoxText());
        EXPECT_EQ(modeMarks(), QStringLiteral("mnuLend|Lend"));
        EXPECT_EQ(w->m_intStatus, 0);
    }
    // the mode in use clicked again stays marked
    ASSERT_TRUE(testsupport::clickCommand(w->tbToolBar, QStringLiteral("Lend")));
    EXPECT_EQ(modeMarks(), QStringLiteral("mnuLend|Lend"));
}

// The closed-library date is left by one Tab, as every date box: its fields go by the arrow keys.
TEST_F(DeskRefusedCommands, OneTabLeavesTheClosedLibraryDate)
{
    ASSERT_TRUE(testsupport::clickCommand(w->cmdBar, QStringLiteral("mnuCloseRet")));
    ASSERT_TRUE(testsupport::clickCommand(w->tbToolBar, QStringLiteral("Ret")));
    ASSERT_TRUE(w->dtpCloseRet->isVisible());
    QApplication::setActiveWindow(w);
    w->dtpCloseRet->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), w->dtpCloseRet);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), w->dtpCloseRet) << "Tab walked into the next field of the date";
}

// A login of a worker without the right to closed-library returns hides 闭馆还书 and clears the mark a
// previous worker left on it: his returns are dated today.
TEST_F(DeskRefusedCommands, ALoginThatHidesClosedLibraryReturnClearsItsMark)
{
    ASSERT_TRUE(testsupport::clickCommand(w->cmdBar, QStringLiteral("mnuCloseRet")));
    ASSERT_TRUE(testsupport::clickCommand(w->tbToolBar, QStringLiteral("Ret")));
    ASSERT_TRUE(w->m_blnCloseRet);
    setRights({"4001", "4002"});
    w->pInitialize();
    EXPECT_FALSE(w->cmdBar->item(QStringLiteral("mnuCloseRet"))->isVisible());
    EXPECT_FALSE(marked(w->cmdBar, "mnuCloseRet"));
    EXPECT_FALSE(w->m_blnCloseRet);
    ASSERT_TRUE(testsupport::clickCommand(w->tbToolBar, QStringLiteral("Ret")));
    EXPECT_EQ(w->m_intStatus, 1);
    EXPECT_FALSE(w->m_blnCloseRet);
    EXPECT_FALSE(w->fraCloseRet->isVisibleTo(w));
}
}

namespace {

// The loan list, the photo and the book panel's switch clicked while a handler of the desk runs (a lend
// waiting for its card server, an import between its lines): a beep, and nothing opens or changes. At
// rest the same double click opens the temporary extension.
TEST_F(DeskRefusedCommands, ClicksOnTheDeskWhileBusyBeepAndDoNothing)
{
    setRights({"4001", "4002", "4003", "4004", "4034", "4035"});
    w->pInitialize();
    ASSERT_EQ(w->m_intStatus, 0);
    gstrCurCertId = QStringLiteral("D0012");
    w->vsLend->show();
    w->vsLend->setRows(2);
    w->vsLend->setText(1, 1, QStringLiteral("10000001"));
    w->vsLend->setText(1, 4, QStringLiteral("2026-12-01"));
    w->vsLend->setText(1, 5, QStringLiteral("2026-12-31"));
    w->vsLend->setText(1, 14, QStringLiteral("1"));
    int itemWindows = 0, readerWindows = 0;
    upcalls::Get().iteminfo.ShowBookInfo = [&](frmCircMain *, const upcalls::ItemWindowArgs &) { ++itemWindows; };
    upcalls::Get().readerinfo.ShowRedrInfo = [&](frmCircMain *) { ++readerWindows; };
    QApplication::processEvents();
    const bool showBook = w->m_blnShowBook;

    platform::seam::clear();
    w->m_blnBusy = true;
    const int beeps = platform::beepCount();
    testsupport::doubleClickCell(*w->vsLend, 1, 1);
    const QPoint cell = testsupport::cellPoint(*w->vsLend, 1, 1);
    QTest::mouseClick(w->vsLend->view()->viewport(), Qt::RightButton, {}, cell);
    QTest::mouseClick(w->imgReader, Qt::RightButton, {}, w->imgReader->rect().center());
    QTest::mouseDClick(w->imgReader, Qt::LeftButton, {}, w->imgReader->rect().center());
    QTest::mouseClick(w->picShowBook, Qt::LeftButton, {}, w->picShowBook->rect().center());
    QApplication::processEvents();
    w->m_blnBusy = false;

    EXPECT_TRUE(platform::seam::shownDialogs().isEmpty()) << qPrintable(platform::seam::shownDialogs().join(u','));
    EXPECT_FALSE(frmMaxPic::exists() && frmMaxPic::instance()->isVisible()) << "the photo is not enlarged";
    EXPECT_EQ(itemWindows, 0);
    EXPECT_EQ(readerWindows, 0);
    EXPECT_EQ(w->m_blnShowBook, showBook) << "the book panel stays as it was";
    EXPECT_GE(platform::beepCount(), beeps + 5) << "every press beeps";

    // at rest
    platform::seam::queueDialog([](QDialog *d) { d->reject(); });
    testsupport::doubleClickCell(*w->vsLend, 1, 1);
    EXPECT_EQ(platform::seam::shownDialogs(), QStringList{QStringLiteral("frmSimDelay")});
    QTest::mouseClick(w->vsLend->view()->viewport(), Qt::RightButton, {}, cell);
    EXPECT_EQ(itemWindows, 1);
    if (frmSimDelay::exists())
        frmSimDelay::unload();
}
}
