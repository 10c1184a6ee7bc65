#include "dialogs/inputguard.h"

#include "platform/sound.h"

#include <QCoreApplication>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWidget>

namespace dialogs {
namespace {
class BusyInputFilter : public QObject
{
public:
    BusyInputFilter(QObject *parent, const bool &busy) : QObject(parent), m_busy(busy) {}

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (!m_busy)
            return false;
        switch (e->type()) {
        case QEvent::KeyPress: {
            if (onlyMovesOn(static_cast<QKeyEvent *>(e)->key()))
                return false;
            platform::beep();
            return true;
        }
        case QEvent::InputMethod: {
            // committed text is refused as typed keys are; the composition shown meanwhile is no input
            auto *im = static_cast<QInputMethodEvent *>(e);
            if (im->commitString().isEmpty())
                return false;
            platform::beep();
            QInputMethodEvent composing(im->preeditString(), im->attributes());
            QCoreApplication::sendEvent(watched, &composing);
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            platform::beep();
            return true;
        case QEvent::KeyRelease:
        case QEvent::MouseButtonRelease:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
        }
    }

private:
    const bool &m_busy;
};

class EscapeFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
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

void refuseInputWhileBusy(const QList<QWidget *> &controls, const bool &busy)
{
    for (QWidget *w : controls)
        w->installEventFilter(new BusyInputFilter(w, busy));
}

void keepOpenOnEscape(QWidget *window) { window->installEventFilter(new EscapeFilter(window)); }
}
