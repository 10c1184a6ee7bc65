#pragma once
// Private pieces of FlexGrid: the table model over the grid's own store, the view and the cell
// painter. Only flexgrid*.cpp include this.

#include "controls/flexgrid.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>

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
    FlexGrid* m_grid;
    int m_rows = 0, m_cols = 0;
};

class FlexGridView : public QTableView {
public:
    explicit FlexGridView(FlexGrid* g);
    bool openEditor(const QModelIndex& index) { return edit(index, AllEditTriggers, nullptr); }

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

private:
    QPoint toGridTwips(const QPointF& viewportPos) const;
    void trackMouse(const QPointF& viewportPos);
    FlexGrid* m_grid;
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
