/*
 * Keeps input from a control by event filters that swallow it before the control sees it. While
 * the caller's flag is true, a filter passes each event to refusedAsBusyInput, which decides by
 * event type and does the beeping or hands the key to the scan gate. The filters hold a reference
 * to the flag, so a change takes effect at the next event with nothing reinstalled.
 */
#include "dialogs/inputguard.h"

#include "platform/inputwait.h"
#include "platform/sound.h"

#include <QCoreApplication>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWidget>

namespace dialogs {
namespace {
const char kGuarded[] = "zoviBusyInputGuarded";

class BusyInputFilter : public QObject
{
public:
    BusyInputFilter(QWidget *parent, const bool &busy, bool inside) : QObject(parent), m_busy(busy), m_inside(inside)
    {
        // The mark lets guard() skip a widget already covered: guarding a child covers its own
        // descendants too, and the outer loop then meets them again.
        parent->setProperty(kGuarded, true);
        if (inside)
            for (QWidget *w : parent->findChildren<QWidget *>())
                guard(w);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        // a box made inside later (a grid's cell editor) is guarded as it first shows
        if (m_inside && e->type() == QEvent::ChildPolished)
            if (auto *w = qobject_cast<QWidget *>(static_cast<QChildEvent *>(e)->child()))
                guard(w);
        return m_busy && refusedAsBusyInput(watched, e);
    }

private:
    void guard(QWidget *w)
    {
        if (!w->property(kGuarded).toBool())
            w->installEventFilter(new BusyInputFilter(w, m_busy, m_inside));
    }

    const bool &m_busy;
    bool m_inside;
};

class EscapeFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        // True stops the key here, so the window's own Escape handling is not reached.
        return e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape;
    }
};
}

bool onlyMovesOn(int key)
{
    switch (key) {
    case Qt::Key_Tab: case Qt::Key_Backtab:
    case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_Meta: case Qt::Key_AltGr:
        return true;
    default:
        return false;
    }
}

bool refusedAsBusyInput(QObject *watched, QEvent *e)
{
    switch (e->type()) {
    case QEvent::KeyPress: {
        auto *k = static_cast<QKeyEvent *>(e);
        if (onlyMovesOn(k->key()))
            return false;
        // the gate refuses the whole code the key belongs to, also its keys after the run
        platform::refuseKeyOfScan(k);
        return true;
    }
    case QEvent::InputMethod: {
        // committed text is refused as typed keys are; the composition shown meanwhile is no input
        auto *im = static_cast<QInputMethodEvent *>(e);
        // A change of the composition alone commits nothing and goes through.
        if (im->commitString().isEmpty())
            return false;
        platform::beep();
        // The event is sent again without its committed text. It passes this filter once more, now
        // with an empty commit string, and so reaches the control.
        QInputMethodEvent composing(im->preeditString(), im->attributes());
        QCoreApplication::sendEvent(watched, &composing);
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        platform::beep();
        return true;
    // Swallowed without a beep: the press before a release has already sounded.
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

void refuseInputWhileBusy(const QList<QWidget *> &controls, const bool &busy)
{
    for (QWidget *w : controls)
        w->installEventFilter(new BusyInputFilter(w, busy, false));
}

void refuseInputWhileBusyInside(QWidget *control, const bool &busy)
{
    control->installEventFilter(new BusyInputFilter(control, busy, true));
}

void keepOpenOnEscape(QWidget *window) { window->installEventFilter(new EscapeFilter(window)); }
}
