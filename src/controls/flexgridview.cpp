/*
 * Shows a grid's cells and carries the user's input back to it, through a Qt model, view and
 * delegate that all work on one FlexGrid. The model reads each value from the grid and is told of
 * added, removed or changed cells, passing this on to Qt and the view. The view turns mouse and
 * key events into the grid's signals, raising beforeSelChange before Qt moves the selection on a
 * press or key and calling syncFromView() after it. An edit runs through the view's edit(), the
 * delegate's createEditor() and setEditorData(), then setModelData() and the model's setData().
 * The forced and edited cell numbers live on the grid and are reset when an editor is destroyed.
 */
#include "controls/flexgrid_p.h"
#include "controls/celltext.h"
#include "controls/listfocus.h"
#include "controls/keptscrollbar.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QToolButton>
#include <utility>

namespace controls {

// Splits a list at its bars, keeping the order. An item such as "#12;North" gives the pair "12"
// and "North"; a plain "North" gives "North" twice, so what is shown is also what is stored.
QVector<ComboEntry> parseComboList(const QString& list)
{
    QVector<ComboEntry> out;
    // Splitting an empty string would yield one empty item, so an empty list must leave here to
    // give no entries.
    if (list.isEmpty())
        return out;
    for (const QString& item : list.split(QLatin1Char('|'))) {
        if (item.startsWith(QLatin1Char('#'))) {
            const int semi = item.indexOf(QLatin1Char(';'));
            // An item starting with # but holding no semicolon gets -1 here and is taken whole as
            // a plain item, # included.
            if (semi > 0) {
                out.push_back({item.mid(1, semi - 1), item.mid(semi + 1)});
                continue;
            }
        }
        out.push_back({item, item});
    }
    return out;
}

// ---- model -------------------------------------------------------------------------------------

bool FlexGridModel::inGrid(int r, int c) const
{
    // The test uses the grid's own counts, not m_rows and m_cols: those are what Qt has been told
    // and can differ while a change is being passed on.
    return r >= 0 && c >= 0 && r < m_grid->rows() && c < m_grid->cols();
}

QVariant FlexGridModel::data(const QModelIndex& index, int role) const
{
    const int r = index.row(), c = index.column();
    if (!inGrid(r, c))
        return {};
    const bool boolCell = m_grid->isTickCell(r, c);
    switch (role) {
    case Qt::DisplayRole:
        // A tick cell gives no display text, since the delegate draws a box in its place; its
        // stored text can still be had through EditRole.
        return boolCell ? QString() : m_grid->displayText(r, c);
    case Qt::EditRole:
        return m_grid->text(r, c);
    case Qt::CheckStateRole:
        if (boolCell)
            return m_grid->checked(r, c) ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

// Both the delegate's text edits and check state changes end here. The value is written first, so
// a handler of afterEdit already reads the new one; an unsupported role or a cell outside the grid
// changes nothing and raises no signal.
bool FlexGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const int r = index.row(), c = index.column();
    if (!inGrid(r, c))
        return false;
    if (role == Qt::CheckStateRole)
        m_grid->setChecked(r, c, value.toInt() == Qt::Checked);
    else if (role == Qt::EditRole)
        m_grid->setText(r, c, value.toString());
    else
        return false;
    emit m_grid->afterEdit(r, c);
    return true;
}

Qt::ItemFlags FlexGridModel::flags(const QModelIndex& index) const
{
    const int r = index.row(), c = index.column();
    if (!inGrid(r, c))
        return Qt::NoItemFlags;
    // The forced cell is tested before the fixed and editable rules, so it can be edited even in a
    // fixed row or in a grid that is not editable.
    if (r == m_grid->m_forcedRow && c == m_grid->m_forcedCol)
        return Qt::ItemIsEnabled | Qt::ItemIsEditable;
    if (m_grid->isFixed(r, c))
        return Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_grid->m_editable) {
        f |= Qt::ItemIsEditable;
        if (m_grid->m_cols[c].dataType == FlexGrid::TypeBoolean)
            f |= Qt::ItemIsUserCheckable;
    }
    return f;
}

FlexGridView* FlexGridModel::view() const
{
    return m_grid->m_view;
}

// Takes both counts from the grid afresh and resets the model, which drops the view's current cell
// and selection along with every persistent index. The view may not exist yet, hence the test.
void FlexGridModel::resync()
{
    beginResetModel();
    m_rows = m_grid->rows();
    m_cols = m_grid->cols();
    endResetModel();
    if (view())
        view()->cellsRearranged();
}

void FlexGridModel::rowsInserted(int first, int count)
{
    // Qt wants the last row inclusive: two rows put in at 3 are 3 to 4. The count must be at least
    // 1, and m_rows may change only between the begin and end calls, when Qt expects it.
    beginInsertRows({}, first, first + count - 1);
    m_rows += count;
    endInsertRows();
    view()->rowsAdded(first, count);
}

void FlexGridModel::rowsRemoved(int first, int count)
{
    // The view is told twice: here while the model still holds the rows, and by rowsGone() once
    // they are out. Swapping these steps would have the view look up rows that no longer exist.
    view()->rowsGoing(first, count);
    beginRemoveRows({}, first, first + count - 1);
    m_rows -= count;
    endRemoveRows();
    view()->rowsGone();
}

void FlexGridModel::colsInserted(int first, int count)
{
    beginInsertColumns({}, first, first + count - 1);
    m_cols += count;
    endInsertColumns();
    view()->cellsRearranged();
}

void FlexGridModel::colsRemoved(int first, int count)
{
    beginRemoveColumns({}, first, first + count - 1);
    m_cols -= count;
    endRemoveColumns();
    view()->cellsRearranged();
}

void FlexGridModel::cellsChanged(int r1, int c1, int r2, int c2)
{
    // The range is cut to the counts Qt knows, so callers may pass ends beyond the last row or
    // column; a range left empty sends no signal.
    r2 = qMin(r2, m_rows - 1);
    c2 = qMin(c2, m_cols - 1);
    if (r1 <= r2 && c1 <= c2)
        emit dataChanged(index(r1, c1), index(r2, c2));
}

// ---- view --------------------------------------------------------------------------------------

FlexGridView::FlexGridView(FlexGrid* g) : QTableView(g), m_grid(g)
{
    setObjectName(QStringLiteral("flexGridView"));
    keepScrollBarPictures(this);
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, &FlexGridView::horizontalScrollbarAction);
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, &FlexGridView::verticalScrollbarAction);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &FlexGridView::horizontalScrollbarValueChanged);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &FlexGridView::verticalScrollbarValueChanged);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // Qt's default minimum would keep narrow columns and low rows wider than the grid asks for.
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setMinimumSectionSize(0);
    setShowGrid(false);                              // the delegate draws the lines of each style
    // Move events must come with no button held as well, for the resize cursor over borders and
    // for the row and column under the mouse.
    setMouseTracking(true);
    setEditTriggers(NoEditTriggers);
    setWordWrap(false);
    setTabKeyNavigation(false);
    // Cells stay where they are when the area grows or shrinks (a scroll bar coming or going): only
    // what comes into view is painted. A stretched last column repaints through its resize.
    viewport()->setAttribute(Qt::WA_StaticContents);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);      // see paintEvent()

    // QTableView lays out resized rows and columns from a zero timer, which runs after the window
    // has painted: the window would show the old sizes first and paint everything again after. The
    // view does that work itself, in a posted call that comes before the paint.
    const bool cols = disconnect(horizontalHeader(), SIGNAL(sectionResized(int,int,int)), this, SLOT(columnResized(int,int,int)));
    const bool rows = disconnect(verticalHeader(), SIGNAL(sectionResized(int,int,int)), this, SLOT(rowResized(int,int,int)));
    if (cols)
        connect(horizontalHeader(), &QHeaderView::sectionResized, this,
                [this](int c, int oldSize, int newSize) { sectionResized(Qt::Horizontal, c, oldSize, newSize); });
    if (rows)
        connect(verticalHeader(), &QHeaderView::sectionResized, this,
                [this](int r, int oldSize, int newSize) { sectionResized(Qt::Vertical, r, oldSize, newSize); });
}

// Events come in viewport coordinates, while the grid's signals report positions from the grid's
// own corner, so the viewport's offset is added before the change to twips.
QPoint FlexGridView::toGridTwips(const QPointF& p) const
{
    const QPoint inGrid = viewport()->mapTo(m_grid, p.toPoint());
    return QPoint(pxToTwips(inGrid.x()), pxToTwips(inGrid.y()));
}

// Records the cell under the mouse, or -1 for both row and column over the empty area. The
// handlers call it before raising their signals so that listeners read the current cell.
void FlexGridView::trackMouse(const QPointF& p)
{
    const QModelIndex idx = indexAt(p.toPoint());
    m_grid->m_mouseRow = idx.isValid() ? idx.row() : -1;
    m_grid->m_mouseCol = idx.isValid() ? idx.column() : -1;
}

namespace {
constexpr int kBorderGrip = 3;      // pixels either side of a border that take hold of it
constexpr int kMinSectionPx = 4;    // a dragged border stops here: the section never vanishes
}

// Finds the section whose right or lower border lies under p. Columns are gripped only within the
// fixed rows and rows only within the fixed columns; where both overlap, a column border wins. o
// and section are set only when the result is true.
bool FlexGridView::borderAt(const QPoint& p, Qt::Orientation& o, int& section) const
{
    const int mode = m_grid->m_userResize;
    if (mode == FlexGrid::ResizeNone)
        return false;
    // the nearest shown border to pos among section s and the shown section before it
    auto near = [](int pos, int s, int count, const std::function<bool(int)>& hidden,
                   const std::function<int(int)>& start, const std::function<int(int)>& size) {
        if (s < 0) {
            // past the last section: its end border may still be within reach
            s = count - 1;
            // Hidden sections at the end have no border to grip, so the last shown one is used;
            // with none shown the answer is -1.
            while (s >= 0 && hidden(s))
                --s;
            if (s < 0)
                return -1;
            return std::abs(start(s) + size(s) - pos) <= kBorderGrip ? s : -1;
        }
        // For a section starting at 100 and 60 wide, 157 and beyond take its own end border, 100
        // to 103 take the border of the shown section before it, and 104 to 156 take none. The end
        // border is tested first, so a very narrow section can still be widened.
        if (start(s) + size(s) - pos <= kBorderGrip)
            return s;
        if (pos - start(s) <= kBorderGrip) {
            // The start of a section is the end border of the one before. Hidden ones are passed
            // over, and at the first shown section this ends at -1, which the callers read as no
            // border.
            int before = s - 1;
            while (before >= 0 && hidden(before))
                --before;
            return before;
        }
        return -1;
    };
    const int r = rowAt(p.y()), c = columnAt(p.x());
    if ((mode & FlexGrid::ResizeColumns) && r >= 0 && r < m_grid->m_fixedRows) {
        const int found = near(p.x(), c, m_grid->cols(), [this](int i) { return isColumnHidden(i); },
                               [this](int i) { return columnViewportPosition(i); },
                               [this](int i) { return columnWidth(i); });
        if (found >= 0) {
            o = Qt::Horizontal;
            section = found;
            return true;
        }
    }
    if ((mode & FlexGrid::ResizeRows) && c >= 0 && c < m_grid->m_fixedCols) {
        const int found = near(p.y(), r, m_grid->rows(), [this](int i) { return isRowHidden(i); },
                               [this](int i) { return rowViewportPosition(i); },
                               [this](int i) { return rowHeight(i); });
        if (found >= 0) {
            o = Qt::Vertical;
            section = found;
            return true;
        }
    }
    return false;
}

void FlexGridView::dragBorderTo(const QPoint& p)
{
    const bool cols = m_border.orientation == Qt::Horizontal;
    // The size is reckoned from the press, not from the last move, so rounding to twips does not
    // add up. A column 60 wide gripped at 158 becomes 80 at 178; at 90 the sum is -8 and the
    // minimum of 4 holds.
    const int px = qMax(kMinSectionPx, m_border.size + (cols ? p.x() : p.y()) - m_border.from);
    if (cols)
        m_grid->setColWidth(m_border.section, pxToTwips(px));
    else
        m_grid->setRowHeight(m_border.section, pxToTwips(px));
}

// A press is taken as a border grip, a press on a fixed cell, or an ordinary cell press, in that
// order. The border must come first because borders are gripped inside fixed cells, where the
// press would otherwise sort or start a column drag.
void FlexGridView::mousePressEvent(QMouseEvent* e)
{
    trackMouse(e->position());
    const int r = m_grid->m_mouseRow, c = m_grid->m_mouseCol;
    Qt::Orientation o;
    int section;
    if (e->button() == Qt::LeftButton && borderAt(e->position().toPoint(), o, section)) {
        const bool cols = o == Qt::Horizontal;
        // Keeps the position and size at the press, from which dragBorderTo() works out each new
        // size. A section of 0 or more marks the drag as running.
        m_border = {o, section, cols ? e->position().toPoint().x() : e->position().toPoint().y(),
                    cols ? columnWidth(section) : rowHeight(section)};
        // Qt's press handling is not reached on this path, so the focus is taken here. No
        // mousePressed signal is raised for a border grip either.
        setFocus(Qt::MouseFocusReason);
        return;
    }
    if (r >= 0 && c >= 0 && m_grid->isFixed(r, c)) {
        // a press on a fixed cell moves no selection; with the explorer bar a header press sorts, at
        // once, or at the release when the column could be dragged away instead
        if (e->button() == Qt::LeftButton && r < m_grid->m_fixedRows) {
            if (m_grid->m_userMove)
                m_headerDrag = {c, e->position().toPoint(), false};
            else if (m_grid->m_explorerBar != FlexGrid::ExplorerNone)
                m_grid->headerClicked(c);
        }
        setFocus(Qt::MouseFocusReason);
    } else {
        // The signal has to come before Qt's handler, which moves the selection; syncFromView()
        // has to come after it, when the view holds the new one.
        emit m_grid->beforeSelChange();
        QTableView::mousePressEvent(e);
        m_grid->syncFromView();
        const QModelIndex at = indexAt(e->position().toPoint());
        // Remembers the tick box pressed, for the release to compare with. Any other press on an
        // ordinary cell clears it.
        m_tickPressed = e->button() == Qt::LeftButton && onTickBox(at, e->position()) ? at : QModelIndex();
    }
    const QPoint tw = toGridTwips(e->position());
    // The flag holds only while the signal's handlers run; the rollback puts the old value back on
    // leaving the method.
    const QScopedValueRollback<bool> overFixed(m_grid->m_mouseOnFixedRow, overFixedRow());
    emit m_grid->mousePressed(mouseButtonCode(e->button()), shiftMask(e->modifiers()), tw.x(), tw.y());
}

void FlexGridView::mouseReleaseEvent(QMouseEvent* e)
{
    if (m_border.section >= 0) {
        dragBorderTo(e->position().toPoint());
        const int section = m_border.section;
        const bool cols = m_border.orientation == Qt::Horizontal;
        // The drag is ended before the signal, so a handler that causes further mouse events finds
        // none running. The signal carries -1 for the direction not resized: column 2 gives (-1,
        // 2), row 5 gives (5, -1).
        m_border.section = -1;
        emit m_grid->afterUserResize(cols ? -1 : section, cols ? section : -1);
        return;
    }
    if (m_headerDrag.col >= 0 && e->button() == Qt::LeftButton) {
        // Works from a copy and clears the drag first, since sorting, moving and their handlers
        // may run code that comes back to the view.
        const HeaderDrag drag = m_headerDrag;
        m_headerDrag.col = -1;
        viewport()->unsetCursor();
        const QPoint at = e->position().toPoint();
        if (!drag.moving) {
            // The press never became a drag, so it counts as a header click. The column is checked
            // against the count again because columns may have gone since the press.
            if (m_grid->m_explorerBar != FlexGrid::ExplorerNone && drag.col < m_grid->cols())
                m_grid->headerClicked(drag.col);
        } else if (viewport()->rect().contains(at)) {
            // the column under the drop, whatever row or merged block it is over
            const int to = columnAt(at.x());
            if (to >= 0 && to != drag.col && drag.col < m_grid->cols() && to < m_grid->cols()) {
                bool cancel = false;
                emit m_grid->beforeUserMove(drag.col, to, cancel);
                // A handler of beforeUserMove can refuse the move by setting cancel; the column
                // then stays and afterUserMove is not raised.
                if (!cancel) {
                    m_grid->moveColumn(drag.col, to);
                    emit m_grid->afterUserMove(drag.col, to);
                }
            }
        }
    }
    QTableView::mouseReleaseEvent(e);
    trackMouse(e->position());
    // a tick toggles when the button goes down and comes up on its box, as a check box does
    const QPersistentModelIndex tick = std::exchange(m_tickPressed, {});
    if (e->button() == Qt::LeftButton && tick.isValid() && indexAt(e->position().toPoint()) == tick
        && onTickBox(tick, e->position()))
        m_grid->tickByUser(tick.row(), tick.column());
    const QPoint tw = toGridTwips(e->position());
    const QScopedValueRollback<bool> overFixed(m_grid->m_mouseOnFixedRow, overFixedRow());
    emit m_grid->mouseReleased(mouseButtonCode(e->button()), shiftMask(e->modifiers()), tw.x(), tw.y());
    emit m_grid->clicked();
}

void FlexGridView::mouseDoubleClickEvent(QMouseEvent* e)
{
    trackMouse(e->position());
    const int r = m_grid->m_mouseRow, c = m_grid->m_mouseCol;
    // Qt's handling is left out over fixed cells, so a double click there starts no edit;
    // doubleClicked is raised all the same.
    if (!(r >= 0 && c >= 0 && m_grid->isFixed(r, c)))
        QTableView::mouseDoubleClickEvent(e);
    const QScopedValueRollback<bool> overFixed(m_grid->m_mouseOnFixedRow, overFixedRow());
    emit m_grid->doubleClicked();
}

bool FlexGridView::overFixedRow() const
{
    return m_grid->m_mouseRow >= 0 && m_grid->m_mouseRow < m_grid->m_fixedRows;
}

// A border drag takes the move entirely, and so does a header drag once it is under way. Otherwise
// the cursor is set, the cell under the mouse is noted, and the signals go out before Qt extends
// the selection.
void FlexGridView::mouseMoveEvent(QMouseEvent* e)
{
    if (m_border.section >= 0) {
        dragBorderTo(e->position().toPoint());
        return;
    }
    if (m_headerDrag.col >= 0 && (e->buttons() & Qt::LeftButton)) {
        // Until the mouse has gone the platform's drag distance the press may still be a click,
        // which mouseReleaseEvent() tells apart by this flag.
        if (!m_headerDrag.moving
            && (e->position().toPoint() - m_headerDrag.from).manhattanLength() >= QApplication::startDragDistance()) {
            m_headerDrag.moving = true;
            viewport()->setCursor(Qt::ClosedHandCursor);
        }
        // Returning here keeps Qt from selecting cells while a column is carried across them.
        if (m_headerDrag.moving)
            return;
    }
    if (m_grid->m_userResize != FlexGrid::ResizeNone && !(e->buttons() & Qt::LeftButton)) {
        Qt::Orientation o;
        int section;
        if (borderAt(e->position().toPoint(), o, section))
            viewport()->setCursor(o == Qt::Horizontal ? Qt::SplitHCursor : Qt::SplitVCursor);
        else
            viewport()->unsetCursor();
    }
    trackMouse(e->position());
    // a drag that reaches another cell is about to change the selection
    const int r = m_grid->m_mouseRow, c = m_grid->m_mouseCol;
    // Compared with the end of the present selection, so moves within the same cell raise nothing.
    if ((e->buttons() & Qt::LeftButton) && r >= 0 && c >= 0 && (r != m_grid->m_rowSel || c != m_grid->m_colSel))
        emit m_grid->beforeSelChange();
    const QPoint tw = toGridTwips(e->position());
    emit m_grid->mouseMoved(mouseButtonCode(e->buttons()), shiftMask(e->modifiers()), tw.x(), tw.y());
    QTableView::mouseMoveEvent(e);
}

void FlexGridView::leaveEvent(QEvent* e)
{
    m_grid->m_mouseRow = m_grid->m_mouseCol = -1;
    QTableView::leaveEvent(e);
}

void FlexGridView::keyPressEvent(QKeyEvent* e)
{
    const int original = vkFromQtKey(e->key());
    int vk = original;
    // The handler can set vk to 0 to swallow the key. Any other change to it has no effect, as Qt
    // gets the original event, and a key whose code was 0 from the start is passed on.
    emit m_grid->keyPressed(vk, shiftMask(e->modifiers()));
    if (original != 0 && vk == 0)
        return;                                      // the handler swallowed the key
    switch (e->key()) {
    case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_Left: case Qt::Key_Right:
    case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Home: case Qt::Key_End:
        emit m_grid->beforeSelChange();
        break;
    default:
        break;
    }
    // A list box's window hears a choice changed by a key (arrows, Shift with them, Ctrl+A, Space, a
    // typed letter) as it hears one changed by a click: its click handling runs for every change.
    QVector<bool> chosenBefore;
    // Notes which rows are chosen before Qt handles the key, to be compared afterwards; other
    // selection modes skip the cost.
    if (m_grid->m_selectionMode == FlexGrid::SelListBox)
        for (const FlexGrid::Row& row : std::as_const(m_grid->m_rows))
            chosenBefore << row.selected;
    QTableView::keyPressEvent(e);
    m_grid->syncFromView();
    if (m_grid->m_selectionMode != FlexGrid::SelListBox)
        return;
    // A changed row count, as when a handler refills the list, counts as a change by itself and
    // also keeps the loop from reading past the rows.
    bool changed = chosenBefore.size() != m_grid->m_rows.size();
    for (int r = 0; !changed && r < chosenBefore.size(); ++r)
        changed = chosenBefore[r] != m_grid->m_rows[r].selected;
    if (changed)
        emit m_grid->clicked();
}

void FlexGridView::keyReleaseEvent(QKeyEvent* e)
{
    QTableView::keyReleaseEvent(e);
    emit m_grid->keyReleased(vkFromQtKey(e->key()), shiftMask(e->modifiers()));
}

void FlexGridView::focusOutEvent(QFocusEvent* e)
{
    QTableView::focusOutEvent(e);
    QWidget* now = QApplication::focusWidget();
    // Focus passing to a child of the grid, such as a cell's editor, is not leaving it. No focus
    // widget at all, as when another application comes to the front, is.
    if (!now || !m_grid->isAncestorOf(now)) {
        noteListLeft(m_grid);
        emit m_grid->focusLost();
    }
}

bool FlexGridView::onTickBox(const QModelIndex& index, const QPointF& p) const
{
    // Only an editable grid's box can be hit, so presses on ticks in a read-only grid just choose
    // the cell.
    return index.isValid() && m_grid->m_editable && m_grid->isTickCell(index.row(), index.column())
           && m_grid->tickBox(visualRect(index)).contains(p.toPoint());
}

// A tick is never edited as text. The mouse handlers toggle it on its box, a press or release
// elsewhere only chooses the cell as in any other; a double click toggles it once, by its first
// click, as a sheet's tick does; Space toggles it; other keys and typed or composed text leave it.
bool FlexGridView::tickEvent(const QModelIndex& index, QEvent* event)
{
    if (!m_grid->m_editable || !event)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        // False leaves the mouse event to Qt's usual selecting; the toggle itself is done in
        // mouseReleaseEvent().
        return false;
    case QEvent::KeyPress: {
        const auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Space && !(k->modifiers() & ~Qt::KeypadModifier))
            m_grid->tickByUser(index.row(), index.column());
        // True tells Qt the key has been dealt with, so Space does not also change the selection
        // and letters open no editor.
        return true;
    }
    default:
        return true;
    }
}

// Decides whether a cell may open its editor. Tick cells branch off first, before the trigger is
// looked at, so that tickEvent() also sees the events Qt sends with NoEditTriggers.
bool FlexGridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (index.isValid() && m_grid->isTickCell(index.row(), index.column()))
        return tickEvent(index, event);
    if (!index.isValid() || trigger == NoEditTriggers)
        return QTableView::edit(index, trigger, event);
    const int r = index.row(), c = index.column();
    const bool forced = r == m_grid->m_forcedRow && c == m_grid->m_forcedCol;
    if (!forced && (!m_grid->m_editable || m_grid->isFixed(r, c)))
        return false;
    // With an editor already open the question has been answered, so beforeEdit is raised only for
    // a fresh edit.
    if (state() != EditingState) {
        bool cancel = false;
        emit m_grid->beforeEdit(r, c, cancel);
        if (cancel) {
            // A refused edit creates no editor whose end would clear the list, so it is cleared
            // here and cannot carry over to the next cell.
            m_grid->m_editComboList.clear();
            return false;
        }
    }
    return QTableView::edit(index, trigger, event);
}

// ---- painter -----------------------------------------------------------------------------------

namespace {

// Nine codes run down three columns: dividing by 3 gives left, centre or right, the remainder top,
// middle or bottom. So 0 is left top, 4 the centre both ways and 8 right bottom.
Qt::Alignment qtAlign(int a)
{
    Qt::Alignment h = a <= 2 ? Qt::AlignLeft : a <= 5 ? Qt::AlignHCenter : Qt::AlignRight;
    Qt::Alignment v = (a % 3 == 0) ? Qt::AlignTop : (a % 3 == 1) ? Qt::AlignVCenter : Qt::AlignBottom;
    return h | v;
}

// F4 and Alt+Down in the text of an ellipsis cell press its button, as they open a drop-down list: the
// button itself is out of Tab's reach, which commits the cell.
class ButtonKeys : public QObject
{
public:
    // The button owns the filter, so both go together and m_button stays valid as long as the
    // filter lives.
    explicit ButtonKeys(QToolButton* button) : QObject(button), m_button(button) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            if ((k->key() == Qt::Key_F4 && !(k->modifiers() & ~Qt::KeypadModifier))
                || (k->key() == Qt::Key_Down && (k->modifiers() & Qt::AltModifier))) {
                m_button->click();
                return true;
            }
        }
        return QObject::eventFilter(watched, e);
    }

private:
    QToolButton* m_button;
};

} // namespace

// Draws in layers: background, picture, tick or text, grid lines, the cell's own bottom border,
// focus frame. Later layers cover earlier ones, so the order matters.
void FlexGridDelegate::paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const
{
    const int r = index.row(), c = index.column();
    if (r >= m_grid->rows() || c >= m_grid->cols()) {
        // a cell the view still has and the grid no longer: it shows as the area around the cells
        const QWidget* area = m_grid->m_view->viewport();
        p->fillRect(opt.rect, area->palette().brush(area->backgroundRole()));
        return;
    }
    const FlexGrid::Cell& cell = m_grid->cellAt(r, c);
    // Notes on the cell what is being drawn, its text and format, alongside the mark that it has
    // been painted. This is written even though the method is const.
    FlexGrid::Cell::Aside& shown = cell.madeAside();
    shown.shownText = cell.text;
    shown.shownFmt = cell.fmt;
    shown.painted = true;
    const FlexGrid::Format& fmt = *cell.fmt;
    const bool fixed = m_grid->isFixed(r, c);
    const QRect rect = opt.rect;

    // A colour set on the cell wins; otherwise the grid's colour for fixed or ordinary cells is
    // used.
    VbColor back = fmt.back.value_or(fixed ? m_grid->m_backColorFixed : m_grid->m_backColor);
    VbColor fore = fmt.fore.value_or(fixed ? m_grid->m_foreColorFixed : m_grid->m_foreColor);
    // Fixed cells ignore Qt's selection, but a found match is highlighted on any cell, whatever
    // the grid's own highlight says.
    const bool selected = (!fixed && (opt.state & QStyle::State_Selected) && m_grid->showsChosenRows())
                          || m_grid->m_view->showsFound(r, c);
    QColor bg = toQColor(back), fg = toQColor(fore);
    if (selected) {
        bg = opt.palette.color(QPalette::Highlight);
        fg = opt.palette.color(QPalette::HighlightedText);
    }
    // The whole rectangle must be filled: the viewport is marked as painting itself opaquely, so
    // Qt clears nothing beforehand and old pixels would stay.
    p->fillRect(rect, bg);

    QRect textRect = rect.adjusted(2, 1, -2, -1);
    if (!fmt.picture.isNull()) {
        const QPixmap& pm = fmt.picture;
        p->drawPixmap(textRect.left(), rect.top() + (rect.height() - pm.height()) / 2, pm);
        // Text starts 2 pixels past the picture. In a cell starting at 10, a picture 16 wide is
        // drawn at 12 and the text begins at 30.
        textRect.setLeft(textRect.left() + pm.width() + 2);
    }

    if (m_grid->isTickCell(r, c)) {
        QStyleOptionButton box;
        box.state = QStyle::State_Enabled | (m_grid->checked(r, c) ? QStyle::State_On : QStyle::State_Off);
        box.rect = m_grid->tickBox(rect);
        p->save();
        m_grid->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, p, m_grid);
        p->restore();
    } else {
        const QString text = m_grid->displayText(r, c);
        if (!text.isEmpty()) {
            p->setFont(m_grid->cellFont(r, c));
            int flags = int(qtAlign(m_grid->effectiveAlign(r, c)));
            if (m_grid->m_wordWrap)
                flags |= Qt::TextWordWrap;
            const int style = fmt.textStyle.value_or(fixed ? m_grid->m_textStyleFixed : m_grid->m_textStyle);
            // The effect is a second copy one pixel right and down, white for raised and dark grey
            // for inset. It is drawn first so that the real text lies on top.
            if (style == FlexGrid::Raised || style == FlexGrid::Inset) {
                p->setPen(style == FlexGrid::Raised ? QColor(Qt::white) : QColor(Qt::darkGray));
                drawCellText(p, textRect.translated(1, 1), flags, text);
            }
            p->setPen(fg);
            drawCellText(p, textRect, flags, text);
        }
    }

    const FlexGrid::Lines lines = fixed ? m_grid->m_gridLinesFixed : m_grid->m_gridLines;
    const bool across = lines == FlexGrid::LinesFlat || lines == FlexGrid::LinesHorizontal;
    const bool down = lines == FlexGrid::LinesFlat || lines == FlexGrid::LinesVertical;
    const QColor lineColor = toQColor(fixed ? m_grid->m_gridColorFixed : m_grid->m_gridColor);
    if (m_grid->m_gridLineWidth <= 1) {
        // a one-pixel line is a one-pixel fill, which costs far less than stroking it
        if (across)
            p->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), lineColor);
        if (down)
            p->fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), lineColor);
    } else if (across || down) {
        p->setPen(QPen(lineColor, m_grid->m_gridLineWidth));
        if (across)
            p->drawLine(rect.bottomLeft(), rect.bottomRight());
        if (down)
            p->drawLine(rect.topRight(), rect.bottomRight());
    }
    if (fmt.borderBottomWidth.value_or(0) > 0) {
        const int bw = *fmt.borderBottomWidth;
        // Grows upwards from the lower edge: with bottom at 19 and a width of 3 it fills rows 17
        // to 19, covering the grid line there.
        p->fillRect(QRect(rect.left(), rect.bottom() - bw + 1, rect.width(), bw),
                    toQColor(fmt.borderBottomColor.value_or(0)));
    }
    if (!fixed && m_grid->showsFocusFrame() && (opt.state & QStyle::State_HasFocus)) {
        QStyleOptionFocusRect fr;
        fr.rect = rect.adjusted(1, 1, -1, -1);
        fr.backgroundColor = bg;
        m_grid->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &fr, p, m_grid);
    }
}

QWidget* FlexGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const int r = index.row(), c = index.column();
    // The list picks the editor: "..." gives a text box with a button, any other list a drop-down,
    // and an empty one a plain text box.
    const QString list = m_grid->editListFor(r, c);
    QWidget* editor = nullptr;
    QLineEdit* line = nullptr;
    if (list == QLatin1String("...")) {
        auto* box = new QWidget(parent);
        auto* lay = new QHBoxLayout(box);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(0);
        line = new QLineEdit(box);
        auto* button = new QToolButton(box);
        button->setText(QStringLiteral("..."));
        button->setObjectName(QStringLiteral("cellButton"));
        lay->addWidget(line);
        lay->addWidget(button);
        QObject::connect(button, &QToolButton::clicked, m_grid, [g = m_grid, r, c] { emit g->cellButtonClicked(r, c); });
        line->installEventFilter(new ButtonKeys(button));
        // Focus given to the outer box goes on to the text, so typing works as in a plain editor.
        box->setFocusProxy(line);
        editor = box;
    } else if (!list.isEmpty()) {
        auto* combo = new QComboBox(parent);
        for (const ComboEntry& e : parseComboList(list))
            combo->addItem(e.word, e.code);
        editor = combo;
    } else {
        line = new QLineEdit(parent);
        editor = line;
    }
    if (line) {
        line->setFrame(false);
        if (m_grid->m_editMaxLength > 0)
            line->setMaxLength(m_grid->m_editMaxLength);
        if (!m_grid->m_editMask.isEmpty()) {
            QString re;
            // Every place is optional, so a half-typed value passes. The mask "00-00" allows up to
            // two digits, a hyphen and two digits, and accepts "12-3" as well as "1234";
            // characters other than 0, 9 and # stand for themselves.
            for (QChar ch : m_grid->m_editMask)
                re += (ch == u'0' || ch == u'9' || ch == u'#') ? QStringLiteral("[0-9]?") : QRegularExpression::escape(QString(ch)) + u'?';
            line->setValidator(new QRegularExpressionValidator(QRegularExpression(re), line));
        }
        line->setFont(m_grid->cellFont(r, c));
        m_grid->editorOpened(line, r, c);
    }
    m_grid->m_editRow = r;
    m_grid->m_editCol = c;
    // The cell numbers are cleared when the editor is destroyed, so they still hold while its data
    // is being committed. With the grid as context, the connection ends if the grid goes first.
    QObject::connect(editor, &QObject::destroyed, m_grid, [g = m_grid, line] {
        // an editor closed and deleted later, after the cell was opened again, leaves the new one open
        if (line && g->m_editor && g->m_editor != line)
            return;
        g->m_editRow = g->m_editCol = -1;
        g->m_forcedRow = g->m_forcedCol = -1;
        g->m_editComboList.clear();
    });
    return editor;
}

void FlexGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QString text = m_grid->text(index.row(), index.column());
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // Entries are matched by stored code, not by the word shown. A cell text that is no
        // entry's code gives -1, and the box shows no choice.
        combo->setCurrentIndex(combo->findData(text));
        return;
    }
    QLineEdit* line = qobject_cast<QLineEdit*>(editor);
    if (!line)
        line = editor->findChild<QLineEdit*>();
    // Text that already matches is left alone, since setting it again would move the caret and
    // drop the selection and undo steps.
    if (line && line->text() != text) {
        // Listeners of the line edit should not take the loading of the cell's text for typing.
        const QSignalBlocker block(line);
        line->setText(text);
    }
}

void FlexGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // Stores the code behind the chosen word; with no entry chosen the data is invalid and an
        // empty string is stored.
        model->setData(index, combo->currentData().toString(), Qt::EditRole);
        return;
    }
    QLineEdit* line = qobject_cast<QLineEdit*>(editor);
    // In a cell with a button the editor is the outer box, so the text is found in the line edit
    // inside it.
    if (!line)
        line = editor->findChild<QLineEdit*>();
    if (line)
        model->setData(index, line->text(), Qt::EditRole);
}

void FlexGridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& opt, const QModelIndex&) const
{
    editor->setGeometry(opt.rect);
}

} // namespace controls
