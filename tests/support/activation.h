#pragma once
// Turning to a window as the worker does, and where the keyboard is then.
#include <QApplication>
#include <QWidget>

namespace testsupport {

// The window system's activation as well as the application's, and nothing of them left pending.
inline void activate(QWidget *window)
{
    QApplication::processEvents();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QApplication::processEvents();
}

// The worker comes back to the window from another: its own step puts the focus where the next scan goes.
inline void comeBackTo(QWidget *window)
{
    QWidget other;
    other.show();
    activate(&other);
    activate(window);
}

// The keyboard is in the box or in an editor the box opened.
inline bool focusIn(QWidget *box)
{
    QWidget *focus = QApplication::focusWidget();
    return focus && (focus == box || box->isAncestorOf(focus));
}
}
