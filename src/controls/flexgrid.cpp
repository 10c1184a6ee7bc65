#include "controls/flexgrid_p.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

namespace controls {

bool FlexGrid::Format::empty() const
{
    return !back && !fore && !fontSize && !bold && !fontName && !italic && !underline && !strikeOut && !align && !textStyle && !borderBottomWidth
           && !borderBottomColor && picture.isNull();
}

bool FlexGrid::Format::looksLike(const Format& o) const
{
    return back == o.back && fore == o.fore && fontSize == o.fontSize && bold == o.bold && fontName == o.fontName
           && italic == o.italic && underline == o.underline && strikeOut == o.strikeOut
           && align == o.align && textStyle == o.textStyle && borderBottomWidth == o.borderBottomWidth
           && borderBottomColor == o.borderBottomColor && picture.cacheKey() == o.picture.cacheKey();
}

const FlexGrid::Format& FlexGrid::CellFormat::none()
{
    static const Format empty;
    return empty;
}

FlexGrid::Format& FlexGrid::CellFormat::edit()
{
    if (!d)
        d = new Shared;
    else
        d.detach();
    return d->format;
}

void FlexGrid::CellFormat::set(const Format& f)
{
    if (f.empty())
        clear();
    else
        edit() = f;
}

FlexGrid::FlexGrid(QWidget* parent) : QWidget(parent)
{
    m_model = new FlexGridModel(this);
    m_view = new FlexGridView(this);
    m_delegate = new FlexGridDelegate(this);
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
    checkRow(r);
    checkCol(c);
}

FlexGrid::Row FlexGrid::makeRow(int position) const
{
    Row row;
    row.height = m_pendingRowHeights.value(position, -1);
    return row;
}

// Room for that many rows' cells: exactly, when a grid grows by many rows at once (resizing alone
// would leave room for half as many again), and twice the room when it grows a row at a time.
void FlexGrid::reserveCells(qsizetype rows)
{
    const qsizetype wanted = rows * m_cols.size();
    if (wanted > m_cells.capacity())
        m_cells.reserve(qMax(wanted, 2 * m_cells.capacity()));
}

void FlexGrid::insertCells(int first, int count)
{
    if (count <= 0 || m_cols.isEmpty())
        return;
    reserveCells(qsizetype(m_cells.size() / m_cols.size()) + count);
    m_cells.insert(qsizetype(first) * m_cols.size(), qsizetype(count) * m_cols.size(), Cell());
}

// ---- view upkeep -------------------------------------------------------------------------------

void FlexGrid::structureChanged()
{
    if (m_redraw == RedrawOff) {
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
    m_viewDirty = false;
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
    if (m_row != oldRow || m_col != oldCol)
        emit currentCellChanged();
}

void FlexGrid::scheduleMerge()
{
    if (m_mergeDirty)
        return;
    m_mergeDirty = true;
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
    if (bottom > top)
        return QRect(c, top, 1, bottom - top + 1);
    if (!m_rows[r].merge)
        return single;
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

// ---- shape -------------------------------------------------------------------------------------

void FlexGrid::setRows(int n)
{
    if (n < 0)
        throw ControlError(errInvalidValue, QStringLiteral("无效的行数：%1").arg(n));
    const int old = rows();
    if (n == old)
        return;
    if (m_redraw != RedrawOff && !m_viewDirty)
        m_view->repaintWritten();            // while the written rows are where they were
    if (n > old) {
        if (n > m_rows.capacity())
            m_rows.reserve(qMax<qsizetype>(n, 2 * m_rows.capacity()));
        for (int r = old; r < n; ++r)
            m_rows.push_back(makeRow(r));
        insertCells(old, n - old);
        if (m_redraw != RedrawOff && !m_viewDirty) {
            m_model->rowsInserted(old, n - old);
            for (int r = old; r < n; ++r)
                applyRowState(r);
        } else {
            m_viewDirty = true;
        }
    } else {
        m_rows.resize(n);
        m_cells.resize(qsizetype(n) * cols());
        if (m_redraw != RedrawOff && !m_viewDirty)
            m_model->rowsRemoved(n, old - n);
        else
            m_viewDirty = true;
        if (m_row >= n) m_row = n > 0 ? n - 1 : -1;
        if (m_rowSel >= n) m_rowSel = m_row;
    }
    if (m_mergeCells)
        scheduleMerge();
}

void FlexGrid::setCols(int n)
{
    if (n < 0)
        throw ControlError(errInvalidValue, QStringLiteral("无效的列数：%1").arg(n));
    const int old = cols();
    if (n == old)
        return;
    // dropped columns take their cells with them, so growing again shows empty cells
    QVector<Cell> cells;
    cells.reserve(qsizetype(rows()) * n);
    const int kept = qMin(old, n);
    for (int r = 0; r < rows(); ++r) {
        Cell* row = m_cells.data() + qsizetype(r) * old;
        for (int c = 0; c < kept; ++c)
            cells.push_back(std::move(row[c]));
        for (int c = kept; c < n; ++c)
            cells.emplace_back();
    }
    m_cells = std::move(cells);
    m_cols.resize(n);
    if (n < old) {
        if (m_col >= n) m_col = n > 0 ? n - 1 : -1;
        if (m_colSel >= n) m_colSel = m_col;
    }
    if (m_redraw != RedrawOff && !m_viewDirty) {
        if (n > old) {
            m_model->colsInserted(old, n - old);
            for (int c = old; c < n; ++c)
                applyColState(c);
        } else {
            m_model->colsRemoved(n, old - n);
        }
        m_view->horizontalHeader()->setStretchLastSection(m_extendLastCol);
    } else {
        m_viewDirty = true;
    }
    if (m_mergeCells)
        scheduleMerge();
}

void FlexGrid::setFixedRows(int n)
{
    if (n < 0 || n > rows())
        throw ControlError(errInvalidValue, QStringLiteral("无效的固定行数：%1").arg(n));
    m_fixedRows = n;
    structureChanged();
}

void FlexGrid::setFixedCols(int n)
{
    if (n < 0 || n > cols())
        throw ControlError(errInvalidValue, QStringLiteral("无效的固定列数：%1").arg(n));
    m_fixedCols = n;
    structureChanged();
}

void FlexGrid::clear()
{
    for (Cell& cell : m_cells) {
        cell.text.clear();
        if (cell.aside() && cell.aside()->data.isValid())
            cell.madeAside().data = QVariant();
        cell.fmt.clear();
    }
    cellsWritten(0, 0, rows() - 1, cols() - 1);
}

void FlexGrid::addItem(const QString& tabSeparated, int beforeRow, int heightTw)
{
    if (beforeRow < -1 || beforeRow > rows())
        throw ControlError(errInvalidIndex, QStringLiteral("无效的行索引：%1").arg(beforeRow));
    const int at = beforeRow < 0 ? rows() : beforeRow;
    Row row = makeRow(at);
    if (heightTw >= 0)
        row.height = heightTw;
    const QStringList parts = tabSeparated.split(QLatin1Char('\t'));
    if (m_redraw != RedrawOff && !m_viewDirty)
        m_view->repaintWritten();            // while the written rows are where they were
    m_rows.insert(at, row);
    insertCells(at, 1);
    for (int c = 0; c < cols() && c < parts.size(); ++c)
        cellAt(at, c).text = parts[c];
    if (m_row >= at) ++m_row;
    if (m_rowSel >= at) ++m_rowSel;
    if (m_redraw != RedrawOff && !m_viewDirty) {
        m_model->rowsInserted(at, 1);
        applyRowState(at);
        applySelectionToView();
    } else {
        m_viewDirty = true;
    }
    if (m_mergeCells)
        scheduleMerge();
}

void FlexGrid::removeItem(int r)
{
    checkRow(r);
    if (m_redraw != RedrawOff && !m_viewDirty)
        m_view->repaintWritten();            // while the written rows are where they were
    m_rows.remove(r);
    m_cells.remove(qsizetype(r) * cols(), cols());
    if (m_row > r || m_row >= rows()) --m_row;
    if (m_rowSel > r || m_rowSel >= rows()) --m_rowSel;
    if (m_redraw != RedrawOff && !m_viewDirty)
        m_model->rowsRemoved(r, 1);
    else
        m_viewDirty = true;
    if (m_mergeCells)
        scheduleMerge();
}

void FlexGrid::moveColumn(int from, int to)
{
    checkCol(from);
    checkCol(to);
    if (from == to)
        return;
    m_cols.move(from, to);
    for (int r = 0; r < rows(); ++r) {
        Cell* row = &cellAt(r, 0);
        if (from < to)
            std::rotate(row + from, row + from + 1, row + to + 1);
        else
            std::rotate(row + to, row + from, row + from + 1);
    }
    structureChanged();
}

void FlexGrid::moveRow(int from, int to)
{
    checkRow(from);
    checkRow(to);
    if (from == to)
        return;
    m_rows.move(from, to);
    Cell* cells = m_cells.data();
    const qsizetype n = cols();
    if (from < to)
        std::rotate(cells + from * n, cells + (from + 1) * n, cells + (to + 1) * n);
    else
        std::rotate(cells + to * n, cells + from * n, cells + (from + 1) * n);
    structureChanged();
}

// ---- content -----------------------------------------------------------------------------------

QString FlexGrid::text(int r, int c) const
{
    checkCell(r, c);
    return cellAt(r, c).text;
}

void FlexGrid::setText(int r, int c, const QString& s)
{
    checkCell(r, c);
    QString& text = cellAt(r, c).text;
    if (text == s)
        return;                              // the same text shows the same
    text = s;
    cellsWritten(r, c, r, c);
}

QString FlexGrid::displayText(int r, int c) const
{
    const QString& t = text(r, c);
    if (isFixed(r, c) || m_cols[c].comboList.isEmpty())
        return t;
    for (const ComboEntry& e : parseComboList(m_cols[c].comboList))
        if (e.code == t)
            return e.word;
    return t;
}

void FlexGrid::setRow(int r)
{
    if (r != -1)
        checkRow(r);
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
    checkCell(r, c);
    if (r2 < 0) r2 = r;
    if (c2 < 0) c2 = c;
    checkCell(r2, c2);
    m_row = r;
    m_col = c;
    m_rowSel = r2;
    m_colSel = c2;
    applySelectionToView();
    if (!m_viewDirty)
        m_view->scrollTo(m_model->index(r, c));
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

// Whether the cell already holds exactly this value (a property never set is not the same as one
// set to its default: an unset colour follows the grid's).
bool FlexGrid::holdsProp(const Cell& cell, CellProp p, const QVariant& v) const
{
    const Format& f = *cell.fmt;
    switch (p) {
    case CellBackColor: return f.back && *f.back == VbColor(v.toLongLong());
    case CellForeColor: return f.fore && *f.fore == VbColor(v.toLongLong());
    case CellFontSize: return f.fontSize && *f.fontSize == v.toDouble();
    case CellFontBold: return f.bold && *f.bold == v.toBool();
    case CellFontName: return f.fontName && *f.fontName == v.toString();
    case CellFontItalic: return f.italic && *f.italic == v.toBool();
    case CellFontUnderline: return f.underline && *f.underline == v.toBool();
    case CellFontStrikethru: return f.strikeOut && *f.strikeOut == v.toBool();
    case CellAlignment: return f.align && *f.align == v.toInt();
    case CellTextStyle: return f.textStyle && *f.textStyle == v.toInt();
    case CellBorderBottom: return f.borderBottomWidth && *f.borderBottomWidth == v.toInt();
    case CellText: return cell.text == v.toString();
    case CellData:
    case CellPicture: return false;
    }
    return false;
}

void FlexGrid::setCellProp(Cell& cell, CellProp p, const QVariant& v)
{
    if (p == CellData) {
        if (v.isValid() || cell.aside())
            cell.madeAside().data = v;
        return;
    }
    if (p == CellText) {
        cell.text = v.toString();
        return;
    }
    Format& f = cell.fmt.edit();
    switch (p) {
    case CellBackColor: f.back = VbColor(v.toLongLong()); break;
    case CellForeColor: f.fore = VbColor(v.toLongLong()); break;
    case CellFontSize: f.fontSize = v.toDouble(); break;
    case CellFontBold: f.bold = v.toBool(); break;
    case CellFontName: f.fontName = v.toString(); break;
    case CellFontItalic: f.italic = v.toBool(); break;
    case CellFontUnderline: f.underline = v.toBool(); break;
    case CellFontStrikethru: f.strikeOut = v.toBool(); break;
    case CellAlignment: f.align = v.toInt(); break;
    case CellTextStyle: f.textStyle = v.toInt(); break;
    case CellPicture: f.picture = v.value<QPixmap>(); break;
    case CellBorderBottom: f.borderBottomWidth = v.toInt(); break;
    case CellData:
    case CellText: break;
    }
}

QVariant FlexGrid::cellProp(const Cell& cell, CellProp p) const
{
    const Format& f = *cell.fmt;
    switch (p) {
    case CellBackColor: return qlonglong(f.back.value_or(0));
    case CellForeColor: return qlonglong(f.fore.value_or(0));
    case CellFontSize: return f.fontSize.value_or(fontSize());
    case CellFontBold: return f.bold.value_or(font().bold());
    case CellFontName: return f.fontName.value_or(font().family());
    case CellFontItalic: return f.italic.value_or(font().italic());
    case CellFontUnderline: return f.underline.value_or(font().underline());
    case CellFontStrikethru: return f.strikeOut.value_or(font().strikeOut());
    case CellAlignment: return f.align.value_or(General);
    case CellTextStyle: return f.textStyle.value_or(Flat);
    case CellData: return cell.data();
    case CellPicture: return f.picture;
    case CellBorderBottom: return f.borderBottomWidth.value_or(0);
    case CellText: return cell.text;
    }
    return {};
}

QVariant FlexGrid::cell(CellProp p, int r, int c) const
{
    checkCell(r, c);
    return cellProp(cellAt(r, c), p);
}

void FlexGrid::setCell(CellProp p, int r1, int c1, int r2, int c2, const QVariant& v)
{
    if (r2 < 0) r2 = r1;
    if (c2 < 0) c2 = c1;
    checkCell(r1, c1);
    checkCell(r2, c2);
    if (r1 > r2) std::swap(r1, r2);
    if (c1 > c2) std::swap(c1, c2);
    bool changed = false;
    // Cells that shared a format before share the changed one: a column aligned over all its rows
    // holds one format, not one per row.
    CellFormat before, after;
    bool known = false;
    for (int r = r1; r <= r2; ++r) {
        for (int c = c1; c <= c2; ++c) {
            Cell& cell = cellAt(r, c);
            if (holdsProp(cell, p, v))
                continue;                    // the same look: nothing to repaint
            changed = true;
            if (p == CellData || p == CellText) {
                setCellProp(cell, p, v);
                continue;
            }
            if (known && cell.fmt.sameAs(before)) {
                cell.fmt = after;
                continue;
            }
            before = cell.fmt;
            setCellProp(cell, p, v);
            after = cell.fmt;
            known = true;
        }
    }
    if (changed)
        cellsWritten(r1, c1, r2, c2);
}

void FlexGrid::setCellBorderBottom(int r1, int c1, int r2, int c2, int widthPx, VbColor colour)
{
    setCell(CellBorderBottom, r1, c1, r2, c2, widthPx);
    bool recoloured = false;
    for (int r = qMin(r1, r2 < 0 ? r1 : r2); r <= qMax(r1, r2); ++r) {
        for (int c = qMin(c1, c2 < 0 ? c1 : c2); c <= qMax(c1, c2); ++c) {
            CellFormat& fmt = cellAt(r, c).fmt;
            if (fmt->borderBottomColor != colour) {
                fmt.edit().borderBottomColor = colour;
                recoloured = true;
            }
        }
    }
    if (recoloured)
        cellsWritten(qMin(r1, r2 < 0 ? r1 : r2), qMin(c1, c2 < 0 ? c1 : c2), qMax(r1, r2), qMax(c1, c2));
}

void FlexGrid::clearCellFormat(int r1, int c1, int r2, int c2)
{
    if (r2 < 0) r2 = r1;
    if (c2 < 0) c2 = c1;
    checkCell(r1, c1);
    checkCell(r2, c2);
    for (int r = qMin(r1, r2); r <= qMax(r1, r2); ++r)
        for (int c = qMin(c1, c2); c <= qMax(c1, c2); ++c)
            cellAt(r, c).fmt.clear();
    cellsWritten(qMin(r1, r2), qMin(c1, c2), qMax(r1, r2), qMax(c1, c2));
}

bool FlexGrid::checked(int r, int c) const
{
    return text(r, c) == QLatin1String("-1");
}

void FlexGrid::setChecked(int r, int c, bool on)
{
    setText(r, c, on ? QStringLiteral("-1") : QStringLiteral("0"));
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
    QFont f = font();
    if (fmt.fontName) f.setFamily(*fmt.fontName);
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
    out.across = lines == LinesFlat || lines == LinesHorizontal;
    out.down = lines == LinesFlat || lines == LinesVertical;
    out.color = toQColor(fixed ? m_gridColorFixed : m_gridColor);
    // the painter draws a width below one as one pixel
    out.widthPx = qMax(1, m_gridLineWidth);
    const Format& fmt = *cellAt(r, c).fmt;
    out.bottomWidthPx = fmt.borderBottomWidth.value_or(0);
    out.bottomColor = toQColor(fmt.borderBottomColor.value_or(0));
    return out;
}

} // namespace controls
