#include "controls/spreadsheet_p.h"
#include "controls/paintrequest.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace controls {

namespace {
// A hint that p is read soon; nothing where the compiler has no such hint.
inline void prefetch(const void* p)
{
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    Q_UNUSED(p);
#endif
}
}

// ---- sheet -------------------------------------------------------------------------------------

SpreadSheet::SpreadSheet(QWidget* parent) : QWidget(parent)
{
    m_model = new SpreadSheetModel(this);
    m_view = new SpreadSheetView(this);
    m_delegate = new SpreadSheetDelegate(this);
    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(m_view);
    setFocusProxy(m_view);
    m_rows.push_back(makeRow());
    m_cols.resize(1);

    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int s) { headerClicked(s + 1, 0); });
    connect(m_view->verticalHeader(), &QHeaderView::sectionClicked, this, [this](int s) { headerClicked(0, s + 1); });
    connect(m_view->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this, [this](int s) { emit doubleClicked(s + 1, 0); });
    connect(m_view->verticalHeader(), &QHeaderView::sectionDoubleClicked, this, [this](int s) { emit doubleClicked(0, s + 1); });
    if (auto* corner = m_view->findChild<QAbstractButton*>()) {
        corner->disconnect(m_view);                  // no select-all of its own: the windows decide
        connect(corner, &QAbstractButton::clicked, this, [this] { emit clicked(0, 0); });
        corner->installEventFilter(this);
        corner->setObjectName(QStringLiteral("cornerButton"));
    }
    auto scrolled = [this] {
        const int top = topRow();
        const int leftIdx = m_view->columnAt(0);
        const int left = leftIdx < 0 ? 1 : leftIdx + 1;
        if (top != m_lastTop || left != m_lastLeft) {
            const int oldTop = m_lastTop, oldLeft = m_lastLeft;
            m_lastTop = top;
            m_lastLeft = left;
            emit topLeftChanged(oldLeft, oldTop, left, top);
        }
    };
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
}

// The view goes first: while it is torn down it still asks the model, which reads our members.
SpreadSheet::~SpreadSheet()
{
    delete m_view;
}

QTableView* SpreadSheet::view() const { return m_view; }

QList<QWidget*> SpreadSheet::inputParts() const
{
    QList<QWidget*> parts{m_view, m_view->viewport(), m_view->horizontalHeader(), m_view->horizontalHeader()->viewport(),
                          m_view->verticalHeader(), m_view->verticalHeader()->viewport()};
    if (auto* corner = m_view->findChild<QAbstractButton*>(QStringLiteral("cornerButton")))
        parts << corner;
    return parts;
}

bool SpreadSheet::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonDblClick) {
        emit doubleClicked(0, 0);
        return true;
    }
    if (e->type() == QEvent::Paint && !m_headersShown) {
        // the corner of blank margins is blank too
        auto* corner = static_cast<QWidget*>(o);
        QPainter p(corner);
        p.fillRect(corner->rect(), m_view->palette().color(QPalette::Base));
        return true;
    }
    return QWidget::eventFilter(o, e);
}

void SpreadSheet::checkCell(int col, int row) const
{
    if (col < 0 || col > maxCols() || row < 0 || row > maxRows())
        throw ControlError(errInvalidIndex, QStringLiteral("无效的单元格：%1,%2").arg(col).arg(row));
}

SpreadSheet::Row SpreadSheet::makeRow() const
{
    Row r;
    r.cells.resize(m_colCount + 1);
    return r;
}

quint64 SpreadSheet::Look::fingerprint() const
{
    return quint64(qHashMulti(0, text, items, comboIndex, buttonText, back.has_value(), back.value_or(0),
                              fore.has_value(), fore.value_or(0), int(type), borders))
           | 1;
}

void SpreadSheet::resync()
{
    if (!m_redraw) {
        m_dirty = true;
        return;
    }
    m_written.clear();                       // every cell is painted again
    m_model->resync();
    applyViewState();
}

void SpreadSheet::applyViewState()
{
    m_dirty = false;
    // The header keeps its sections over a model reset and adds new ones at its default height: only
    // rows whose state differs are told, and with the header's updates off, as a header that may paint
    // works out every row's position again after each resize (seconds for tens of thousands of rows).
    QHeaderView *rows = m_view->verticalHeader();
    const bool updates = rows->updatesEnabled();
    rows->setUpdatesEnabled(false);
    const int standard = QFontMetrics(font()).height() + 6;
    if (rows->defaultSectionSize() != standard)
        rows->setDefaultSectionSize(standard);
    for (int r = 1; r <= maxRows(); ++r) {
        const int px = heightPx(r);
        if (m_rows[r].hidden) {
            // hidden first: the height of a hidden row is only kept for when it shows again
            if (!rows->isSectionHidden(r - 1))
                m_view->setRowHidden(r - 1, true);
            m_view->setRowHeight(r - 1, px);
            continue;
        }
        if (rows->isSectionHidden(r - 1))
            m_view->setRowHidden(r - 1, false);
        if (rows->sectionSize(r - 1) != px)
            m_view->setRowHeight(r - 1, px);
    }
    rows->setUpdatesEnabled(updates);
    for (int c = 1; c <= maxCols(); ++c) {
        m_view->setColumnHidden(c - 1, m_cols[c].hidden);
        m_view->setColumnWidth(c - 1, widthPx(c));
    }
    m_view->verticalHeader()->setFixedWidth(widthPx(0));
    m_view->verticalHeader()->setVisible(!m_cols[0].hidden);
    m_view->horizontalHeader()->setFixedHeight(heightPx(0));
    m_view->horizontalHeader()->setVisible(!m_rows[0].hidden);
    if (m_activeRow >= 1 && m_activeRow <= maxRows() && m_activeCol >= 1 && m_activeCol <= maxCols())
        m_view->setCurrentIndex(m_model->index(m_activeRow - 1, m_activeCol - 1));
}

// Row captions live in column 0; telling the vertical header they changed makes the view measure
// every caption again on its next layout, so a write to a data cell leaves the header alone.
void SpreadSheet::rowsChanged(int r1, int r2, bool rowHeaders)
{
    if (m_dirty)
        return;
    if (!m_redraw) {
        // cells repaint wholesale when redraw comes back; the headers only if told
        m_colCaptionsStale |= r1 == 0;
        m_rowCaptionsStale |= rowHeaders;
        return;
    }
    if (r1 == 0)
        m_model->headersChanged();
    m_model->rowsChanged(qMax(0, r1 - 1), r2 - 1, rowHeaders);
}

// A data cell repaints alone; a caption goes the way of its row or column of captions. A focused
// sheet repaints the row: the style's focus frame reaches past the cell it is drawn for.
//
// A written data cell is compared with what was painted there before the window next paints, so a
// value cleared and written again is not painted again. An open editor follows at once.
void SpreadSheet::cellChanged(int col, int row)
{
    if (col == 0 || row == 0 || m_dirty || !m_redraw || m_view->hasFocus() || m_view->viewport()->hasFocus()) {
        rowsChanged(row, row, col == 0);
        return;
    }
    if (!m_view->isVisible() || m_view->editing()) {
        m_model->cellChanged(col - 1, row - 1);
        return;
    }
    if (m_written.isEmpty()) {
        // the request is posted too, as a repaint marked while posted events run would wait for the
        // next paint
        QMetaObject::invokeMethod(this, [this] { repaintWritten(); }, Qt::QueuedConnection);
        postPaintBehind(window());
    }
    m_written.append(QPoint(col, row));
}

void SpreadSheet::repaintWritten()
{
    const QList<QPoint> written = std::exchange(m_written, {});
    for (const QPoint& p : written) {
        const int col = p.x(), row = p.y();
        if (row > maxRows() || col > maxCols())
            continue;
        const Cell& c = m_rows[row].cells[col];
        if (c.shown != c.fingerprint())
            m_model->cellChanged(col - 1, row - 1);
    }
}

double SpreadSheet::charWidthPx() const
{
    return qMax(1, QFontMetrics(font()).horizontalAdvance(QLatin1Char('0')));
}

int SpreadSheet::widthPx(int col) const
{
    const double w = m_cols[col].width;
    if (w < 0)
        return col == 0 ? 40 : qRound(9 * charWidthPx());
    return m_unit == UnitTwips ? twipsToPx(int(w)) : qRound(w * charWidthPx());
}

int SpreadSheet::heightPx(int row) const
{
    const double h = m_rows[row].height;
    if (h < 0)
        return QFontMetrics(font()).height() + 6;
    return m_unit == UnitTwips ? twipsToPx(int(h)) : qRound(h * 20 / twipsPerPixel);
}

// ---- size and content --------------------------------------------------------------------------

void SpreadSheet::setMaxRows(int n)
{
    if (n < 0)
        throw ControlError(errInvalidValue, QStringLiteral("无效的行数：%1").arg(n));
    const int old = maxRows();
    if (n > old) {
        for (int r = old; r < n; ++r)
            m_rows.push_back(makeRow());
        if (m_redraw && !m_dirty) {
            m_model->appendRows(n - old);
            for (int r = old + 1; r <= n; ++r)
                m_view->setRowHeight(r - 1, heightPx(r));
        } else {
            m_dirty = true;
        }
        return;
    }
    m_rows.resize(n + 1);
    if (m_activeRow > n)
        m_activeRow = n;
    resync();
}

void SpreadSheet::setMaxCols(int n)
{
    if (n < 0)
        throw ControlError(errInvalidValue, QStringLiteral("无效的列数：%1").arg(n));
    m_colCount = n;
    m_cols.resize(n + 1);
    for (Row& r : m_rows)
        r.cells.resize(n + 1);
    if (m_activeCol > n)
        m_activeCol = n;
    resync();
}

QString SpreadSheet::text(int col, int row) const
{
    checkCell(col, row);
    return m_rows[row].cells[col].text;
}

SpreadSheet::RowTexts SpreadSheet::rowTexts(int row, int lastCol) const
{
    checkCell(qMax(lastCol, 0), row);
    // A copy reads the rows one after the other, and each cell and each text lies apart in memory: the
    // next row's texts and the cells of the row after it are asked into the cache while this row is
    // copied, or the copy spends most of its time waiting for them.
    const qsizetype n = qsizetype(lastCol) + 1;
    if (row + 1 < m_rows.size()) {
        const QVector<Cell>& next = m_rows[row + 1].cells;
        for (qsizetype c = 0, end = qMin(n, next.size()); c < end; ++c)
            prefetch(next[c].text.constData());
    }
    if (row + 2 < m_rows.size()) {
        const QVector<Cell>& after = m_rows[row + 2].cells;
        for (qsizetype c = 0, end = qMin(n, after.size()); c < end; ++c)
            prefetch(&after[c].text);
    }
    return RowTexts(m_rows[row].cells.constData());
}

void SpreadSheet::setText(int col, int row, const QString& s)
{
    checkCell(col, row);
    Cell& c = m_rows[row].cells[col];
    const int comboIndex = c.type == TypeComboChoice || c.type == TypeComboEditable ? c.items.indexOf(s) : c.comboIndex;
    if (c.text == s && c.comboIndex == comboIndex)
        return;                              // the same text shows the same
    c.text = s;
    c.comboIndex = comboIndex;
    cellChanged(col, row);
}

QVariant SpreadSheet::value(int col, int row) const
{
    const QString t = text(col, row);
    bool ok = false;
    const double d = t.toDouble(&ok);
    return ok ? QVariant(d) : QVariant(t);
}

void SpreadSheet::clearData()
{
    for (int r = 1; r <= maxRows(); ++r)
        for (int c = 1; c <= maxCols(); ++c) {
            Cell& cell = m_rows[r].cells[c];
            cell.text.clear();
            cell.comboIndex = -1;
        }
    rowsChanged(1, maxRows());
}

void SpreadSheet::insertRows(int atRow, int n)
{
    if (atRow < 1 || atRow > maxRows() + 1 || n < 0)
        throw ControlError(errInvalidIndex, QStringLiteral("无效的行：%1").arg(atRow));
    for (int i = 0; i < n; ++i)
        m_rows.insert(atRow, makeRow());
    resync();
}

void SpreadSheet::deleteRows(int atRow, int n)
{
    if (atRow < 1 || atRow > maxRows() || n < 0)
        throw ControlError(errInvalidIndex, QStringLiteral("无效的行：%1").arg(atRow));
    m_rows.remove(atRow, qMin(n, maxRows() - atRow + 1));
    if (m_activeRow > maxRows())
        m_activeRow = maxRows();
    resync();
}

void SpreadSheet::swapRows(int a, int b)
{
    checkCell(0, a);
    checkCell(0, b);
    if (a < 1 || b < 1)
        throw ControlError(errInvalidIndex, QStringLiteral("无效的行：%1,%2").arg(a).arg(b));
    std::swap(m_rows[a], m_rows[b]);
    resync();
}

void SpreadSheet::setCellType(int col, int row, CellType t, const QString& listOrCaption, VbColor buttonText)
{
    forCells(col, row, [&](Cell& c) {
        const Look before = c.look();
        c.type = t;
        c.items = t == TypeButton ? QStringList{listOrCaption}
                  : (t == TypeComboChoice || t == TypeComboEditable) ? listOrCaption.split(QLatin1Char('\t'))
                                                                     : QStringList{};
        c.buttonText = buttonText;
        if (t == TypeComboChoice || t == TypeComboEditable) {
            c.comboIndex = -1;
            c.text.clear();
        }
        return !(c.look() == before);
    });
}

SpreadSheet::CellType SpreadSheet::cellType(int col, int row) const
{
    checkCell(col, row);
    return m_rows[row].cells[col].type;
}

bool SpreadSheet::checked(int col, int row) const
{
    return text(col, row) == QLatin1String("1");
}

void SpreadSheet::setChecked(int col, int row, bool on)
{
    setText(col, row, on ? QStringLiteral("1") : QStringLiteral("0"));
}

int SpreadSheet::comboIndex(int col, int row) const
{
    checkCell(col, row);
    return m_rows[row].cells[col].comboIndex;
}

void SpreadSheet::setComboIndex(int col, int row, int index)
{
    checkCell(col, row);
    Cell& c = m_rows[row].cells[col];
    if (index < -1 || index >= c.items.size())
        throw ControlError(errInvalidValue, QStringLiteral("无效的选项：%1").arg(index));
    c.comboIndex = index;
    c.text = c.items.value(index);
    rowsChanged(row, row);
}

QStringList SpreadSheet::comboItems(int col, int row) const
{
    checkCell(col, row);
    const Cell& c = m_rows[row].cells[col];
    return c.type == TypeComboChoice || c.type == TypeComboEditable ? c.items : QStringList{};
}

QString SpreadSheet::buttonCaption(int col, int row) const
{
    checkCell(col, row);
    const Cell& c = m_rows[row].cells[col];
    return c.type == TypeButton ? c.items.value(0) : QString();
}

// ---- selection ---------------------------------------------------------------------------------

void SpreadSheet::setOperationMode(int mode)
{
    if (mode < ModeNormal || mode > ModeExtendedSelect)
        throw ControlError(errInvalidValue, QStringLiteral("无效的操作方式：%1").arg(mode));
    m_opMode = mode;
    m_view->setSelectionMode(mode >= ModeSingleSelect ? QAbstractItemView::NoSelection
                             : mode == ModeRow          ? QAbstractItemView::SingleSelection
                                                        : QAbstractItemView::ContiguousSelection);
    m_view->setSelectionBehavior(mode == ModeRow ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    rowsChanged(1, maxRows());
}

bool SpreadSheet::rowSelected(int row) const
{
    checkCell(0, row);
    return m_rows[row].selected;
}

void SpreadSheet::setRowSelected(int row, bool on)
{
    checkCell(0, row);
    m_rows[row].selected = on;
    rowsChanged(row, row);
}

void SpreadSheet::selectAllRows(bool on)
{
    for (int r = 1; r <= maxRows(); ++r)
        m_rows[r].selected = on;
    rowsChanged(1, maxRows());
}

int SpreadSheet::selectedRowCount() const
{
    int n = 0;
    for (int r = 1; r <= maxRows(); ++r)
        n += m_rows[r].selected ? 1 : 0;
    return n;
}

void SpreadSheet::setSelection(int col, int row, int col2, int row2)
{
    checkCell(col, row);
    checkCell(col2, row2);
    m_selection = QRect(QPoint(qMin(col, col2), qMin(row, row2)), QPoint(qMax(col, col2), qMax(row, row2)));
    setActiveCell(col, row);
    if (m_dirty || col < 1 || row < 1 || col2 < 1 || row2 < 1)
        return;
    m_view->selectionModel()->select(QItemSelection(m_model->index(m_selection.top() - 1, m_selection.left() - 1),
                                                    m_model->index(m_selection.bottom() - 1, m_selection.right() - 1)),
                                     QItemSelectionModel::ClearAndSelect);
}

QRect SpreadSheet::selection() const
{
    return m_selection;
}

void SpreadSheet::setActiveCell(int col, int row)
{
    checkCell(col, row);
    m_activeCol = col;
    m_activeRow = row;
    // The view follows once the caller's run of writes is over: a panel fill moves the active cell
    // field by field, and moving the view's current cell each time cost more than the writes.
    if (!m_activeCellPending) {
        m_activeCellPending = true;
        QMetaObject::invokeMethod(this, [this] { followActiveCell(); }, Qt::QueuedConnection);
        // a focused sheet shows the active cell: the frame it moves is painted with this paint
        if (m_view->hasFocus() || m_view->viewport()->hasFocus())
            postPaintBehind(window());
    }
}

void SpreadSheet::followActiveCell()
{
    m_activeCellPending = false;
    const int col = m_activeCol, row = m_activeRow;
    if (m_dirty || col < 1 || row < 1 || col > maxCols() || row > maxRows())
        return;
    m_view->selectionModel()->setCurrentIndex(m_model->index(row - 1, col - 1), QItemSelectionModel::NoUpdate);
    m_view->scrollTo(m_model->index(row - 1, col - 1));
}

int SpreadSheet::topRow() const
{
    const int r = m_view->rowAt(0);
    return r < 0 ? 1 : r + 1;
}

void SpreadSheet::userClick(int col, int row, Qt::KeyboardModifiers mods)
{
    m_activeCol = col;
    m_activeRow = row;
    bool changed = true;
    switch (m_opMode) {
    case ModeSingleSelect:
        for (int r = 1; r <= maxRows(); ++r)
            m_rows[r].selected = r == row;
        break;
    case ModeMultiSelect:
        m_rows[row].selected = !m_rows[row].selected;
        break;
    case ModeExtendedSelect:
        if (mods & Qt::ControlModifier) {
            m_rows[row].selected = !m_rows[row].selected;
        } else if ((mods & Qt::ShiftModifier) && m_anchorRow >= 1 && m_anchorRow <= maxRows()) {
            for (int r = 1; r <= maxRows(); ++r)
                m_rows[r].selected = r >= qMin(row, m_anchorRow) && r <= qMax(row, m_anchorRow);
        } else {
            for (int r = 1; r <= maxRows(); ++r)
                m_rows[r].selected = r == row;
        }
        break;
    default:
        changed = false;
    }
    if (!(mods & Qt::ShiftModifier))
        m_anchorRow = row;
    if (changed) {
        rowsChanged(1, maxRows());
        emit selectionChanged();
    }
}

void SpreadSheet::headerClicked(int col, int row)
{
    if (col == 0 && row >= 1 && m_opMode >= ModeSingleSelect)
        userClick(1, row, QApplication::keyboardModifiers());
    emit clicked(col, row);
}

void SpreadSheet::userEdited(int col, int row)
{
    emit changed(col, row);
}

} // namespace controls
