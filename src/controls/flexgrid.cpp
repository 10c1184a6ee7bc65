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
    return !back && !fore && !fontSize && !bold && !fontName && !align && !textStyle && !borderBottomWidth
           && !borderBottomColor && picture.isNull();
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
    row.cells.resize(cols());
    row.height = m_pendingRowHeights.value(position, -1);
    return row;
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

void FlexGrid::applyRowState(int r)
{
    m_view->setRowHidden(r, m_rows[r].hidden);
    m_view->setRowHeight(r, twipsToPx(rowHeight(r)));
}

void FlexGrid::applyColState(int c)
{
    m_view->setColumnHidden(c, m_cols[c].hidden);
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
    const QString t = m_rows[r].cells[c].text;
    if (t.isEmpty())
        return single;
    // merges stay inside the fixed area or inside the data area
    auto sameRowArea = [this](int a, int b) { return (a < m_fixedRows) == (b < m_fixedRows); };
    auto sameColArea = [this](int a, int b) { return (a < m_fixedCols) == (b < m_fixedCols); };
    auto verticalRun = [&](int rr, int cc, int& top, int& bottom) {
        const QString& s = m_rows[rr].cells[cc].text;
        top = bottom = rr;
        if (s.isEmpty() || !m_cols[cc].merge)
            return;
        while (top > 0 && sameRowArea(top - 1, rr) && m_rows[top - 1].cells[cc].text == s)
            --top;
        while (bottom + 1 < rows() && sameRowArea(bottom + 1, rr) && m_rows[bottom + 1].cells[cc].text == s)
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
    while (left > 0 && sameColArea(left - 1, c) && m_rows[r].cells[left - 1].text == t && freeCell(left - 1))
        --left;
    while (right + 1 < cols() && sameColArea(right + 1, c) && m_rows[r].cells[right + 1].text == t && freeCell(right + 1))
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
    if (n > old) {
        for (int r = old; r < n; ++r)
            m_rows.push_back(makeRow(r));
        if (m_redraw != RedrawOff && !m_viewDirty) {
            m_model->rowsInserted(old, n - old);
            for (int r = old; r < n; ++r)
                applyRowState(r);
        } else {
            m_viewDirty = true;
        }
    } else {
        m_rows.resize(n);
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
    m_cols.resize(n);
    for (Row& row : m_rows)
        row.cells.resize(n);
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
    for (Row& row : m_rows)
        for (Cell& cell : row.cells)
            cell = Cell();
    cellsChanged(0, 0, rows() - 1, cols() - 1);
}

void FlexGrid::addItem(const QString& tabSeparated, int beforeRow)
{
    if (beforeRow < -1 || beforeRow > rows())
        throw ControlError(errInvalidIndex, QStringLiteral("无效的行索引：%1").arg(beforeRow));
    const int at = beforeRow < 0 ? rows() : beforeRow;
    Row row = makeRow(at);
    const QStringList parts = tabSeparated.split(QLatin1Char('\t'));
    for (int c = 0; c < cols() && c < parts.size(); ++c)
        row.cells[c].text = parts[c];
    m_rows.insert(at, row);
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
    m_rows.remove(r);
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
    for (Row& row : m_rows)
        row.cells.move(from, to);
    structureChanged();
}

void FlexGrid::moveRow(int from, int to)
{
    checkRow(from);
    checkRow(to);
    if (from == to)
        return;
    m_rows.move(from, to);
    structureChanged();
}

// ---- content -----------------------------------------------------------------------------------

QString FlexGrid::text(int r, int c) const
{
    checkCell(r, c);
    return m_rows[r].cells[c].text;
}

void FlexGrid::setText(int r, int c, const QString& s)
{
    checkCell(r, c);
    m_rows[r].cells[c].text = s;
    cellsChanged(r, c, r, c);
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

void FlexGrid::setCellProp(Cell& cell, CellProp p, const QVariant& v)
{
    Format& f = cell.fmt;
    switch (p) {
    case CellBackColor: f.back = VbColor(v.toLongLong()); break;
    case CellForeColor: f.fore = VbColor(v.toLongLong()); break;
    case CellFontSize: f.fontSize = v.toDouble(); break;
    case CellFontBold: f.bold = v.toBool(); break;
    case CellFontName: f.fontName = v.toString(); break;
    case CellAlignment: f.align = v.toInt(); break;
    case CellTextStyle: f.textStyle = v.toInt(); break;
    case CellData: cell.data = v; break;
    case CellPicture: f.picture = v.value<QPixmap>(); break;
    case CellBorderBottom: f.borderBottomWidth = v.toInt(); break;
    case CellText: cell.text = v.toString(); break;
    }
}

QVariant FlexGrid::cellProp(const Cell& cell, CellProp p) const
{
    const Format& f = cell.fmt;
    switch (p) {
    case CellBackColor: return qlonglong(f.back.value_or(0));
    case CellForeColor: return qlonglong(f.fore.value_or(0));
    case CellFontSize: return f.fontSize.value_or(fontSize());
    case CellFontBold: return f.bold.value_or(font().bold());
    case CellFontName: return f.fontName.value_or(font().family());
    case CellAlignment: return f.align.value_or(General);
    case CellTextStyle: return f.textStyle.value_or(Flat);
    case CellData: return cell.data;
    case CellPicture: return f.picture;
    case CellBorderBottom: return f.borderBottomWidth.value_or(0);
    case CellText: return cell.text;
    }
    return {};
}

QVariant FlexGrid::cell(CellProp p, int r, int c) const
{
    checkCell(r, c);
    return cellProp(m_rows[r].cells[c], p);
}

void FlexGrid::setCell(CellProp p, int r1, int c1, int r2, int c2, const QVariant& v)
{
    if (r2 < 0) r2 = r1;
    if (c2 < 0) c2 = c1;
    checkCell(r1, c1);
    checkCell(r2, c2);
    if (r1 > r2) std::swap(r1, r2);
    if (c1 > c2) std::swap(c1, c2);
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c)
            setCellProp(m_rows[r].cells[c], p, v);
    cellsChanged(r1, c1, r2, c2);
}

void FlexGrid::setCellBorderBottom(int r1, int c1, int r2, int c2, int widthPx, VbColor colour)
{
    setCell(CellBorderBottom, r1, c1, r2, c2, widthPx);
    for (int r = qMin(r1, r2 < 0 ? r1 : r2); r <= qMax(r1, r2); ++r)
        for (int c = qMin(c1, c2 < 0 ? c1 : c2); c <= qMax(c1, c2); ++c)
            m_rows[r].cells[c].fmt.borderBottomColor = colour;
}

void FlexGrid::clearCellFormat(int r1, int c1, int r2, int c2)
{
    if (r2 < 0) r2 = r1;
    if (c2 < 0) c2 = c1;
    checkCell(r1, c1);
    checkCell(r2, c2);
    for (int r = qMin(r1, r2); r <= qMax(r1, r2); ++r)
        for (int c = qMin(c1, c2); c <= qMax(c1, c2); ++c)
            m_rows[r].cells[c].fmt = Format();
    cellsChanged(qMin(r1, r2), qMin(c1, c2), qMax(r1, r2), qMax(c1, c2));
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
    QFont f = font();
    const Format& fmt = m_rows[r].cells[c].fmt;
    if (fmt.fontName) f.setFamily(*fmt.fontName);
    if (fmt.fontSize && *fmt.fontSize > 0) f.setPointSizeF(*fmt.fontSize);
    if (fmt.bold) f.setBold(*fmt.bold);
    return f;
}

int FlexGrid::effectiveAlign(int r, int c) const
{
    int a = m_rows[r].cells[c].fmt.align.value_or(General);
    if (a == General)
        a = m_cols[c].align;
    if (a == General) {
        // general alignment: numbers right, texts left, both centred vertically
        bool number = false;
        m_rows[r].cells[c].text.trimmed().toDouble(&number);
        a = number && !isFixed(r, c) ? RightCenter : LeftCenter;
    }
    return a;
}

// ---- sizes, hiding ---------------------------------------------------------------------------

int FlexGrid::defaultColWidth() const
{
    return pxToTwips(64);
}

int FlexGrid::defaultRowHeight() const
{
    return pxToTwips(QFontMetrics(font()).height() + 6);
}

int FlexGrid::colWidth(int c) const
{
    checkCol(c);
    return m_cols[c].width < 0 ? defaultColWidth() : m_cols[c].width;
}

void FlexGrid::setColWidth(int c, int tw)
{
    checkCol(c);
    m_cols[c].width = tw < 0 ? -1 : tw;
    if (!m_viewDirty && m_redraw != RedrawOff)
        applyColState(c);
    else
        m_viewDirty = true;
}

int FlexGrid::rowHeight(int r) const
{
    if (r < 0)
        throw ControlError(errInvalidIndex, QStringLiteral("无效的行索引：%1").arg(r));
    const int h = r < rows() ? m_rows[r].height : m_pendingRowHeights.value(r, -1);
    return h < 0 ? qMax(defaultRowHeight(), m_rowHeightMin) : qMax(h, m_rowHeightMin);
}

void FlexGrid::setRowHeight(int r, int tw)
{
    if (r < 0)
        throw ControlError(errInvalidIndex, QStringLiteral("无效的行索引：%1").arg(r));
    if (r >= rows()) {
        m_pendingRowHeights[r] = tw;
        return;
    }
    m_rows[r].height = tw < 0 ? -1 : tw;
    if (!m_viewDirty && m_redraw != RedrawOff)
        applyRowState(r);
    else
        m_viewDirty = true;
}

void FlexGrid::setExtendLastCol(bool on)
{
    m_extendLastCol = on;
    m_view->horizontalHeader()->setStretchLastSection(on);
}

void FlexGrid::setWordWrap(bool on)
{
    m_wordWrap = on;
    m_view->viewport()->update();
}

FlexGrid::Align FlexGrid::colAlignment(int c) const
{
    checkCol(c);
    return Align(m_cols[c].align);
}

void FlexGrid::setColAlignment(int c, Align a)
{
    checkCol(c);
    m_cols[c].align = a;
    cellsChanged(0, c, rows() - 1, c);
}

bool FlexGrid::colHidden(int c) const
{
    checkCol(c);
    return m_cols[c].hidden;
}

void FlexGrid::setColHidden(int c, bool on)
{
    checkCol(c);
    m_cols[c].hidden = on;
    if (!m_viewDirty && m_redraw != RedrawOff)
        applyColState(c);
    else
        m_viewDirty = true;
}

bool FlexGrid::rowHidden(int r) const
{
    checkRow(r);
    return m_rows[r].hidden;
}

void FlexGrid::setRowHidden(int r, bool on)
{
    checkRow(r);
    m_rows[r].hidden = on;
    if (!m_viewDirty && m_redraw != RedrawOff)
        applyRowState(r);
    else
        m_viewDirty = true;
}

int FlexGrid::colPos(int c) const
{
    checkCol(c);
    return pxToTwips(m_view->columnViewportPosition(c) + m_view->viewport()->x());
}

int FlexGrid::rowPos(int r) const
{
    checkRow(r);
    return pxToTwips(m_view->rowViewportPosition(r) + m_view->viewport()->y());
}

void FlexGrid::setMergeCells(int mode)
{
    m_mergeCells = mode;
    scheduleMerge();
}

bool FlexGrid::mergeCol(int c) const
{
    checkCol(c);
    return m_cols[c].merge;
}

void FlexGrid::setMergeCol(int c, bool on)
{
    checkCol(c);
    m_cols[c].merge = on;
    scheduleMerge();
}

bool FlexGrid::mergeRow(int r) const
{
    checkRow(r);
    return m_rows[r].merge;
}

void FlexGrid::setMergeRow(int r, bool on)
{
    checkRow(r);
    m_rows[r].merge = on;
    scheduleMerge();
}

void FlexGrid::autoSize(int c1, int c2)
{
    if (c2 < 0)
        c2 = c1;
    checkCol(c1);
    checkCol(c2);
    if (c1 > c2)
        std::swap(c1, c2);
    if (m_autoSizeMode == SizeColWidths) {
        for (int c = c1; c <= c2; ++c) {
            int widest = 0;
            for (int r = 0; r < rows(); ++r) {
                if (m_rows[r].hidden)
                    continue;
                const QString t = displayText(r, c);
                if (t.isEmpty())
                    continue;
                const QFontMetrics fm(cellFont(r, c));
                for (const QString& line : t.split(QLatin1Char('\n')))
                    widest = qMax(widest, fm.horizontalAdvance(line));
            }
            int tw = pxToTwips(widest + 8);
            if (m_autoSizeMax > 0)
                tw = qMin(tw, m_autoSizeMax);
            setColWidth(c, tw);
        }
        return;
    }
    for (int r = 0; r < rows(); ++r) {
        int tallest = 0;
        for (int c = c1; c <= c2; ++c) {
            if (m_cols[c].hidden)
                continue;
            const QString t = displayText(r, c);
            if (t.isEmpty())
                continue;
            const QFontMetrics fm(cellFont(r, c));
            const int w = qMax(1, twipsToPx(colWidth(c)) - 4);
            const int flags = m_wordWrap ? Qt::TextWordWrap : 0;
            tallest = qMax(tallest, fm.boundingRect(QRect(0, 0, w, 100000), flags, t).height());
        }
        setRowHeight(r, qMax(defaultRowHeight(), pxToTwips(tallest + 6)));
    }
}

// ---- appearance --------------------------------------------------------------------------------

#define FLEX_SETTER(name, member)                         \
    void FlexGrid::name(VbColor c)                        \
    {                                                     \
        member = c;                                       \
        m_view->viewport()->update();                     \
    }
FLEX_SETTER(setBackColor, m_backColor)
FLEX_SETTER(setBackColorFixed, m_backColorFixed)
FLEX_SETTER(setForeColor, m_foreColor)
FLEX_SETTER(setForeColorFixed, m_foreColorFixed)
FLEX_SETTER(setGridColor, m_gridColor)
FLEX_SETTER(setGridColorFixed, m_gridColorFixed)
#undef FLEX_SETTER

void FlexGrid::setBackColorBkg(VbColor c)
{
    m_backColorBkg = c;
    QPalette p = m_view->viewport()->palette();
    p.setColor(QPalette::Base, toQColor(c));
    m_view->viewport()->setPalette(p);
}

void FlexGrid::setSheetBorder(VbColor c)
{
    m_sheetBorder = c;
    m_view->setStyleSheet(QStringLiteral("QTableView#flexGridView { border: 1px solid %1; }").arg(toQColor(c).name()));
}

void FlexGrid::setGridLines(Lines l) { m_gridLines = l; m_view->viewport()->update(); }
void FlexGrid::setGridLinesFixed(Lines l) { m_gridLinesFixed = l; m_view->viewport()->update(); }
void FlexGrid::setGridLineWidth(int px) { m_gridLineWidth = px; m_view->viewport()->update(); }
void FlexGrid::setTextStyle(TextStyle s) { m_textStyle = s; m_view->viewport()->update(); }
void FlexGrid::setTextStyleFixed(TextStyle s) { m_textStyleFixed = s; m_view->viewport()->update(); }
void FlexGrid::setHighLight(int mode) { m_highLight = mode; m_view->viewport()->update(); }
void FlexGrid::setFocusRect(bool on) { m_focusRect = on; m_view->viewport()->update(); }

void FlexGrid::setSelectionMode(int mode)
{
    if (mode < SelFree || mode > SelListBox)
        throw ControlError(errInvalidValue, QStringLiteral("无效的选择方式：%1").arg(mode));
    m_selectionMode = mode;
    switch (mode) {
    case SelByRow:
        m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_view->setSelectionMode(QAbstractItemView::ContiguousSelection);
        break;
    case SelByColumn:
        m_view->setSelectionBehavior(QAbstractItemView::SelectColumns);
        m_view->setSelectionMode(QAbstractItemView::ContiguousSelection);
        break;
    case SelListBox:
        m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        break;
    default:
        m_view->setSelectionBehavior(QAbstractItemView::SelectItems);
        m_view->setSelectionMode(QAbstractItemView::ContiguousSelection);
        break;
    }
}

void FlexGrid::setScrollBars(int mode)
{
    m_scrollBars = mode;
    m_view->setHorizontalScrollBarPolicy(mode & 1 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(mode & 2 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void FlexGrid::setRedraw(RedrawMode m)
{
    m_redraw = m;
    if (m == RedrawOff) {
        m_view->setUpdatesEnabled(false);
        return;
    }
    if (m_viewDirty) {
        m_model->resync();
        applyViewState();
    } else if (m_mergeDirty) {
        applyMerges();
    }
    m_view->setUpdatesEnabled(true);
    m_view->viewport()->update();
}

void FlexGrid::setToolTipText(const QString& s)
{
    m_view->viewport()->setToolTip(s);
}

QString FlexGrid::toolTipText() const
{
    return m_view->viewport()->toolTip();
}

double FlexGrid::fontSize() const
{
    return font().pointSizeF();
}

void FlexGrid::setFontSize(double pt)
{
    QFont f = font();
    f.setPointSizeF(pt);
    setFont(f);
}

// ---- editing -----------------------------------------------------------------------------------

void FlexGrid::setEditable(int mode)
{
    m_editable = mode;
    m_view->setEditTriggers(mode ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                       | QAbstractItemView::AnyKeyPressed
                                 : QAbstractItemView::NoEditTriggers);
}

void FlexGrid::editCell()
{
    if (!m_editable || m_row < 0 || m_col < 0 || isFixed(m_row, m_col) || m_viewDirty)
        return;
    m_view->openEditor(m_model->index(m_row, m_col));
}

bool FlexGrid::isEditing() const
{
    return m_editRow >= 0;
}

QString FlexGrid::editText() const
{
    if (m_editor)
        return m_editor->text();
    return m_row >= 0 && m_col >= 0 ? text(m_row, m_col) : QString();
}

void FlexGrid::setEditText(const QString& s)
{
    if (m_editor)
        m_editor->setText(s);                        // its change handler copies it into the cell
    else if (m_row >= 0 && m_col >= 0)
        setText(m_row, m_col, s);
}

void FlexGrid::setEditSelection(int start, int length)
{
    if (m_editor)
        m_editor->setSelection(start, length);
}

QString FlexGrid::editListFor(int, int c) const
{
    return m_editComboList.isEmpty() ? m_cols[c].comboList : m_editComboList;
}

namespace {

// Hands the keys typed into a cell editor to the grid's editorKeyPressed as VB key codes.
class EditorKeyFilter : public QObject {
public:
    EditorKeyFilter(FlexGrid* g, QObject* parent) : QObject(parent), m_grid(g) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return QObject::eventFilter(o, e);
        auto* ke = static_cast<QKeyEvent*>(e);
        int code = 0;
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)
            code = 13;
        else if (ke->key() == Qt::Key_Escape)
            code = 27;
        else if (ke->key() == Qt::Key_Backspace)
            code = 8;
        else if (!ke->text().isEmpty() && ke->text().at(0).isPrint())
            code = ke->text().at(0).unicode();
        if (code == 0)
            return false;
        const int original = code;
        emit m_grid->editorKeyPressed(code);
        if (code == 0)
            return true;
        if (code != original && code >= 32) {
            QKeyEvent changed(QEvent::KeyPress, 0, ke->modifiers(), QString(QChar(code)));
            QCoreApplication::sendEvent(o, &changed);
            return true;
        }
        return false;
    }

private:
    FlexGrid* m_grid;
};

} // namespace

void FlexGrid::editorOpened(QLineEdit* editor, int, int)
{
    m_editor = editor;
    editor->installEventFilter(new EditorKeyFilter(this, editor));
    connect(editor, &QLineEdit::textChanged, this, &FlexGrid::editorTextEdited);
}

void FlexGrid::editorTextEdited(const QString& s)
{
    if (m_editRow < 0 || m_editRow >= rows() || m_editCol >= cols())
        return;
    m_rows[m_editRow].cells[m_editCol].text = s;
    emit editorTextChanged();
}

FlexGrid::DataType FlexGrid::colDataType(int c) const
{
    checkCol(c);
    return DataType(m_cols[c].dataType);
}

void FlexGrid::setColDataType(int c, DataType t)
{
    checkCol(c);
    m_cols[c].dataType = t;
    cellsChanged(0, c, rows() - 1, c);
}

QString FlexGrid::colComboList(int c) const
{
    checkCol(c);
    return m_cols[c].comboList;
}

void FlexGrid::setColComboList(int c, const QString& list)
{
    checkCol(c);
    m_cols[c].comboList = list;
    cellsChanged(0, c, rows() - 1, c);
}

// ---- selection ---------------------------------------------------------------------------------

bool FlexGrid::isRowSelected(int r) const
{
    checkRow(r);
    if (m_selectionMode == SelListBox)
        return m_rows[r].selected;
    if (m_row < 0)
        return false;
    const int r2 = m_rowSel < 0 ? m_row : m_rowSel;
    return r >= qMin(m_row, r2) && r <= qMax(m_row, r2);
}

int FlexGrid::selectedRowCount() const
{
    int n = 0;
    for (int r = 0; r < rows(); ++r)
        n += isRowSelected(r) ? 1 : 0;
    return n;
}

void FlexGrid::setRowSelected(int r, bool on)
{
    checkRow(r);
    m_rows[r].selected = on;
    applySelectionToView();
}

} // namespace controls
