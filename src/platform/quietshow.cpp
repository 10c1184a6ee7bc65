#include "platform/quietshow.h"

#include <QApplication>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace platform {

void showWithoutActivating(QWidget *window)
{
    const QPointer<QWidget> active = QApplication::activeWindow();
    // the window system reads the wish from the native window as it maps it: made first if need be
    window->winId();
    QWindow *handle = window->windowHandle();
    const bool quiet = window->testAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    if (handle)
        handle->setProperty("_q_showWithoutActivating", true);
    window->show();
    if (window->isMinimized())
        window->showNormal();
    if (handle)
        handle->setProperty("_q_showWithoutActivating", QVariant());
    window->setAttribute(Qt::WA_ShowWithoutActivating, quiet);
    if (active && active != window && active->isVisible())
        active->activateWindow();
    // raised after the activation asked for, which may raise the active window too
    window->raise();
}
}
