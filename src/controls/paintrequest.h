#pragma once
// The window's paint request, posted behind the calls posted before it.

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace controls {

// A posted call of normal priority runs before the window's paint request, which waits at low: but
// Qt queues a new event ahead of a lower one only while it is not delivering posted events (a change
// made by a posted event, a key among them) and has not just delivered one kind alone (the deferred
// deletes). A request posted earlier would then paint the window before the call marks what it
// changes, and that in a second pass. So the request is taken back and posted again, behind.
inline void postPaintBehind(QWidget* window)
{
    QCoreApplication::removePostedEvents(window, QEvent::UpdateRequest);
    QCoreApplication::postEvent(window, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
}

} // namespace controls
