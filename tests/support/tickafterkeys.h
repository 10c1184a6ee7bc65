#pragma once
// A timer's tick falling between two keys of a code being scanned into a box.
#include "platformqueue.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QObject>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace testsupport {

// Runs the tick right after the box has taken the given number of keys.
class TickAfterKeys : public QObject
{
public:
    TickAfterKeys(QWidget *box, int keys, std::function<void()> tick) : m_keys(keys), m_tick(std::move(tick))
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::KeyRelease && ++m_seen == m_keys)
            m_tick();
        return false;
    }

private:
    int m_keys, m_seen = 0;
    std::function<void()> m_tick;
};

// Every named timer of the window, ticked between two keys of a code scanned into the box (no Return),
// leaves the code whole in the box and the focus there. arm() sets up what the ticks would act on,
// before each. The timers stand still meanwhile, so that only the tick under test falls in the code.
inline void expectEveryTickLeavesAScanWhole(QWidget *window, QLineEdit *box, const QString &code,
                                            const std::function<void()> &arm = {})
{
    QList<QTimer *> timers;
    for (QTimer *t : window->findChildren<QTimer *>())
        if (!t->objectName().isEmpty())
            timers << t;
    ASSERT_FALSE(timers.isEmpty());
    for (QTimer *t : timers) {
        SCOPED_TRACE(t->objectName().toStdString());
        if (arm)
            arm();
        QList<QTimer *> running;
        for (QTimer *other : timers)
            if (other->isActive()) {
                running << other;
                other->stop();
            }
        QApplication::setActiveWindow(window);
        box->setFocus();
        box->clear();
        QApplication::processEvents();
        bool ticked = false;
        {
            const TickAfterKeys tick(box, 2, [&] {
                ticked = QMetaObject::invokeMethod(t, "timeout", Qt::DirectConnection);
            });
            PacedKeys scanner(10);
            scanner.type(queuedTarget(box), code);
            QApplication::processEvents();
            QApplication::processEvents();
        }
        EXPECT_TRUE(ticked);
        EXPECT_EQ(box->text(), code) << "the code whole in its box";
        EXPECT_EQ(QApplication::focusWidget(), box) << "the focus where the code went";
        for (QTimer *other : running)
            other->start();
    }
}
}
