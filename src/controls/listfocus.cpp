#include "controls/listfocus.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace controls {
namespace {
QHash<const QWidget*, QPointer<QWidget>>& listsLeft()
{
    static QHash<const QWidget*, QPointer<QWidget>> lists;
    return lists;
}
}

void noteListLeft(QWidget* list)
{
    auto& lists = listsLeft();
    lists.removeIf([](const auto& entry) { return entry.value().isNull(); });
    lists.insert(list->window(), list);
}

QWidget* lastListLeft(const QWidget* window)
{
    QWidget* list = listsLeft().value(window);
    // an address of a window gone may have been given to another one since
    return list && list->window() == window ? list : nullptr;
}
}
