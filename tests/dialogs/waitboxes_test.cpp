/*
 * Drives the two wait boxes and the progress bar through their showing, ticking and closing. Timer
 * handlers are called by hand, and the progress tests that check the remaining time set the client
 * clock themselves, so the expected texts can be worked out exactly. The wait boxes are single
 * instances that are unloaded and then deleted later, so deletions are flushed before their
 * absence is checked. A clsProgressBar has its own window, which goes away with it. The client
 * clock is shared by the whole program, so each test that sets it clears it again after its
 * progress bar is gone.
 */
#include "platform/clock.h"
#include "dialogs/clsProgressBar.h"
#include "dialogs/frmShowRate.h"
#include "dialogs/frmWaitMsg.h"
#include "dialogs/libWaitMsg.h"
#include "runtime/forms.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Forms are deleted through deleteLater; sending those events here makes the deletion happen now,
// so exists() and QPointer tell the final state.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(WaitBox, ShowsTheCallersTextTakesNoInputAndCyclesItsBar)
{
    QWidget desk;
    auto* box = new QLineEdit(&desk);
    desk.show();
    desk.activateWindow();
    // The focus check below means something only if the desk really is the active window, so the
    // test stops here when it is not.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&desk));
    box->setFocus();

    libWaitMsg* w = libWaitMsg::instance();
    EXPECT_EQ(w->lbls->text(), QStringLiteral("Searching..."));
    w->lbls->setText(QStringLiteral("正在查询数据，请稍后……"));
    w->show();
    EXPECT_FALSE(w->isEnabled());
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    // Showing the wait box must not take the cursor out of the field the operator was in.
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_TRUE(w->Timer1->isActive());
    EXPECT_EQ(w->Timer1->interval(), 10);
    EXPECT_EQ(w->lbls->text(), QStringLiteral("正在查询数据，请稍后……"));

    // the ticks are driven by hand from here on
    w->Timer1->stop();
    w->Timer2->stop();
    QList<int> values;
    // The first tick shows 0 and the hundredth 99; the next starts again at 0, so the maximum of
    // 100 is never shown. At 10 ms a tick, one round takes about a second.
    for (int i = 0; i < 102; ++i) {
        w->Timer1_Timer();
        values << w->ProgressBar1->value();
    }
    EXPECT_EQ(values.first(), 0);
    EXPECT_EQ(values[99], 99);
    EXPECT_EQ(values[100], 0);
    EXPECT_EQ(w->ProgressBar1->maximum(), 100);

    QWidget* p = w;
    basLibCommon::UnloadForm(p);
    flushDeletes();
    EXPECT_FALSE(libWaitMsg::exists());
    // closing a wait box that is not there does nothing
    QWidget* none = nullptr;
    basLibCommon::UnloadForm(none);
    EXPECT_FALSE(libWaitMsg::exists());
}

TEST(ProgressBar, CountLineAndRemainingTimeFollowTheClock)
{
    const QDateTime t0(QDate(2024, 3, 1), QTime(10, 0, 0));
    platform::setClientNow(t0);
    {
        clsProgressBar prg;
        prg.setMax(100);
        prg.setMin(0);
        prg.setTitle(QStringLiteral("导出"));
        prg.Show();
        frmShowRate* w = prg.window();
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->windowTitle(), QStringLiteral("导出"));
        EXPECT_EQ(w->Label2->text(), QStringLiteral("还剩:"));
        // Ten of 100 rows in 5 seconds is half a second a row, so the 90 rows left need 45
        // seconds.
        platform::setClientNow(t0.addSecs(5));
        for (int i = 0; i < 10; ++i)
            prg.ValueAdd(1);
        EXPECT_EQ(w->lblRemain->text(), QStringLiteral("0:00:45"));
        EXPECT_EQ(w->lblCount->text(), QStringLiteral("总计 100条, 现 10条"));
        // Adding 500 to 10 would pass the maximum; the value is held at 100, and the count and the
        // remaining time follow the held value.
        prg.ValueAdd(500);
        EXPECT_DOUBLE_EQ(prg.value(), 100);
        EXPECT_EQ(w->lblCount->text(), QStringLiteral("总计 100条, 现 100条"));
        EXPECT_EQ(w->lblRemain->text(), QStringLiteral("0:00:00"));
        EXPECT_EQ(w->prgTime->value(), w->prgTime->maximum());
        prg.setCountVisible(false);
        EXPECT_FALSE(prg.CountVisible());
    }
    platform::clearClientNow();
    // A day and 45 seconds: the hours start again at 0 and the day goes in front, so the text ends
    // in "0:00:45" and is longer than those 7 characters.
    EXPECT_EQ(clsProgressBar::RemainText(86400 + 45).right(7), QStringLiteral("0:00:45"));
    EXPECT_GT(clsProgressBar::RemainText(86400 + 45).size(), 7);
}

// A fast copy does not rewrite the texts for every row; they still end on the exact count, whether the
// copy reaches the total or stops short of it between two rewrites.
TEST(ProgressBar, TextsOfAFastCopyEndOnTheExactCount)
{
    const QDateTime t0(QDate(2024, 3, 1), QTime(10, 0, 0));
    platform::setClientNow(t0);
    {
        clsProgressBar prg;
        prg.setMax(100000);
        prg.setMin(0);
        prg.Show();
        frmShowRate* w = prg.window();
        platform::setClientNow(t0.addSecs(10));
        // A thousandth of this span is 100 rows, so 12345 lies 45 rows past the last step of the
        // bar, and the exact count may appear only with a later rewrite.
        for (int i = 0; i < 12345; ++i)
            prg.ValueAdd(1);
        // caught up once the pump runs after the interval (the first paint of the texts can take longer)
        EXPECT_TRUE(QTest::qWaitFor([&] { return w->lblCount->text() == QStringLiteral("总计 100000条, 现 12345条"); }, 5000))
            << qPrintable(w->lblCount->text());
        // 12345 rows took 10 seconds, so the remaining 87655 need about 71 seconds, which is
        // 0:01:11.
        EXPECT_EQ(w->lblRemain->text(), QStringLiteral("0:01:11"));
        // More rows than are left: the count stops at 100000. Reaching the total must write the
        // final texts at once, so there is no wait this time.
        for (int i = 0; i < 100000; ++i)
            prg.ValueAdd(1);
        EXPECT_EQ(w->lblCount->text(), QStringLiteral("总计 100000条, 现 100000条"));
        EXPECT_EQ(w->lblRemain->text(), QStringLiteral("0:00:00"));
    }
    platform::clearClientNow();
}

// The bar is told of the count only when what it shows moves: after every row it still shows the
// count's thousandths of the span, rounded, whatever the span and steps, and the count line the count
// once the thousandth moves.
TEST(ProgressBar, TheBarShowsEveryRowsThousandthsOfTheSpan)
{
    // The spans cover steps larger and smaller than a thousandth, a minimum other than 0, steps
    // that overshoot the maximum and an empty span. For 0 to 3 the bar shows 333, 667 and 1000;
    // for 0 to 2500 by 600 it shows 240, 480, 720, 960 and, held at the maximum, 1000.
    const struct {
        double min, max;
        int step;
    } cases[] = {{0, 3, 1}, {0, 1999, 1}, {5, 100005, 1}, {0, 100000, 7}, {0, 2500, 600}, {10, 10, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(QStringLiteral("%1..%2 by %3").arg(c.min).arg(c.max).arg(c.step)));
        clsProgressBar prg;
        prg.setMax(c.max);
        prg.setMin(c.min);
        prg.setValue(c.min);
        prg.Show();
        QProgressBar *bar = prg.window()->prgTime;
        const double span = c.max - c.min;
        int wrong = 0;
        qint64 step = -1;
        // The extra step in the condition lets the empty span 10 to 10 run once; the break below
        // ends the other cases at the maximum.
        for (double v = c.min; v < c.max + c.step;) {
            prg.ValueAdd(c.step);
            v = qMin(v + c.step, c.max);
            const int expected = span > 0 ? int(std::lround((v - c.min) / span * 1000)) : 1000;
            // wrong counts only mismatches, so a case reports at most three rows instead of
            // flooding the output.
            if (bar->value() != expected && wrong++ < 3)
                ADD_FAILURE() << "at " << v << " the bar shows " << bar->value() << ", not " << expected;
            // The count line is checked when the thousandth rounded down changes, while the bar
            // rounds to the nearest. Starting from -1 makes the first row of a real span count as
            // a change, and an empty span never does.
            const qint64 thousandth = span > 0 ? qint64(std::floor((v - c.min) * 1000 / span)) : -1;
            if (thousandth != step) {
                step = thousandth;
                EXPECT_EQ(prg.window()->lblCount->text(), QStringLiteral("总计 %1条, 现 %2条").arg(c.max).arg(v));
            }
            if (v >= c.max)
                break;
        }
        EXPECT_EQ(bar->value(), 1000);
    }
}

TEST(ProgressBar, CancelSetsInterruptForGoodAndTheLockSourceComesBack)
{
    QWidget owner;
    QPointer<frmShowRate> window;
    {
        clsProgressBar prg;
        prg.SetLockSource(&owner);
        EXPECT_FALSE(owner.isEnabled());
        // an empty copy: a maximum equal to the minimum is accepted
        prg.setMax(0);
        prg.setMin(0);
        prg.Show();
        // The QPointer turns null when the window is deleted, which shows after the block that the
        // window went with its progress bar.
        window = prg.window();
        EXPECT_FALSE(prg.Interrupt());
        QTest::mouseClick(window->cmdCancel, Qt::LeftButton);
        EXPECT_TRUE(prg.Interrupt());
        EXPECT_TRUE(window->isVisible());
        // Cancel only raises the flag: the window stays, and further rows do not clear it, so the
        // copying loop has to ask Interrupt() itself.
        prg.ValueAdd(1);
        EXPECT_TRUE(prg.Interrupt());
        // A lock source that is no widget must be accepted without effect. It is declared before
        // the progress bar and so outlives it.
        QObject notAWindow;
        clsProgressBar other;
        other.SetLockSource(&notAWindow);
    }
    flushDeletes();
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_TRUE(window.isNull());
}

TEST(BlinkingWaitBox, TakesNoInputAndBlinksEverySecond)
{
    frmWaitMsg* w = frmWaitMsg::instance();
    for (QLabel* l : w->lblMsg)
        l->setText(QStringLiteral("正在处理，请稍候"));
    w->show();
    EXPECT_FALSE(w->isEnabled());
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(w->tmrBlink->isActive());
    EXPECT_EQ(w->tmrBlink->interval(), 1000);
    EXPECT_FALSE(w->blnBlink);

    // With the real timer stopped, only the four ticks below change the text's visibility.
    w->tmrBlink->stop();
    QList<bool> shown;
    for (int i = 0; i < 4; ++i) {
        w->tmrBlink_Timer();
        // The two labels carry the same text and must hide and show together. Blinking changes
        // visibility alone, so the text is still there after the last tick.
        EXPECT_EQ(w->lblMsg[0]->isVisible(), w->lblMsg[1]->isVisible());
        shown << w->lblMsg[0]->isVisible();
    }
    EXPECT_EQ(shown, QList<bool>({false, true, false, true})) << "the first tick hides the text";
    EXPECT_EQ(w->lblMsg[0]->text(), QStringLiteral("正在处理，请稍候"));

    QWidget* p = w;
    basLibCommon::UnloadForm(p);
    flushDeletes();
    EXPECT_FALSE(frmWaitMsg::exists());
}
