#include "dialogs/inputguard.h"

#include "platform/sound.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace dialogs {
namespace {
class BusyInputFilter : public QObject
{
public:
    BusyInputFilter(QObject *parent, const bool &busy) : QObject(parent), m_busy(busy) {}

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (!m_busy)
            return false;
        switch (e->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(e)->key();
            // moving on, and a modifier held down alone, are no choice
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Shift || key == Qt::Key_Control
                || key == Qt::Key_Alt || key == Qt::Key_Meta || key == Qt::Key_AltGr)
                return false;
            platform::beep();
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

void refuseInputWhileBusy(const QList<QWidget *> &controls, const bool &busy)
{
    for (QWidget *w : controls)
        w->installEventFilter(new BusyInputFilter(w, busy));
}

void keepOpenOnEscape(QWidget *window) { window->installEventFilter(new EscapeFilter(window)); }
}
