/*
 * Filters the events of a list and its viewport: presses and keys are refused while the busy
 * callback returns true, and a release queues the check callback for the next turn of the event
 * loop, after the list has handled that release itself.
 */
#include "fines/choicewatch.h"

#include "controls/spreadsheet.h"
#include "dialogs/windowkit.h"

#include <QEvent>
#include <QPointer>
#include <QTableView>
#include <QTimer>

namespace fines {

ChoiceWatch::ChoiceWatch(controls::SpreadSheet *list, std::function<bool()> busy, std::function<void()> check)
    : QObject(list), m_busy(std::move(busy)), m_check(std::move(check))
{
    list->view()->installEventFilter(this);
    list->view()->viewport()->installEventFilter(this);
}

bool ChoiceWatch::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
        // Returning true swallows the event, so the list never sees the press.
        if (dialogs::refuseWhenBusy(m_busy()))
            return true;
        break;
    case QEvent::MouseButtonRelease:
    case QEvent::KeyRelease:
        QTimer::singleShot(0, this, [self = QPointer<ChoiceWatch>(this)] {
            if (self)
                self->m_check();
        });
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
}
