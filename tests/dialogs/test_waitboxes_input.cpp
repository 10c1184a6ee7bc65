// The desk's wait boxes and its notice's fade, run by a handler that keeps the event loop waiting (the
// operator's click or the program's own timer) or by the notice's close box: what the operator does
// meanwhile, put into the platform's queue as the mouse and keyboard put it, is refused with a beep and
// does nothing after it. Only a notice that fades on its own time, under no handler, lets the operator
// work on through its fade, and a notice raised meanwhile shows afresh.
#include "dialogs/frmPush.h"
#include "dialogs/frmWaitMsg.h"
#include "dialogs/libWaitMsg.h"
#include "inputwindow.h"
#include "platform/sound.h"
#include "platformqueue.h"

#include <QLabel>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <qpa/qwindowsysteminterface.h>

#include <atomic>
#include <functional>

namespace {

struct WaitBoxCase {
    const char *name;
    bool byClick;  // run by a click's handler, or by a timer of the program's
    std::function<void()> work;
    std::function<void()> before = [] {};
};

const WaitBoxCase kCases[] = {
    {"a notice closed and fading out", true, [] { frmPush::instance()->close(); },
     [] {
         frmPush::instance()->fadeDelayMs = 25;
         QTest::qWait(100);  // risen
     }},
    // the operator's own close, under no handler of the program's: the fade holds all the same
    {"a notice closed by its close box", false,
     [] {
         QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(
             frmPush::instance()->windowHandle());
     },
     [] {
         frmPush::instance()->fadeDelayMs = 25;
         QTest::qWait(100);  // risen
     }},
    {"the wait box of a long query", true,
     [] {
         libWaitMsg::instance()->show();
         QThread::msleep(600);
         libWaitMsg::unload();
     }},
    {"the blinking wait message", true,
     [] {
         frmWaitMsg::instance()->show();
         QThread::msleep(600);
         frmWaitMsg::unload();
     }},
};

TEST(WaitBoxInput, WhatIsDoneWhileAWaitBoxShowsDoesNothingAfterIt)
{
    for (const WaitBoxCase &c : kCases) {
        SCOPED_TRACE(c.name);
        testsupport::InputWindow w;
        c.before();
        const int beeps = platform::beepCount();
        std::atomic<bool> waiting{false};
        bool done = false;
        {
            const testsupport::WhileBlocked operatorActs([&] { return waiting.load(); }, w.everything());
            const auto run = [&] {
                waiting = true;
                c.work();
                done = true;
            };
            if (c.byClick) {
                testsupport::queuedClick(testsupport::queuedTarget(w.starter(QStringLiteral("开始"), run)));
            } else {
                QTimer::singleShot(0, &w.top, run);
            }
            QTest::qWaitFor([&] { return done; }, 5000);
            EXPECT_TRUE(operatorActs.fired());
        }
        ASSERT_TRUE(done);
        testsupport::settle();
        w.expectUntouched();
        EXPECT_EQ(platform::beepCount(), beeps + 1);

        w.everything()();
        testsupport::settle();
        w.expectActedOnce();
    }
}

// The notice's own display timer runs out while the operator scans on without a pause: every code
// scanned during the fade is taken whole, none refused.
TEST(WaitBoxInput, ANoticeFadingOnItsOwnTakesEveryScanMadeMeanwhile)
{
    testsupport::InputWindow w;
    QStringList looked;
    QObject::connect(w.box, &QLineEdit::returnPressed, [&] {
        looked << w.box->text();
        w.box->clear();
    });
    frmPush::instance()->fadeDelayMs = 25;
    QTest::qWait(100);  // risen
    const QPointer<frmPush> notice = frmPush::instance();
    const int beeps = platform::beepCount();
    std::atomic<bool> fading{false};
    bool done = false, scannedWhileFading = false;
    const QStringList codes{QStringLiteral("R0000001"), QStringLiteral("10000003"), QStringLiteral("10000004")};
    {
        const testsupport::QueuedTarget onBox = testsupport::queuedTarget(w.box);
        const testsupport::WhileBlocked scanner([&] { return fading.load(); }, [&, onBox] {
            for (const QString &code : codes) {
                testsupport::PacedKeys keys(10);
                keys.type(onBox, code + QStringLiteral("\r"));
                QThread::msleep(60);  // the next item taken up
            }
            scannedWhileFading = fading;
        });
        QTimer::singleShot(0, &w.top, [&] {
            // ten ticks of its own display timer: the last one closes it and the fade runs in that tick
            fading = true;
            for (int tick = 0; tick < 10 && notice; ++tick)
                notice->Timer2_Timer();
            fading = false;
            done = true;
        });
        QTest::qWaitFor([&] { return done; }, 5000);
        EXPECT_TRUE(scanner.fired());
    }
    ASSERT_TRUE(done);
    EXPECT_TRUE(scannedWhileFading) << "the codes came while the notice faded";
    testsupport::settle();
    EXPECT_EQ(looked, codes);
    EXPECT_EQ(platform::beepCount(), beeps);
}
}
