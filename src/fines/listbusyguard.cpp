#include "fines/listbusyguard.h"

#include "controls/spreadsheet.h"
#include "dialogs/inputguard.h"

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
    // a code scanned into the list meanwhile is refused whole, as the window's boxes refuse it
    if (m_busy() && dialogs::refusedAsBusyInput(watched, event))
        return true;
    return QObject::eventFilter(watched, event);
}
}
