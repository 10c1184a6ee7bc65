/*
 * Keeps the grid's rows, columns and cells in its own arrays and mirrors them into a Qt table
 * view. Changes made by the program are stored first and then pushed out by the apply functions,
 * while the user's moves come back from the selection model through syncFromView(). A structural
 * change with redraw off sets m_viewDirty, and the view is left alone until applyViewState()
 * brings it up to date. Merged blocks are worked out from the cell texts, once for a batch of
 * writes. The last part resolves what a cell is drawn with: its own format where set, otherwise
 * the setting of the column or the grid.
 */
#include "controls/flexgrid_p.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

namespace controls {

FlexGrid::FlexGrid(QWidget* parent) : QWidget(parent)
{
    m_model = new FlexGridModel(this);
    m_view = new FlexGridView(this);
    m_delegate = new FlexGridDelegate(this);
    // setModel() creates the selection model, so it has to come before the connections below.
    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(m_view);
    setFocusProxy(m_view);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { syncFromView(); });
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { syncFromView(); });
    m_cols.resize(10);
    for (int r = 0; r < 50; ++r)
        m_rows.push_back(makeRow(r));
    // Needs the columns to exist already, as the block holds rows times columns: 50 x 10 makes 500
    // cells.
    insertCells(0, 50);
    m_model->resync();
    m_row = m_rowSel = 1;
    m_col = m_colSel = 1;
    applyViewState();
}

// The view goes first: while it is torn down it still asks the model, which reads our members.
FlexGrid::~FlexGrid()
{
    delete m_view;
}

QTableView* FlexGrid::view() const { return m_view; }

void FlexGrid::checkRow(int r) const
{
    if (r < 0 || r >= rows())
        throw ControlError(errInvalidIndex, QStringLiteral("无效的行索引：%1").arg(r));
}

void FlexGrid::checkCol(int c) const
{
    if (c < 0 || c >= cols())
        throw ControlError(errInvalidIndex, QStringLiteral("无效的列索引：%1").arg(c));
}

void FlexGrid::checkCell(int r, int c) const
{
    // cellAt() does no test of its own, and a bad column would land in another row: with 10
    // columns, (2, 10) gives index 30, which is cell (3, 0).
    checkRow(r);
    checkCol(c);
}

// ---- view upkeep -------------------------------------------------------------------------------

void FlexGrid::structureChanged()
{
    if (m_redraw == RedrawOff) {
        // While this is set, the view may still hold the old shape, so cell, merge and selection
        // updates skip it instead of using outdated positions.
        m_viewDirty = true;
        return;
    }
    m_model->resync();
    applyViewState();
}

void FlexGrid::cellsChanged(int r1, int c1, int r2, int c2)
{
    if (m_mergeCells)
        scheduleMerge();
    if (m_redraw != RedrawOff && !m_viewDirty)
        m_model->cellsChanged(r1, c1, r2, c2);
}

// The view compares the written cells with what it painted before the window next paints: a cell
// cleared and written again with the same text is not repainted. An open editor follows at once.
void FlexGrid::cellsWritten(int r1, int c1, int r2, int c2)
{
    if (m_mergeCells)
        scheduleMerge();
    if (m_redraw == RedrawOff || m_viewDirty)
        return;
    if (m_editRow >= r1 && m_editRow <= r2 && m_editCol >= c1 && m_editCol <= c2)
        m_model->cellsChanged(r1, c1, r2, c2);
    else
        m_view->cellsWritten(QRect(QPoint(c1, r1), QPoint(c2, r2)));
}

void FlexGrid::applyRowState(int r)
{
    if (m_view->isRowHidden(r) != m_rows[r].hidden) {
        m_view->setRowHidden(r, m_rows[r].hidden);
        m_view->sectionsShownOrHidden();
    }
    // Set for a hidden row as well: the header keeps the size and uses it when the row is shown
    // again.
    m_view->setRowHeight(r, twipsToPx(rowHeight(r)));
}

void FlexGrid::applyColState(int c)
{
    if (m_view->isColumnHidden(c) != m_cols[c].hidden) {
        m_view->setColumnHidden(c, m_cols[c].hidden);
        m_view->sectionsShownOrHidden();
    }
    m_view->setColumnWidth(c, twipsToPx(colWidth(c)));
}

void FlexGrid::applyViewState()
{
    // Cleared first, because applyMerges() and applySelectionToView() do nothing while it is set.
    m_viewDirty = false;
    // Changing the default also resizes the shown rows, so their own heights have to be applied
    // after it.
    m_view->verticalHeader()->setDefaultSectionSize(twipsToPx(defaultRowHeight()));
    for (int r = 0; r < rows(); ++r)
        applyRowState(r);
    for (int c = 0; c < cols(); ++c)
        applyColState(c);
    m_view->horizontalHeader()->setStretchLastSection(m_extendLastCol);
    applyMerges();
    applySelectionToView();
}

void FlexGrid::applySelectionToView()
{
    if (m_viewDirty)
        return;
    // The calls below make the selection model signal at once. Without this guard syncFromView()
    // would read a half-made selection back into m_row, m_col and the far corner.
    m_syncing = true;
    QItemSelectionModel* sm = m_view->selectionModel();
    if (m_row < 0 || m_col < 0 || m_row >= rows() || m_col >= cols()) {
        sm->clear();
    } else {
        sm->setCurrentIndex(m_model->index(m_row, m_col), QItemSelectionModel::NoUpdate);
        QItemSelection sel;
        if (m_selectionMode == SelListBox) {
            for (int r = 0; r < rows(); ++r)
                if (m_rows[r].selected)
                    sel.select(m_model->index(r, 0), m_model->index(r, cols() - 1));
        } else {
            // A far corner of -1 stands for the current cell. The corner may also lie above or
            // left of it, so the range is put in order: current row 5 with far row 2 selects rows
            // 2 to 5.
            const int r2 = m_rowSel < 0 ? m_row : m_rowSel, c2 = m_colSel < 0 ? m_col : m_colSel;
            sel.select(m_model->index(qMin(m_row, r2), qMin(m_col, c2)), m_model->index(qMax(m_row, r2), qMax(m_col, c2)));
        }
        sm->select(sel, QItemSelectionModel::ClearAndSelect);
    }
    m_syncing = false;
}

void FlexGrid::syncFromView()
{
    if (m_syncing || m_viewDirty)
        return;
    const QModelIndex cur = m_view->selectionModel()->currentIndex();
    const int oldRow = m_row, oldCol = m_col;
    if (cur.isValid()) {
        m_row = cur.row();
        m_col = cur.column();
        m_rowSel = m_row;
        m_colSel = m_col;
        for (const QItemSelectionRange& range : m_view->selectionModel()->selection()) {
            if (range.contains(cur)) {
                // The far corner is the edge opposite the current cell. With row 5 current, a
                // range of 5 to 8 gives 8 and a range of 2 to 5 gives 2.
                m_rowSel = range.top() == m_row ? range.bottom() : range.top();
                m_colSel = range.left() == m_col ? range.right() : range.left();
                break;
            }
        }
    }
    if (m_selectionMode == SelListBox) {
        for (int r = 0; r < rows(); ++r)
            m_rows[r].selected = m_view->selectionModel()->isRowSelected(r, {})
                                 || (r < m_model->rowCount() && m_view->selectionModel()->isSelected(m_model->index(r, qMax(0, m_col))));
    }
    // A changed selection around the same current cell is taken over silently. Moves by setRow(),
    // setCol() or select() do not signal either, since m_syncing stops them above.
    if (m_row != oldRow || m_col != oldCol)
        emit currentCellChanged();
}

void FlexGrid::scheduleMerge()
{
    if (m_mergeDirty)
        return;
    m_mergeDirty = true;
    // Queued, so a loop writing a thousand cells leads to one pass over the grid. The flag is
    // tested again because applyViewState() may have done the merging in the meantime.
    QMetaObject::invokeMethod(this, [this] { if (m_mergeDirty) applyMerges(); }, Qt::QueuedConnection);
}

void FlexGrid::applyMerges()
{
    if (m_redraw == RedrawOff || m_viewDirty) {
        m_mergeDirty = true;
        return;
    }
    m_mergeDirty = false;
    m_view->clearSpans();
    if (!m_mergeCells)
        return;
    // cells merge only along columns and rows marked for it
    const auto marked = [](const auto& line) { return line.merge; };
    if (std::none_of(m_cols.cbegin(), m_cols.cend(), marked) && std::none_of(m_rows.cbegin(), m_rows.cend(), marked))
        return;
    // Marks cells already covered by a block. The scan runs from the top left, so a block is met
    // at its first cell and its span is set once.
    QVector<QVector<bool>> done(rows(), QVector<bool>(cols(), false));
    for (int r = 0; r < rows(); ++r) {
        for (int c = 0; c < cols(); ++c) {
            if (done[r][c])
                continue;
            const QRect m = mergedRange(r, c);
            if (m.width() == 1 && m.height() == 1)
                continue;
            for (int rr = m.top(); rr <= m.bottom(); ++rr)
                for (int cc = m.left(); cc <= m.right(); ++cc)
                    done[rr][cc] = true;
            m_view->setSpan(m.top(), m.left(), m.height(), m.width());
        }
    }
}

QRect FlexGrid::mergedRange(int r, int c) const
{
    checkCell(r, c);
    const QRect single(c, r, 1, 1);
    if (!m_mergeCells)
        return single;
    const QString t = cellAt(r, c).text;
    if (t.isEmpty())
        return single;
    // merges stay inside the fixed area or inside the data area
    auto sameRowArea = [this](int a, int b) { return (a < m_fixedRows) == (b < m_fixedRows); };
    auto sameColArea = [this](int a, int b) { return (a < m_fixedCols) == (b < m_fixedCols); };
    // Finds the rows above and below that show the same text in a column marked for merging. With
    // one fixed row and "A" in rows 0 to 3, a data cell's run is rows 1 to 3, since row 0 is in
    // the fixed area.
    auto verticalRun = [&](int rr, int cc, int& top, int& bottom) {
        const QString& s = cellAt(rr, cc).text;
        top = bottom = rr;
        if (s.isEmpty() || !m_cols[cc].merge)
            return;
        while (top > 0 && sameRowArea(top - 1, rr) && cellAt(top - 1, cc).text == s)
            --top;
        while (bottom + 1 < rows() && sameRowArea(bottom + 1, rr) && cellAt(bottom + 1, cc).text == s)
            ++bottom;
    };
    int top, bottom;
    verticalRun(r, c, top, bottom);
    // Vertical runs win: the row's own merge mark counts only for a cell without one.
    if (bottom > top)
        return QRect(c, top, 1, bottom - top + 1);
    if (!m_rows[r].merge)
        return single;
    // A neighbour that belongs to a vertical run is not taken into a horizontal one. This keeps
    // blocks from overlapping, which the view's spans must not do.
    auto freeCell = [&](int cc) {
        int t2, b2;
        verticalRun(r, cc, t2, b2);
        return b2 == t2;
    };
    int left = c, right = c;
    while (left > 0 && sameColArea(left - 1, c) && cellAt(r, left - 1).text == t && freeCell(left - 1))
        --left;
    while (right + 1 < cols() && sameColArea(right + 1, c) && cellAt(r, right + 1).text == t && freeCell(right + 1))
        ++right;
    return QRect(left, r, right - left + 1, 1);
}

// ---- content -----------------------------------------------------------------------------------

QString FlexGrid::displayText(int r, int c) const
{
    const QString& t = text(r, c);
    // Fixed cells are headings and show their stored text. In data cells, a text that matches no
    // code of the list is shown as it is.
    if (isFixed(r, c) || m_cols[c].comboList.isEmpty())
        return t;
    for (const ComboEntry& e : parseComboList(m_cols[c].comboList))
        if (e.code == t)
            return e.word;
    return t;
}

int FlexGrid::dataRow() const
{
    // A current row of -1 also ends here, as it is below m_fixedRows even when there are no fixed
    // rows.
    if (m_mouseOnFixedRow || m_row < m_fixedRows || m_row >= rows())
        return -1;
    return m_row;
}

void FlexGrid::setRow(int r)
{
    if (r != -1)
        checkRow(r);
    // Collapses the selection to one row but keeps its columns: (2, 1) to (5, 3) becomes (4, 1) to
    // (4, 3) after setRow(4).
    m_row = m_rowSel = r;
    if (m_colSel < 0) m_colSel = m_col;
    applySelectionToView();
}

void FlexGrid::setCol(int c)
{
    if (c != -1)
        checkCol(c);
    m_col = m_colSel = c;
    if (m_rowSel < 0) m_rowSel = m_row;
    applySelectionToView();
}

void FlexGrid::setRowSel(int r)
{
    checkRow(r);
    m_rowSel = r;
    applySelectionToView();
}

void FlexGrid::setColSel(int c)
{
    checkCol(c);
    m_colSel = c;
    applySelectionToView();
}

void FlexGrid::select(int r, int c, int r2, int c2)
{
    // Both corners are checked before anything is stored, so a call that raises leaves the
    // selection unchanged. In list-box mode the highlighted rows still come from the rows'
    // selected flags, and this moves only the current cell.
    checkCell(r, c);
    if (r2 < 0) r2 = r;
    if (c2 < 0) c2 = c;
    checkCell(r2, c2);
    m_row = r;
    m_col = c;
    m_rowSel = r2;
    m_colSel = c2;
    applySelectionToView();
    // With the view out of date the model may not have this cell yet, so no scrolling is asked
    // for.
    if (!m_viewDirty)
        m_view->scrollBeforePaint(m_model->index(r, c));
}

QString FlexGrid::currentText() const
{
    return text(m_row, m_col);
}

void FlexGrid::setCurrentText(const QString& s)
{
    setText(m_row, m_col, s);
}

QVariant FlexGrid::rowData(int r) const
{
    checkRow(r);
    return m_rows[r].data;
}

void FlexGrid::setRowData(int r, const QVariant& v)
{
    checkRow(r);
    m_rows[r].data = v;
}

QString FlexGrid::colData(int c) const
{
    checkCol(c);
    return m_cols[c].data;
}

void FlexGrid::setColData(int c, const QString& s)
{
    checkCol(c);
    m_cols[c].data = s;
}

bool FlexGrid::checked(int r, int c) const
{
    return text(r, c) == QLatin1String("-1");
}

void FlexGrid::setChecked(int r, int c, bool on)
{
    // Unticking writes "0" instead of emptying the cell. checked() takes any text other than
    // exactly "-1" as not ticked.
    setText(r, c, on ? QStringLiteral("-1") : QStringLiteral("0"));
}

QRect FlexGrid::tickBox(const QRect& cell) const
{
    const QSize sz(style()->pixelMetric(QStyle::PM_IndicatorWidth), style()->pixelMetric(QStyle::PM_IndicatorHeight));
    // Centred by whole pixels: a 60 x 20 cell at (0, 0) has its centre at (29, 9), so a 13 x 13
    // box starts at (23, 3).
    return QRect(cell.center() - QPoint(sz.width() / 2, sz.height() / 2), sz);
}

void FlexGrid::setCurrentCell(CellProp p, const QVariant& v)
{
    if (m_fillSelection)
        setCell(p, m_row, m_col, m_rowSel, m_colSel, v);
    else
        setCell(p, m_row, m_col, m_row, m_col, v);
}

QVariant FlexGrid::currentCell(CellProp p) const
{
    return cell(p, m_row, m_col);
}

QFont FlexGrid::cellFont(int r, int c) const
{
    return formatFont(*cellAt(r, c).fmt);
}

QFont FlexGrid::formatFont(const Format& fmt) const
{
    // Starts from the grid's font and replaces only what the format sets. An explicit false counts
    // as set, so a cell can be plain in a bold grid.
    QFont f = font();
    if (fmt.fontName) f.setFamily(*fmt.fontName);
    // Qt needs a point size above zero, so a stored size of 0 keeps the grid's size.
    if (fmt.fontSize && *fmt.fontSize > 0) f.setPointSizeF(*fmt.fontSize);
    if (fmt.bold) f.setBold(*fmt.bold);
    if (fmt.italic) f.setItalic(*fmt.italic);
    if (fmt.underline) f.setUnderline(*fmt.underline);
    if (fmt.strikeOut) f.setStrikeOut(*fmt.strikeOut);
    return f;
}

namespace {

// Every cell is asked on each paint; most texts show by their first letter that they are no number.
bool mayBeNumber(const QString& s)
{
    for (QChar ch : s) {
        if (ch.isSpace())
            continue;
        const char16_t u = ch.unicode();
        return (u >= u'0' && u <= u'9') || u == u'+' || u == u'-' || u == u'.' || u == u'i' || u == u'I' || u == u'n'
               || u == u'N';
    }
    return false;
}

} // namespace

int FlexGrid::effectiveAlign(int r, int c) const
{
    // A cell set to General is treated like one never set and falls back to its column. No bounds
    // are checked here, so callers pass a valid cell.
    int a = cellAt(r, c).fmt->align.value_or(General);
    if (a == General)
        a = m_cols[c].align;
    if (a == General) {
        // general alignment: numbers right, texts left, both centred vertically
        bool number = false;
        if (mayBeNumber(cellAt(r, c).text))
            cellAt(r, c).text.trimmed().toDouble(&number);
        a = number && !isFixed(r, c) ? RightCenter : LeftCenter;
    }
    return a;
}

int FlexGrid::shownAlignment(int r, int c) const
{
    checkCell(r, c);
    return effectiveAlign(r, c);
}

QFont FlexGrid::shownFont(int r, int c) const
{
    checkCell(r, c);
    return cellFont(r, c);
}

QColor FlexGrid::shownBackColor(int r, int c) const
{
    checkCell(r, c);
    // A cell is fixed when its row or its column is, so a data row's cell in a fixed column takes
    // the fixed colour here.
    return toQColor(cellAt(r, c).fmt->back.value_or(isFixed(r, c) ? m_backColorFixed : m_backColor));
}

QColor FlexGrid::shownForeColor(int r, int c) const
{
    checkCell(r, c);
    return toQColor(cellAt(r, c).fmt->fore.value_or(isFixed(r, c) ? m_foreColorFixed : m_foreColor));
}

int FlexGrid::shownTextStyle(int r, int c) const
{
    checkCell(r, c);
    return cellAt(r, c).fmt->textStyle.value_or(isFixed(r, c) ? m_textStyleFixed : m_textStyle);
}

FlexGrid::ShownLines FlexGrid::shownLines(int r, int c) const
{
    checkCell(r, c);
    const bool fixed = isFixed(r, c);
    const Lines lines = fixed ? m_gridLinesFixed : m_gridLines;
    ShownLines out;
    // LinesHorizontal gives only the line below the cell, LinesVertical only the one to its right,
    // LinesFlat both and LinesNone neither.
    out.across = lines == LinesFlat || lines == LinesHorizontal;
    out.down = lines == LinesFlat || lines == LinesVertical;
    out.color = toQColor(fixed ? m_gridColorFixed : m_gridColor);
    // the painter draws a width below one as one pixel
    out.widthPx = qMax(1, m_gridLineWidth);
    const Format& fmt = *cellAt(r, c).fmt;
    // The cell's own border is reported apart from the grid lines, so it is there even when those
    // are switched off.
    out.bottomWidthPx = fmt.borderBottomWidth.value_or(0);
    out.bottomColor = toQColor(fmt.borderBottomColor.value_or(0));
    return out;
}

} // namespace controls
