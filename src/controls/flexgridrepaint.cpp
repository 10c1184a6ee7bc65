// What a change to the flexible grid repaints. The view keeps what it painted on screen where it
// can: rows that move are moved, and a cell written is repainted only when it no longer looks as it
// was painted. Marks are made as a change happens where they can be: the window's paint request is
// posted with the first mark, and a mark made while the posted events run waits for the paint after
// unless a request is posted for it.

#include "controls/flexgrid_p.h"
#include "controls/foundcell.h"
#include "controls/keptscrollbar.h"
#include "controls/paintrequest.h"
#include "controls/quietrepaint.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <utility>

namespace controls {

namespace {
int layingOut = 0;                           // grids in their posted layout
}

QRect FlexGridView::cellsExtent() const
{
    return QRect(0, 0, horizontalHeader()->length() - horizontalOffset(), verticalHeader()->length() - verticalOffset())
        & viewport()->rect();
}

// The screen shows the view at its present scroll offset.
bool FlexGridView::linedUp() const
{
    return m_shownOffset == QPoint(horizontalOffset(), verticalOffset());
}

QRect FlexGridView::cellsArea() const
{
    if (isRightToLeft() || !linedUp())
        return viewport()->rect();
    return m_shown | cellsExtent();
}

void FlexGridView::updateCells()
{
    viewport()->update(cellsArea());
}

void FlexGridView::showFound(int row, int col)
{
    m_foundGoneAt = -1;
    if (row == m_foundRow && col == m_foundCol)
        return;
    m_foundRow = row;
    m_foundCol = col;
    updateCells();
}

bool FlexGridView::showsFound(int r, int c) const
{
    return m_foundRow >= 0 && r == m_foundRow && (c == m_foundCol || m_grid->m_selectionMode == FlexGrid::SelByRow);
}

void FlexGridView::foundRowMoved(int row)
{
    if (row == m_foundRow)
        return;
    if (row < 0)
        showFound(-1, -1);
    else
        showFound(row, m_foundCol);
}

void FlexGridView::foundRowRemoved(int row)
{
    showFound(-1, -1);
    m_foundGoneAt = row;
}

void FlexGridView::foundGonePlaceMoved(int row, int count)
{
    if (m_foundGoneAt < 0)
        return;
    if (count > 0 && row <= m_foundGoneAt)
        ++m_foundGoneAt;
    else if (count < 0 && row < m_foundGoneAt)
        --m_foundGoneAt;
}

void ShowFoundCell(FlexGrid& grid, int row, int col)
{
    static_cast<FlexGridView*>(grid.view())->showFound(row < 0 ? -1 : row, row < 0 ? -1 : col);
}

FoundPlace FoundCellPlace(const FlexGrid& grid)
{
    const auto* view = static_cast<const FlexGridView*>(grid.view());
    if (view->foundRow() >= 0)
        return {view->foundRow(), false};
    return {view->foundGoneAt(), view->foundGoneAt() >= 0};
}

// The next layout repaints all cells: a change was not followed row by row.
void FlexGridView::repaintAll()
{
    m_allChanged = true;
    updateCells();
    layOutBeforePaint();
}

bool FlexGridView::canMoveRows() const
{
    return isVisible() && viewport()->updatesEnabled() && !isRightToLeft() && !m_grid->m_mergeCells && linedUp();
}

// Moves what is on screen from y on down by dy (up when negative); the band it leaves is repainted.
// Cells on screen lie within m_shown: below and beside it is background, which is left where it is.
void FlexGridView::moveRowsBelow(int y, int dy)
{
    const QRect all = viewport()->rect();
    const int bottom = m_shown.isEmpty() ? 0 : m_shown.bottom() + 1;
    if (dy == 0 || y >= all.height())
        return;
    if (dy < 0)                              // what the moved cells (or the gone ones) leave behind
        viewport()->update(QRect(0, qMax(y, bottom) + dy, all.width(), -dy));
    if (y >= bottom)
        return;
    const int top = qMin(y, y + dy);         // what scrolls stays inside the rectangle given
    const int end = qMin(all.height(), bottom + qMax(dy, 0));
    const int right = qMin(all.width(), m_shown.right() + 1);
    viewport()->scroll(0, dy, QRect(0, top, right, end - top));
    if (dy > 0)
        m_shown.setBottom(end - 1);          // the moved cells show down to there now
}

void FlexGridView::rowsAdded(int first, int count)
{
    // The new rows take their heights before anything moves, so the rows below move once.
    m_sizingNewRows = true;
    for (int r = first; r < first + count; ++r)
        if (!isRowHidden(r))
            setRowHeight(r, twipsToPx(m_grid->rowHeight(r)));
    m_sizingNewRows = false;
    const int y = rowViewportPosition(first);
    if (!canMoveRows() || y < 0) {
        repaintAll();
        return;
    }
    const int last = first + count - 1;
    const int height = rowViewportPosition(last) + rowHeight(last) - y;
    moveRowsBelow(y, height);
    viewport()->update(QRect(0, y, viewport()->width(), height));
    layOutBeforePaint();
}

void FlexGridView::sizeRows(const std::function<void()>& resize)
{
    // Told of each resize while it may paint, the header works out every row's position again, and
    // so does the view to move what is below: quadratic in the rows.
    QHeaderView* rows = verticalHeader();
    const bool updates = rows->updatesEnabled();
    rows->setUpdatesEnabled(false);
    m_sizingNewRows = true;
    resize();
    m_sizingNewRows = false;
    rows->setUpdatesEnabled(updates);
    repaintAll();
}

void FlexGridView::rowsGoing(int first, int count)
{
    m_goingY = canMoveRows() ? rowViewportPosition(first) : -1;
    const int last = first + count - 1;
    m_goingHeight = m_goingY < 0 ? 0 : rowViewportPosition(last) + rowHeight(last) - m_goingY;
}

void FlexGridView::rowsGone()
{
    if (m_goingY < 0 || !canMoveRows()) {
        repaintAll();
        return;
    }
    moveRowsBelow(m_goingY + m_goingHeight, -m_goingHeight);
    m_goingY = -1;
    layOutBeforePaint();
}

void FlexGridView::cellsRearranged()
{
    m_written.clear();                       // all of them are repainted
    repaintAll();
}

void FlexGridView::cellsWritten(const QRect& cells)
{
    if (!isVisible()) {
        m_grid->m_model->cellsChanged(cells.top(), cells.left(), cells.bottom(), cells.right());
        return;
    }
    m_written.append(cells);
    layOutBeforePaint();
    // The comparison runs in a posted call; a repaint it marks goes into this paint only if the
    // window's paint request is already posted, and a written cell may be all that changed.
    if (!m_paintRequested) {
        m_paintRequested = true;
        QCoreApplication::postEvent(window(), new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    }
}

// Marks the written cells that do not look as they were painted. The grid calls it before its rows
// come or go, while the rows written are where they were. The view leaves a changed cell to a layout
// it has pending, which here repaints nothing: such a cell is repainted where the layout puts it.
void FlexGridView::repaintWritten(bool laidOut)
{
    const QList<QRect> written = std::exchange(m_written, {});
    FlexGridModel* model = m_grid->m_model;
    const int rows = qMin(m_grid->rows(), model->rowCount()), cols = qMin(m_grid->cols(), model->columnCount());
    for (const QRect& range : written) {
        for (int r = qMax(0, range.top()); r <= qMin(range.bottom(), rows - 1); ++r) {
            for (int c = qMax(0, range.left()); c <= qMin(range.right(), cols - 1); ++c)
                if (!m_grid->cellAt(r, c).showsAsPainted()) {
                    model->cellsChanged(r, c, r, c);
                    if (!laidOut)
                        m_repaintLaidOut.append(QPersistentModelIndex(model->index(r, c)));
                }
        }
    }
}

void FlexGridView::sectionsShownOrHidden()
{
    repaintAll();
    m_sectionsResized = true;
}

void FlexGridView::sectionResized(Qt::Orientation o, int section, int oldSize, int newSize)
{
    m_sectionsResized = true;
    layOutBeforePaint();
    if (m_sizingNewRows)
        return;                              // nothing of them is on screen yet
    const QRect all = viewport()->rect();
    if (o == Qt::Vertical) {
        const int y = rowViewportPosition(section);
        if (canMoveRows() && y >= 0) {
            moveRowsBelow(y + oldSize, newSize - oldSize);
            viewport()->update(QRect(0, y, all.width(), newSize));
        } else {
            viewport()->update(m_grid->m_mergeCells ? all : QRect(0, y, all.width(), all.height() - y) & cellsArea());
        }
        return;
    }
    // the columns from the resized one on move sideways: repainted
    const int x = columnViewportPosition(section);
    const QRect moved = isRightToLeft() ? QRect(0, 0, x + columnWidth(section), all.height())
                                        : QRect(x, 0, all.width() - x, all.height());
    viewport()->update(m_grid->m_mergeCells ? all : moved.normalized() & cellsArea());
}

void FlexGridView::paintEvent(QPaintEvent* e)
{
    const QRect cells = cellsExtent();
    // What is repainted outside the cells becomes background.
    m_shown = (QRegion(m_shown) - e->region()).boundingRect() | cells;
    m_shownOffset = QPoint(horizontalOffset(), verticalOffset());
    // Each cell paints its own background (the area is painted opaque, not filled first); the
    // rest shows the view's.
    const QRegion rest = isRightToLeft() ? e->region() : e->region() - cells;
    if (!rest.isEmpty()) {
        QPainter p(viewport());
        const QBrush background = viewport()->palette().brush(viewport()->backgroundRole());
        for (const QRect& r : rest)
            p.fillRect(r, background);
    }
    QTableView::paintEvent(e);
}

bool FlexGridView::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
        m_allChanged = true;                 // the view lays itself out again for these
        break;
    case QEvent::MetaCall:                   // the posted layout, and the area's queued showing or hiding of a bar
    case QEvent::LayoutRequest:
    case QEvent::Resize: {
        const BarBoxesInPlace boxes(this);
        return QTableView::event(e);
    }
    default:
        break;
    }
    return QTableView::event(e);
}

void FlexGridView::updateGeometries()
{
    const BarBoxesInPlace boxes(this);
    QTableView::updateGeometries();
}

// Whether the current cell and the selection look any different from other cells.
bool FlexGridView::showsSelection() const
{
    return m_grid->showsChosenRows() || (m_grid->showsFocusFrame() && (hasFocus() || viewport()->hasFocus()));
}

void FlexGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (showsSelection()) {
        QTableView::currentChanged(current, previous);
        return;
    }
    // The program moved a current cell that does not show, with no cell open: all that is left to do
    // is scrolling it into view, which needs the rows laid out. While the program is still changing
    // them (a layout is posted), asking where the cell is would lay them out now and again for the
    // paint, so the scroll waits for the layout before the paint.
    if (m_grid->m_syncing && m_layOutPosted && isVisible() && state() == NoState && m_grid->m_editRow < 0
        && !QAccessible::isActive()) {
        m_scrollToCurrent = true;
        layOutBeforePaint();
        return;
    }
    m_scrollToCurrent = false;
    withoutRepaint(this, [&] { QTableView::currentChanged(current, previous); });
}

// Where a cell is needs the rows laid out: while the program changes them, a scroll it asks for is
// done with the layout before the paint (or when a position is asked for).
void FlexGridView::scrollBeforePaint(const QModelIndex& index)
{
    if (!isVisible() || !m_layOutPosted) {
        scrollTo(index);
        return;
    }
    m_scrollTarget = index;
    layOutBeforePaint();
}

void FlexGridView::scrollNow()
{
    if (std::exchange(m_scrollToCurrent, false)) {
        const QModelIndex current = currentIndex();
        if (current.isValid() && hasAutoScroll() && isVisible())
            withoutRepaint(this, [&] { scrollTo(current); });
    }
    if (m_scrollTarget.isValid()) {
        const QModelIndex target = std::exchange(m_scrollTarget, QPersistentModelIndex());
        scrollTo(target);
    }
}

void FlexGridView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (showsSelection())
        QTableView::selectionChanged(selected, deselected);
    else
        withoutRepaint(this, [&] { QTableView::selectionChanged(selected, deselected); });
}

// A new layout would repaint the whole view; the changes that led to it have marked what they
// alter, and outside the cells' area the view is background before and after.
void FlexGridView::doItemsLayout()
{
    withoutRepaint(this, [this] { QTableView::doItemsLayout(); });
    m_sectionsResized = false;               // its updateGeometries() took in the resized sections
    if (m_allChanged || !linedUp())
        updateCells();
    m_allChanged = false;
}

void FlexGridView::layOutBeforePaint()
{
    if (m_layOutPosted)
        return;
    m_layOutPosted = true;
    QMetaObject::invokeMethod(this, [this] { layOut(); }, Qt::QueuedConnection);
    // The window's paint request goes behind the layout, but not from a layout: the request already
    // waits behind that, and moving it would put off the whole paint for a follow-up that seldom
    // changes anything.
    if (isVisible() && layingOut == 0) {
        postPaintBehind(window());
        m_paintRequested = true;
    }
}

void FlexGridView::layOut()
{
    ++layingOut;
    const auto done = qScopeGuard([] { --layingOut; });
    m_grid->fitColsNow();                    // its new widths are laid out below
    m_layOutPosted = false;
    m_paintRequested = false;
    const QPoint scrolled(horizontalScrollBar()->value(), verticalScrollBar()->value());
    executeDelayedItemsLayout();
    if (m_sectionsResized) {
        m_sectionsResized = false;
        updateGeometries();                  // what QTableView's timer does for resized sections
    }
    repaintWritten(true);
    // The new scroll ranges show or hide a bar only through a queued call, which would also come
    // after the paint; laying the children out again settles the bars now.
    const auto mismatched = [this](const QScrollBar* bar, Qt::ScrollBarPolicy policy) {
        return policy == Qt::ScrollBarAsNeeded && (bar->minimum() < bar->maximum()) != bar->isVisibleTo(this);
    };
    if (isVisible()
        && (mismatched(horizontalScrollBar(), horizontalScrollBarPolicy())
            || mismatched(verticalScrollBar(), verticalScrollBarPolicy())))
        setViewportMargins(viewportMargins());
    // new ranges moved the view: every cell is somewhere else now
    if (scrolled != QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()))
        viewport()->update();
    scrollNow();                             // moves what is on screen, as a scroll does
    for (const QPersistentModelIndex& cell : std::exchange(m_repaintLaidOut, {}))
        if (cell.isValid())
            viewport()->update(visualRect(cell));
}

} // namespace controls
