// The desk's wait boxes and its notice's fade run inside a handler that keeps the event loop waiting:
// what the operator does meanwhile, put into the platform's queue as the mouse and keyboard put it, is
// refused with a beep and does nothing after it.
#include "dialogs/frmPush.h"
#include "dialogs/frmWaitMsg.h"
#include "dialogs/libWaitMsg.h"
#include "inputwindow.h"
#include "platform/sound.h"

#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>

namespace {

struct WaitBoxCase {
    const char *name;
    std::function<void()> work;
};

const WaitBoxCase kCases[] = {
    {"a notice fading out",
     [] {
         frmPush *notice = frmPush::instance();
         notice->fadeDelayMs = 25;
         notice->close();
     }},
    {"the wait box of a long query",
     [] {
         libWaitMsg::instance()->show();
         QThread::msleep(600);
         libWaitMsg::unload();
     }},
    {"the blinking wait message",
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
        const int beeps = platform::beepCount();
        std::atomic<bool> waiting{false};
        bool done = false;
        {
            const testsupport::WhileBlocked operatorActs([&] { return waiting.load(); }, w.everything());
            // started from the event loop, as the desk's handlers are
            QTimer::singleShot(0, &w.top, [&] {
                waiting = true;
                c.work();
                done = true;
            });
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
}
