// The busy pointer and its lifting over a message box in the middle of a busy task.
#include "platform/busycursor.h"

#include <QApplication>
#include <QCursor>
#include <gtest/gtest.h>

namespace {
Qt::CursorShape shown()
{
    const QCursor *c = QApplication::overrideCursor();
    return c ? c->shape() : Qt::ArrowCursor;
}
int depth()
{
    int n = 0;
    QList<QCursor> taken;
    while (QApplication::overrideCursor()) {
        taken.prepend(*QApplication::overrideCursor());
        QApplication::restoreOverrideCursor();
        ++n;
    }
    for (const QCursor &c : taken)
        QApplication::setOverrideCursor(c);
    return n;
}
}

TEST(BusyCursor, LiftedForAScopeAndBackAfter)
{
    {
        platform::BusyCursor busy;
        EXPECT_EQ(shown(), Qt::WaitCursor);
        {
            const platform::BusyCursorLifted idle;
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        }
        EXPECT_EQ(shown(), Qt::WaitCursor);
        EXPECT_EQ(depth(), 1);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // nothing busy: lifting pushes nothing that would stay after the scope
    {
        const platform::BusyCursorLifted idle;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // another pointer of the caller's is not the busy one: it stays
    QApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
    {
        const platform::BusyCursorLifted idle;
        EXPECT_EQ(shown(), Qt::CrossCursor);
    }
    EXPECT_EQ(depth(), 1);
    QApplication::restoreOverrideCursor();
}
