#pragma once
// Runs a change of a scroll area's own with the repaints it marks on the viewport left out, for
// changes the caller knows alter nothing on screen (a current cell or a selection the grid does not
// show). A scroll the change makes is not moved on screen then, so the viewport is repainted whole.

#include <QAbstractScrollArea>
#include <QPoint>
#include <QScrollBar>

namespace controls {

template <typename Change> void withoutRepaint(QAbstractScrollArea* view, Change change)
{
    QWidget* cells = view->viewport();
    const bool off = cells->testAttribute(Qt::WA_UpdatesDisabled);
    const QPoint scrolled(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
    // the attribute itself: setUpdatesEnabled(true) would repaint the whole viewport
    cells->setAttribute(Qt::WA_UpdatesDisabled, true);
    change();
    cells->setAttribute(Qt::WA_UpdatesDisabled, off);
    if (scrolled != QPoint(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value()))
        cells->update();
}

} // namespace controls
