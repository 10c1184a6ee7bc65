#pragma once
// A window the desk opens as a window of its own rather than the desk's: it is not kept above the
// desk and may go behind it. It still goes with the desk: the desk's closing unloads every window on
// screen, and one left hidden is released when the desk is.
#include "runtime/forms.h"

#include <QWidget>

namespace desk {

template <class T> T *unownedWindow(QWidget *desk)
{
    T *w = T::instance();
    // a plain window again: one the desk owned last is of a dialog's type, so kept above its owner
    if (w->parentWidget() || w->windowType() != Qt::Window)
        w->setParent(nullptr, (w->windowFlags() & ~Qt::WindowType_Mask) | Qt::Window);
    const char *tied = "zoviReleasedWithDesk";
    if (desk && !w->property(tied).toBool()) {
        w->setProperty(tied, true);
        QObject::connect(desk, &QObject::destroyed, w, [] {
            if (T::exists())
                T::unload();
        });
    }
    return w;
}
}
