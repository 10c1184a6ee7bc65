#include "waitboxpaints.h"
#include "dialogs/libWaitMsg.h"
#include "dialogs/windowkit.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

// A query window's search as staff start it: the click shows the wait box, then the query blocks with
// no event let in. The box and its text are on the screen when the query starts, and a step the window
// had queued still runs after the query, not before it.
TEST(WaitBoxBeforeABlockingQuery, IsPaintedAndLetsNoQueuedStepRunFirst)
{
    testsupport::WaitTextPaints counter;
    qApp->installEventFilter(&counter);
    QWidget window;
    auto *search = new QPushButton(QStringLiteral("检索"), &window);
    window.show();
    QApplication::processEvents();

    QStringList order;
    bool busy = false;
    int paintsAtQuery = -1;
    bool visibleAtQuery = false;
    QString textAtQuery;
    QObject::connect(search, &QPushButton::clicked, &window, [&] {
        dialogs::BusyGuard self(&window, busy);
        self.withWaitBox(QStringLiteral("正在查询数据，请稍后……"));
        // the blocking query
        paintsAtQuery = counter.paints;
        visibleAtQuery = libWaitMsg::exists() && libWaitMsg::instance()->isVisible();
        textAtQuery = libWaitMsg::exists() ? libWaitMsg::instance()->lbls->text() : QString();
        order << QStringLiteral("query");
    });
    for (int round = 0; round < 2; ++round) {
        counter.paints = 0;
        order.clear();
        QTimer::singleShot(0, &window, [&order] { order << QStringLiteral("queued step"); });
        search->click();
        EXPECT_GT(paintsAtQuery, 0) << "round " << round;
        EXPECT_TRUE(visibleAtQuery) << "round " << round;
        EXPECT_EQ(textAtQuery, QStringLiteral("正在查询数据，请稍后……")) << "round " << round;
        QApplication::processEvents();
        EXPECT_EQ(order, QStringList({"query", "queued step"})) << "round " << round;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    qApp->removeEventFilter(&counter);
}
