// The cells' storage: every row's cells in one block, the formats they share, and what moves them
// (rows and columns grown, dropped, inserted, removed and moved) or writes them.

#include "controls/flexgrid_p.h"
#include "platform/largepages.h"

#include <QHeaderView>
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
    if (wanted > m_cells.capacity()) {
        m_cells.reserve(qMax(wanted, 2 * m_cells.capacity()));
        platform::preferLargePages(m_cells.constData(), m_cells.capacity() * qsizetype(sizeof(Cell)));
    }
}

void FlexGrid::insertCells(int first, int count)
{
    if (count <= 0 || m_cols.isEmpty())
        return;
    reserveCells(qsizetype(m_cells.size() / m_cols.size()) + count);
    m_cells.insert(qsizetype(first) * m_cols.size(), qsizetype(count) * m_cols.size(), Cell());
}

// ---- shape -------------------------------------------------------------------------------------

void FlexGrid::setRows(int n)
{
    if (n < 0)
        throw ControlError(errInvalidValue, QStringLiteral("无效的行数：%1").arg(n));
    const int old = rows();
    // a match shown on a list filled anew would point at another row
    m_view->showFound(-1, -1);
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
    m_view->showFound(-1, -1);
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
    if (m_view->foundRow() >= at)
        m_view->foundRowMoved(m_view->foundRow() + 1);
    m_view->foundGonePlaceMoved(at, 1);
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
    if (const int found = m_view->foundRow(); found == r)
        m_view->foundRowRemoved(r);
    else if (found > r)
        m_view->foundRowMoved(found - 1);
    else
        m_view->foundGonePlaceMoved(r, -1);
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
    if (const int found = m_view->foundRow(); found >= 0) {
        if (found == from)
            m_view->foundRowMoved(to);
        else if (from < to && found > from && found <= to)
            m_view->foundRowMoved(found - 1);
        else if (from > to && found >= to && found < from)
            m_view->foundRowMoved(found + 1);
    }
    Cell* cells = m_cells.data();
    const qsizetype n = cols();
    if (from < to)
        std::rotate(cells + from * n, cells + (from + 1) * n, cells + (to + 1) * n);
    else
        std::rotate(cells + to * n, cells + from * n, cells + (from + 1) * n);
    structureChanged();
}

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
} // namespace controls
