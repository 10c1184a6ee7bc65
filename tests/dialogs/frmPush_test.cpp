/*
 * Takes one shared notice window through its life, from rising at the screen corner to its
 * deletion. The helper notice() sets the texts on whatever instance() returns, so a second call
 * reaches the window already showing. The timer handlers are called directly instead of waiting
 * for real ticks: Timer1's until the window is uncovered, then Timer2's until it is gone.
 */
#include "dialogs/frmPush.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

void flushDeletes()
{
    // Without a running event loop processEvents() can leave deleteLater() objects alive, so their
    // deletion is dispatched here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The caller's part: caption and text on the shared window.
frmPush* notice(const QString& caption, const QString& text)
{
    frmPush* p = frmPush::instance();
    p->fadeDelayMs = 0;
    p->setWindowTitle(caption);
    p->lblInfo->setText(text);
    return p;
}

} // namespace

TEST(Notice, RisesFromTheCornerWithoutTakingTheFocusAndLeavesAfterTenSeconds)
{
    QWidget desk;
    auto* box = new QLineEdit(&desk);
    desk.show();
    desk.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&desk));
    box->setFocus();

    frmPush* p = notice(QStringLiteral("馆藏地提示"), QStringLiteral("书刊馆藏地：\r\n\r\n总馆"));
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), box);
    const QScreen* s = p->screen();
    EXPECT_EQ(p->frameGeometry().right(), s->geometry().right());
    EXPECT_EQ(p->frameGeometry().bottom(), s->availableGeometry().bottom());

    // the band grows upward by 10 pixels a tick until the whole window shows
    const int start = p->bandTop();
    EXPECT_EQ(start, p->height() - 1);
    p->Timer1_Timer();
    EXPECT_EQ(p->bandTop(), start - 10);
    // The mask covers the rows from bandTop() down: at height 200 the band goes from 199 to 189,
    // showing 11 rows.
    EXPECT_EQ(p->mask().boundingRect().height(), p->height() - (start - 10));
    while (p->Timer1->isActive())
        p->Timer1_Timer();
    EXPECT_TRUE(p->mask().boundingRect().contains(QRect(0, 0, p->width(), p->height())));
    ASSERT_TRUE(p->Timer2->isActive());
    EXPECT_EQ(p->Timer2->interval(), 1000);

    for (int i = 0; i < 4; ++i)
        p->Timer2_Timer();
    // a second notice only replaces the texts; the seconds already shown count on
    frmPush* again = notice(QStringLiteral("优先借阅到书及委托申请提示"), QStringLiteral("请到相应功能模块查看明细信息！"));
    EXPECT_EQ(again, p);
    EXPECT_EQ(p->elapsedSeconds(), 4);
    EXPECT_EQ(p->windowTitle(), QStringLiteral("优先借阅到书及委托申请提示"));
    // Four ticks before the second notice and five here make nine; the tenth closes the window.
    for (int i = 0; i < 5; ++i)
        p->Timer2_Timer();
    EXPECT_TRUE(frmPush::exists());
    p->Timer2_Timer();
    EXPECT_FALSE(frmPush::exists());
    flushDeletes();
}

TEST(Notice, EveryCloseFadesThroughTheAlphaSteps)
{
    frmPush* p = notice(QStringLiteral("提示"), QStringLiteral("x"));
    // Turns null once the window is destroyed, when p itself would dangle.
    QPointer<frmPush> guard = p;
    p->close();   // the close box
    QList<int> expected;
    // Runs 255, 245 and so on to 15, since the next value, 5, is under 10.
    for (int a = 255; a >= 10; a -= 10)
        expected << a;
    EXPECT_EQ(expected.size(), 25);
    EXPECT_EQ(expected.last(), 15);
    ASSERT_FALSE(guard.isNull());
    EXPECT_EQ(p->fadeSteps(), expected);
    flushDeletes();
    EXPECT_TRUE(guard.isNull());
    EXPECT_FALSE(frmPush::exists());
}
