#pragma once
// Private pieces of SpreadSheet: the model over its cells, the view and the cell painter.

#include "controls/spreadsheet.h"
#include "controls/celltext.h"
#include "controls/listfocus.h"
#include "controls/keptscrollbar.h"
#include "controls/quietrepaint.h"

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
#include <QtMath>

namespace controls {

// Model rows and columns are the data rows and columns: model (i, j) is sheet (column j + 1, row i + 1).
class SpreadSheetModel : public QAbstractTableModel {
public:
    explicit SpreadSheetModel(SpreadSheet* s) : QAbstractTableModel(s), m_s(s) {}
    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : m_cols; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const int row = index.row() + 1, col = index.column() + 1;
        if (row > m_s->maxRows() || col > m_s->maxCols())
            return {};
        const SpreadSheet::Cell& c = std::as_const(m_s->m_rows)[row].cells[col];
        const bool selected = m_s->m_opMode >= SpreadSheet::ModeSingleSelect && std::as_const(m_s->m_rows)[row].selected;
        switch (role) {
        case Qt::DisplayRole:
            return c.type == SpreadSheet::TypeCheckBox ? QVariant()
                   : c.type == SpreadSheet::TypeButton ? QVariant(c.items.value(0))
                                                       : QVariant(c.text);
        case Qt::EditRole:
            return c.text;
        case Qt::CheckStateRole:
            if (c.type == SpreadSheet::TypeCheckBox)
                return c.text == QLatin1String("1") ? Qt::Checked : Qt::Unchecked;
            return {};
        case Qt::BackgroundRole:
            if (selected)
                return QApplication::palette().color(QPalette::Highlight);
            if (c.back)
                return toQColor(*c.back);
            if (c.type == SpreadSheet::TypeStaticRaised)
                return QColor(212, 212, 212);
            return {};
        case Qt::ForegroundRole:
            if (selected)
                return QApplication::palette().color(QPalette::HighlightedText);
            if (c.type == SpreadSheet::TypeButton)
                return toQColor(c.buttonText);
            return c.fore ? QVariant(toQColor(*c.fore)) : QVariant();
        case Qt::TextAlignmentRole:
            return int(Qt::AlignVCenter | (c.type == SpreadSheet::TypeNumber ? Qt::AlignRight : Qt::AlignLeft));
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (role != Qt::DisplayRole || !m_s->m_headersShown)
            return {};
        if (o == Qt::Horizontal) {
            const int col = section + 1;
            if (col > m_s->maxCols())
                return {};
            const QString t = std::as_const(m_s->m_rows)[0].cells[col].text;
            if (!t.isEmpty())
                return t;
            QString letters;
            for (int n = col; n > 0; n = (n - 1) / 26)
                letters.prepend(QChar(u'A' + (n - 1) % 26));
            return letters;
        }
        const int row = section + 1;
        if (row > m_s->maxRows())
            return {};
        const QString t = std::as_const(m_s->m_rows)[row].cells[0].text;
        return t.isEmpty() ? QString::number(row) : t;
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        const int row = index.row() + 1, col = index.column() + 1;
        if (row > m_s->maxRows() || col > m_s->maxCols())
            return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        const SpreadSheet::Cell& c = std::as_const(m_s->m_rows)[row].cells[col];
        const bool mayEdit = m_s->m_userEditing && m_s->m_opMode == SpreadSheet::ModeNormal
                             && !(m_s->m_protect && c.locked);
        if (mayEdit) {
            if (c.type == SpreadSheet::TypeCheckBox)
                f |= Qt::ItemIsUserCheckable;
            else if (c.type != SpreadSheet::TypeButton && c.type != SpreadSheet::TypeStaticRaised)
                f |= Qt::ItemIsEditable;
        }
        return f;
    }

    bool setData(const QModelIndex& index, const QVariant& v, int role) override
    {
        const int row = index.row() + 1, col = index.column() + 1;
        if (row > m_s->maxRows() || col > m_s->maxCols())
            return false;
        if (role == Qt::CheckStateRole)
            m_s->setChecked(col, row, v.toInt() == Qt::Checked);
        else if (role == Qt::EditRole)
            m_s->setText(col, row, v.toString());
        else
            return false;
        m_s->userEdited(col, row);
        return true;
    }

    void resync()
    {
        beginResetModel();
        m_rows = m_s->maxRows();
        m_cols = m_s->maxCols();
        endResetModel();
    }
    void appendRows(int n)
    {
        beginInsertRows({}, m_rows, m_rows + n - 1);
        m_rows += n;
        endInsertRows();
    }
    void rowsChanged(int r1, int r2, bool rowHeaders)
    {
        if (m_cols > 0 && r1 <= r2 && r1 < m_rows)
            emit dataChanged(index(r1, 0), index(qMin(r2, m_rows - 1), m_cols - 1));
        if (rowHeaders)
            emit headerDataChanged(Qt::Vertical, qMax(0, r1), qMax(0, qMin(r2, m_rows - 1)));
    }
    void cellChanged(int c, int r)
    {
        if (r < m_rows && c < m_cols)
            emit dataChanged(index(r, c), index(r, c));
    }
    void headersChanged()
    {
        if (m_cols > 0)
            emit headerDataChanged(Qt::Horizontal, 0, m_cols - 1);
    }
    void rowCaptionsChanged()
    {
        if (m_rows > 0)
            emit headerDataChanged(Qt::Vertical, 0, m_rows - 1);
    }

private:
    SpreadSheet* m_s;
    int m_rows = 0, m_cols = 0;
};

class SpreadSheetView : public QTableView {
public:
    explicit SpreadSheetView(SpreadSheet* s) : QTableView(s), m_s(s)
    {
        keepScrollBarPictures(this);
        connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, &SpreadSheetView::horizontalScrollbarAction);
        connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, &SpreadSheetView::verticalScrollbarAction);
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &SpreadSheetView::horizontalScrollbarValueChanged);
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &SpreadSheetView::verticalScrollbarValueChanged);
        setMouseTracking(true);
        horizontalHeader()->setMinimumSectionSize(0);
        verticalHeader()->setMinimumSectionSize(0);
        horizontalHeader()->setSectionsClickable(true);
        verticalHeader()->setSectionsClickable(true);
        setEditTriggers(DoubleClicked | EditKeyPressed | AnyKeyPressed);
        setTabKeyNavigation(false);                  // see focusNextPrevChild()
    }

    bool editing() const { return state() == EditingState; }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        const QModelIndex idx = indexAt(e->position().toPoint());
        if (idx.isValid() && e->button() == Qt::LeftButton) {
            m_pressed = idx;
            if (m_s->m_opMode >= SpreadSheet::ModeSingleSelect)
                return;                              // the row flags are the selection: see the release
        }
        QTableView::mousePressEvent(e);
    }
    // A list's row is chosen by the release over the cell pressed, together with the click the windows
    // hear: a press that slips to another cell or off the sheet changes nothing, so the choice never
    // changes without the window's click handling.
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        QTableView::mouseReleaseEvent(e);
        const QModelIndex idx = indexAt(e->position().toPoint());
        if (idx.isValid() && idx == m_pressed && e->button() == Qt::LeftButton) {
            const int col = idx.column() + 1, row = idx.row() + 1;
            if (m_s->m_opMode >= SpreadSheet::ModeSingleSelect) {
                setCurrentIndex(idx);
                m_s->userClick(col, row, e->modifiers());
            }
            if (m_s->cellType(col, row) == SpreadSheet::TypeButton)
                emit m_s->buttonClicked(col, row, 0);
            emit m_s->clicked(col, row);
        }
        m_pressed = QPersistentModelIndex();
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        QTableView::mouseDoubleClickEvent(e);
        const QModelIndex idx = indexAt(e->position().toPoint());
        if (idx.isValid())
            emit m_s->doubleClicked(idx.column() + 1, idx.row() + 1);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        const QPoint p = viewport()->mapTo(m_s, e->position().toPoint());
        emit m_s->mouseMoved(mouseButtonCode(e->buttons()), shiftMask(e->modifiers()), pxToTwips(p.x()), pxToTwips(p.y()));
        // a list's press dragged across its rows moves neither its choice nor its current cell
        if (m_s->m_opMode >= SpreadSheet::ModeSingleSelect && (e->buttons() & Qt::LeftButton))
            return;
        QTableView::mouseMoveEvent(e);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && state() != EditingState) {
            emit m_s->enterPressed();
            return;
        }
        // Space on the current row of a list is a click on it: rows are chosen by keys as by the mouse;
        // Space on a button cell presses the button, in any sheet
        const QModelIndex cur = currentIndex();
        const bool list = m_s->m_opMode >= SpreadSheet::ModeSingleSelect;
        const bool button = cur.isValid() && m_s->cellType(cur.column() + 1, cur.row() + 1) == SpreadSheet::TypeButton;
        if (e->key() == Qt::Key_Space && (list || button) && state() != EditingState) {
            if (cur.isValid() && !isRowHidden(cur.row())) {
                if (list)
                    m_s->userClick(cur.column() + 1, cur.row() + 1, e->modifiers());
                if (button)
                    emit m_s->buttonClicked(cur.column() + 1, cur.row() + 1, 0);
                emit m_s->clicked(cur.column() + 1, cur.row() + 1);
            }
            return;
        }
        QTableView::keyPressEvent(e);
    }
    // Tab leaves a list for the next control. A sheet with cells staff type into walks those cells in
    // reading order first and leaves from the last one (Shift+Tab: from the first).
    bool focusNextPrevChild(bool next) override
    {
        const QModelIndex to = openCell(currentIndex(), next);
        if (to.isValid()) {
            setCurrentIndex(to);                     // an open editor is committed on the way
            return true;
        }
        // an editor that passed Tab on (a typed list's text box) is committed as the sheet takes the
        // focus back, and the sheet's own place in the window decides where the keys go
        if (state() == EditingState)
            setFocus(Qt::OtherFocusReason);
        return QTableView::focusNextPrevChild(next);
    }
    // Tab in a cell's editor ends the edit and goes on as Tab outside it; Return ends it and is
    // reported as Return outside it is, so a typed cell needs one Return, not two.
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        if (hint != QAbstractItemDelegate::EditNextItem && hint != QAbstractItemDelegate::EditPreviousItem) {
            QTableView::closeEditor(editor, hint);
            if (hint == QAbstractItemDelegate::SubmitModelCache)
                emit m_s->enterPressed();
            return;
        }
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        focusNextPrevChild(hint == QAbstractItemDelegate::EditNextItem);
    }
    // Tabbed into, such a sheet starts at its first open cell (from behind: at its last).
    void focusInEvent(QFocusEvent* e) override
    {
        if (e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason) {
            const QModelIndex to = openCell({}, e->reason() == Qt::TabFocusReason);
            if (to.isValid())
                setCurrentIndex(to);
        }
        QTableView::focusInEvent(e);
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        QTableView::focusOutEvent(e);
        QWidget* now = QApplication::focusWidget();
        if (!now || !m_s->isAncestorOf(now)) {
            noteListLeft(m_s);
            emit m_s->focusLost();
        }
    }
    // The current cell shows only as the focus frame of a focused sheet, and the view's selection not
    // at all (selected rows show through their flags): moving them repaints nothing otherwise.
    void currentChanged(const QModelIndex& cur, const QModelIndex& prev) override
    {
        if (hasFocus() || viewport()->hasFocus())
            QTableView::currentChanged(cur, prev);
        else
            withoutRepaint(this, [&] { QTableView::currentChanged(cur, prev); });
        if (cur.isValid()) {
            m_s->m_activeRow = cur.row() + 1;
            m_s->m_activeCol = cur.column() + 1;
        }
    }

    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override
    {
        withoutRepaint(this, [&] { QTableView::selectionChanged(selected, deselected); });
    }

private:
    // The next cell after `from` (none: from the sheet's edge) that the operator may change, in
    // reading order over the shown rows and columns; none in a list or past the last.
    QModelIndex openCell(const QModelIndex& from, bool forward) const
    {
        if (!m_s->m_userEditing || m_s->m_opMode != SpreadSheet::ModeNormal)
            return {};
        const int rows = model()->rowCount(), cols = model()->columnCount();
        if (rows == 0 || cols == 0)
            return {};
        const int step = forward ? 1 : -1;
        int r = from.isValid() ? from.row() : (forward ? 0 : rows - 1);
        int c = from.isValid() ? from.column() + step : (forward ? 0 : cols - 1);
        for (; r >= 0 && r < rows; r += step, c = forward ? 0 : cols - 1) {
            if (isRowHidden(r))
                continue;
            for (; c >= 0 && c < cols; c += step) {
                const QModelIndex i = model()->index(r, c);
                if (!isColumnHidden(c) && (i.flags() & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
                    return i;
            }
        }
        return {};
    }

    SpreadSheet* m_s;
    QPersistentModelIndex m_pressed;
};

class SpreadSheetDelegate : public QStyledItemDelegate {
public:
    explicit SpreadSheetDelegate(SpreadSheet* s) : QStyledItemDelegate(s), m_s(s) {}

    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override
    {
        const int row = index.row() + 1, col = index.column() + 1;
        if (row > m_s->maxRows() || col > m_s->maxCols())
            return;
        const SpreadSheet::Cell& c = std::as_const(m_s->m_rows)[row].cells[col];
        c.shown = c.fingerprint();
        if (c.type == SpreadSheet::TypeButton) {
            QStyleOptionButton b;
            b.rect = opt.rect.adjusted(1, 1, -1, -1);
            b.text = c.items.value(0);
            b.state = QStyle::State_Enabled | QStyle::State_Raised;
            b.palette = opt.palette;
            b.palette.setColor(QPalette::ButtonText, toQColor(c.buttonText));
            m_s->style()->drawControl(QStyle::CE_PushButton, &b, p, m_s);
        } else {
            if (!paintPlainCell(p, opt, index, c)) {
                QStyleOptionViewItem o = opt;
                o.state &= ~QStyle::State_Selected;  // the background role already shows it
                QStyledItemDelegate::paint(p, o, index);
            }
            if (c.type == SpreadSheet::TypeStaticRaised) {
                p->setPen(Qt::white);
                p->drawLine(opt.rect.topLeft(), opt.rect.topRight());
                p->drawLine(opt.rect.topLeft(), opt.rect.bottomLeft());
                p->setPen(Qt::darkGray);
                p->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());
                p->drawLine(opt.rect.topRight(), opt.rect.bottomRight());
            }
        }
        if (c.borders) {
            p->save();
            p->setPen(opt.palette.color(QPalette::WindowText));
            const QRect r = opt.rect;
            if (c.borders & 1) p->drawLine(r.topLeft(), r.bottomLeft());
            if (c.borders & 2) p->drawLine(r.topLeft(), r.topRight());
            if (c.borders & 4) p->drawLine(r.topRight(), r.bottomRight());
            if (c.borders & 8) p->drawLine(r.bottomLeft(), r.bottomRight());
            p->restore();
        }
    }

    // The common cell, one line of text that fits its width, painted as the style would paint it but
    // with the text's layout kept between paints. Anything else (focus, check box, text to elide) is
    // left to the style.
    bool paintPlainCell(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index,
                        const SpreadSheet::Cell& c) const
    {
        if (c.type == SpreadSheet::TypeCheckBox || (opt.state & (QStyle::State_HasFocus | QStyle::State_Editing))
            || opt.direction != Qt::LeftToRight)
            return false;
        const QStyle* style = m_s->style();
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_s->view()) + 1;
        const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
        qreal width = 0, height = 0;
        if (!c.text.isEmpty()) {
            p->setFont(opt.font);
            if (!cellTextExtent(p, c.text, &width, &height) || width > textRect.width())
                return false;
        }
        const QVariant back = index.data(Qt::BackgroundRole);
        if (back.isValid())
            p->fillRect(opt.rect, back.value<QColor>());
        if (c.text.isEmpty())
            return true;
        const QVariant fore = index.data(Qt::ForegroundRole);
        QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
            group = QPalette::Inactive;
        p->setPen(fore.isValid() ? fore.value<QColor>() : opt.palette.color(group, QPalette::Text));
        const Qt::Alignment align = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
        // the style centres the line's whole-pixel height and starts it on a whole pixel
        const QRect lineRect = QStyle::alignedRect(Qt::LeftToRight, align & Qt::AlignVertical_Mask,
                                                   QSize(textRect.width(), qRound(height)), textRect);
        // A line taller than its row starts above the row; the style draws it whole, clipped to the cell.
        const bool taller = lineRect.top() < textRect.top() || lineRect.bottom() > textRect.bottom();
        const QRect box(textRect.left(), lineRect.top(), textRect.width(),
                        qMax(textRect.bottom() - lineRect.top() + 1, qCeil(height)));
        if (taller) {
            p->save();
            p->setClipRect(opt.rect, Qt::IntersectClip);
        }
        drawCellText(p, box, int((align & Qt::AlignHorizontal_Mask) | Qt::AlignTop), c.text);
        if (taller)
            p->restore();
        return true;
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& opt, const QModelIndex& index) const override
    {
        const SpreadSheet::Cell& c = std::as_const(m_s->m_rows)[index.row() + 1].cells[index.column() + 1];
        if (c.type == SpreadSheet::TypeComboChoice || c.type == SpreadSheet::TypeComboEditable) {
            auto* combo = new QComboBox(parent);
            combo->addItems(c.items);
            combo->setEditable(c.type == SpreadSheet::TypeComboEditable);
            return combo;
        }
        return QStyledItemDelegate::createEditor(parent, opt, index);
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            const SpreadSheet::Cell& c = std::as_const(m_s->m_rows)[index.row() + 1].cells[index.column() + 1];
            combo->setCurrentIndex(c.comboIndex);
            if (combo->isEditable())
                combo->setEditText(c.text);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            const int col = index.column() + 1, row = index.row() + 1;
            SpreadSheet::Cell& c = m_s->m_rows[row].cells[col];
            const int before = c.comboIndex;
            const QString typed = combo->currentText();
            c.comboIndex = combo->findText(typed);
            if (c.comboIndex < 0 && combo->isEditable())
                c.text = typed;
            else
                c.text = c.items.value(c.comboIndex);
            m_s->rowsChanged(row, row);
            if (c.comboIndex != before)
                emit m_s->comboSelChanged(col, row);
            m_s->userEdited(col, row);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    SpreadSheet* m_s;
};

// f changes a cell and answers whether it shows differently now.
template <typename F> void SpreadSheet::forCells(int col, int row, F f)
{
    if (col != -1 || row != -1)
        checkCell(col < 0 ? 0 : col, row < 0 ? 0 : row);
    const int r1 = row < 0 ? 0 : row, r2 = row < 0 ? maxRows() : row;
    const int c1 = col < 0 ? 0 : col, c2 = col < 0 ? maxCols() : col;
    bool changed = false;
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c)
            changed |= f(m_rows[r].cells[c]);
    if (!changed)
        return;                              // the same cells show the same
    if (r1 == r2 && c1 == c2)
        cellChanged(c1, r1);
    else
        rowsChanged(r1, r2, c1 == 0);
}

} // namespace controls
