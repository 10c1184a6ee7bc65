#include "fines/listbusyguard.h"

#include "controls/spreadsheet.h"
#include "dialogs/windowkit.h"

#include <QEvent>
#include <QTableView>

namespace fines {

ListBusyGuard::ListBusyGuard(controls::SpreadSheet *list, std::function<bool()> busy)
    : QObject(list), m_busy(std::move(busy))
{
    list->view()->installEventFilter(this);
    list->view()->viewport()->installEventFilter(this);
}

bool ListBusyGuard::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
        if (dialogs::refuseWhenBusy(m_busy()))
            return true;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
}
