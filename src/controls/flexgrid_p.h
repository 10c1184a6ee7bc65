#pragma once
// Private pieces of FlexGrid: the table model over the grid's own store, the view and the cell
// painter. Only flexgrid*.cpp include this.

#include "controls/flexgrid.h"

#include <QAbstractTableModel>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>

namespace controls {

class FlexGridModel : public QAbstractTableModel {
public:
    explicit FlexGridModel(FlexGrid* g) : QAbstractTableModel(g), m_grid(g) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_cols; }
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The view is told of shape changes only while the grid draws; otherwise it keeps the old shape
    // (and the model answers nothing outside the grid) until resync().
    void resync();
    void rowsInserted(int first, int count);
    void rowsRemoved(int first, int count);
    void colsInserted(int first, int count);
    void colsRemoved(int first, int count);
    void cellsChanged(int r1, int c1, int r2, int c2);

private:
    bool inGrid(int r, int c) const;
    FlexGridView* view() const;
    FlexGrid* m_grid;
    int m_rows = 0, m_cols = 0;
};

class FlexGridView : public QTableView {
public:
    explicit FlexGridView(FlexGrid* g);
    bool openEditor(const QModelIndex& index) { return edit(index, AllEditTriggers, nullptr); }

    // What the grid tells the view of its rows, so that a change repaints what it alters and no more.
    // Rows that move are moved on screen as they are (rows below an insertion, a removal or a resized
    // row); the new rows and the resized row are repainted. Anything else repaints all cells.
    void rowsAdded(int first, int count);
    void rowsGoing(int first, int count);       // before the rows go
    void rowsGone();
    void cellsRearranged();                      // columns came or went, or all the rows changed
    // Cells written (columns x rows of the rectangle): those that no longer look as painted are
    // repainted, found before the window next paints.
    void cellsWritten(const QRect& cells);
    void repaintWritten(bool laidOut = false);
    void sectionsShownOrHidden();
    // Lays the view out before the window next paints (rows and columns that came, went or resized).
    void layOutBeforePaint();
    // Resizes many rows at once (resize sets their heights): the rows are laid out and repainted
    // once afterwards instead of after each one.
    void sizeRows(const std::function<void()>& resize);
    // Repaints what shows cells, or showed them since the area was last painted whole; the rest of
    // the view is background and stays so.
    void updateCells();
    void doItemsLayout() override;
    // Scrolls to the cell when the view is next laid out; scrollNow() does the scrolls that wait.
    void scrollBeforePaint(const QModelIndex& index);
    void scrollNow();
    // The find dialog's match (see foundcell.h); -1 shows none.
    void showFound(int row, int col);
    bool showsFound(int r, int c) const;
    int foundRow() const { return m_foundRow; }
    // Where the match's row was removed, -1 when it was not (see foundcell.h).
    int foundGoneAt() const { return m_foundGoneAt; }
    // The match's row has moved to row (-1: it is gone); the mark goes with it.
    void foundRowMoved(int row);
    // The match's own row is removed: the mark goes, its place is kept for the search to go on from.
    void foundRowRemoved(int row);
    // A row added (count 1) or removed (count -1) at row moves the place of a removed match's row.
    void foundGonePlaceMoved(int row, int count);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void leaveEvent(QEvent* e) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void paintEvent(QPaintEvent* e) override;
    bool event(QEvent* e) override;
    void updateGeometries() override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    QPoint toGridTwips(const QPointF& viewportPos) const;
    void trackMouse(const QPointF& viewportPos);
    bool overFixedRow() const;           // the mouse over a fixed row: a click there chooses no row
    bool onTickBox(const QModelIndex& index, const QPointF& p) const;   // a box a click may toggle
    bool tickEvent(const QModelIndex& index, QEvent* event);
    void sectionResized(Qt::Orientation o, int section, int oldSize, int newSize);
    void layOut();
    bool linedUp() const;
    bool showsSelection() const;
    bool canMoveRows() const;
    void moveRowsBelow(int y, int dy);
    void repaintAll();
    QRect cellsExtent() const;
    QRect cellsArea() const;
    // The border a press at p would take hold of: a column's right border in a fixed row, a row's
    // lower border in a fixed column, as far as the grid allows sizing; false elsewhere.
    bool borderAt(const QPoint& p, Qt::Orientation& o, int& section) const;
    void dragBorderTo(const QPoint& p);
    FlexGrid* m_grid;
    struct BorderDrag {
        Qt::Orientation orientation = Qt::Horizontal;
        int section = -1;          // -1: none
        int from = 0, size = 0;    // press position and the section's size then, pixels
    } m_border;
    struct HeaderDrag {
        int col = -1;              // -1: none
        QPoint from;
        bool moving = false;
    } m_headerDrag;
    QPersistentModelIndex m_tickPressed;  // the tick whose box the left button went down on
    int m_foundRow = -1, m_foundCol = -1;
    int m_foundGoneAt = -1;
    bool m_layOutPosted = false;
    bool m_sectionsResized = false;
    bool m_allChanged = true;            // the next layout repaints all cells
    int m_goingY = -1, m_goingHeight = 0;
    bool m_sizingNewRows = false;
    QList<QRect> m_written;              // cells written since the view last compared them
    QList<QPersistentModelIndex> m_repaintLaidOut;  // of them, those changed before rows came or went
    bool m_paintRequested = false;
    bool m_scrollToCurrent = false;      // the current cell is to be scrolled into view at the layout
    QPersistentModelIndex m_scrollTarget;  // and this cell
    // where cells were painted since the view was last painted whole, and the scroll offset it was
    // last painted at
    QRect m_shown;
    QPoint m_shownOffset;
};

class FlexGridDelegate : public QStyledItemDelegate {
public:
    explicit FlexGridDelegate(FlexGrid* g) : QStyledItemDelegate(g), m_grid(g) {}
    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& opt, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& opt, const QModelIndex& index) const override;

private:
    FlexGrid* m_grid;
};

// Pick-list text: "#code;word|..." or "word|...".
struct ComboEntry {
    QString code, word;
};
QVector<ComboEntry> parseComboList(const QString& list);

} // namespace controls
