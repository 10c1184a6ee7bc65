/*
 * Pushes and pops the wait cursor on Qt's application-wide override stack, each guard noting in a
 * flag whether it owes the opposite step.
 */
#include "platform/busycursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace platform {

BusyCursor::BusyCursor()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_on = true;
    }
}

BusyCursor::~BusyCursor() { release(); }

void BusyCursor::release()
{
    if (!m_on)
        return;
    // Cleared first, so the destructor after an early release() cannot pop an outer scope's
    // cursor.
    m_on = false;
    // a reported database error has already taken every pointer back
    if (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

BusyCursorLifted::BusyCursorLifted()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    const QCursor *shown = QGuiApplication::overrideCursor();
    // Another override shape on top stays, and the destructor then pushes nothing.
    if (shown && shown->shape() == Qt::WaitCursor) {
        QGuiApplication::restoreOverrideCursor();
        m_lifted = true;
    }
}

BusyCursorLifted::~BusyCursorLifted()
{
    if (m_lifted)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}
}
