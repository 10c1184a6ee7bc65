/*
 * Keeps a view's selection and its current entry together, and runs one handler per choice. Moves
 * of the current entry arrive through currentChanged; a click that moves nothing arrives through
 * clicked. The view needs its model before either function is called, because setModel brings a
 * new selection model.
 */
#include "dialogs/keptchoice.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>

namespace dialogs {
namespace {
// The entry current when a press came: a click on another one was handled when the press moved to it.
class PressWatch : public QObject
{
public:
    explicit PressWatch(QAbstractItemView *view) : QObject(view), m_view(view) { view->viewport()->installEventFilter(this); }
    QPersistentModelIndex before;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonPress)
            before = m_view->currentIndex();
        return false;
    }

private:
    QAbstractItemView *m_view;
};
}

void keepChoiceShown(QAbstractItemView *view)
{
    QItemSelectionModel *choice = view->selectionModel();
    QObject::connect(choice, &QItemSelectionModel::selectionChanged, view, [view, choice] {
        const QModelIndex current = view->currentIndex();
        // Selecting again emits selectionChanged once more; by then there is a selection, so it
        // ends there.
        if (!choice->hasSelection() && current.isValid())
            choice->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    });
}

void onChoice(QAbstractItemView *view, std::function<void(const QModelIndex &)> handler)
{
    keepChoiceShown(view);
    auto *press = new PressWatch(view);
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, view,
                     [view, handler](const QModelIndex &now) {
                         if (now.isValid() && !view->signalsBlocked())
                             handler(now);
                     });
    QObject::connect(view, &QAbstractItemView::clicked, view, [press, handler](const QModelIndex &clicked) {
        // With row 2 current, a click on row 5 runs the handler through currentChanged; before is
        // still row 2, so nothing runs here. A second click on row 5 finds them equal and runs it.
        if (clicked.isValid() && press->before == clicked)
            handler(clicked);
    });
}
}
