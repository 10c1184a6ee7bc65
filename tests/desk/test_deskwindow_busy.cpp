// The desk's timers, commands and toolbar while a handler of the desk runs or a modal window is open:
// a tick does nothing and comes again, a command or button is refused with a beep.
#include "deskwindowfixture.h"

#include "desk/frmCircLogo.h"
#include "dialogs/frmPush.h"
#include "platform/modal.h"
#include "platform/sound.h"

#include <QDialog>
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
