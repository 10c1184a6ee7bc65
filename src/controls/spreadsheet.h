#pragma once
// The spreadsheet of the lists that select whole rows, the reader panel and the bill windows.
//
// Addressing is (column, row) in every method and signal. Data are 1-based: rows 1 .. maxRows(),
// columns 1 .. maxCols(); row 0 holds the column headers and column 0 the row headers, both ordinary
// cell texts. -1 stands for a whole row (column -1), a whole column (row -1) or the whole sheet
// (both -1) where a method says so. A position outside the sheet raises ControlError.
//
// Column widths and row heights are in the sheet's unit: with UnitTwips twips; with UnitNormal
// widths in characters of the sheet font's digit width and heights in points.
//
// Row selection is a flag per row (the original's SelModeSelected). The user changes it only in the
// selection modes (3 single, 4 multiple: a click toggles the row, 5 extended: a click selects the row
// alone, Ctrl toggles, Shift adds the range); code may set it in any mode. Rows dropped by a smaller
// maxRows lose their flags. The user's every change comes with clicked: a click chooses at the release
// over the cell pressed (a press released elsewhere chooses nothing), Space on the current cell is a
// click on it, and the arrows, Ctrl+A and typed keys move only the current cell.
//
// Tab and Shift+Tab leave a sheet the operator cannot type into for the window's next or previous
// control. A sheet with open cells (normal mode, user editing on, not locked under protection) walks
// them in reading order, its editor included, and leaves from the last (Shift+Tab: the first).

#include "controls/legacycontrol.h"

#include <QFont>
#include <QVariant>
#include <QVector>
#include <QWidget>
#include <optional>

class QTableView;

namespace controls {

class SpreadSheetModel;
class SpreadSheetView;
class SpreadSheetDelegate;

class SpreadSheet : public QWidget, public LegacyControl {
    Q_OBJECT
public:
    enum CellType { TypeText, TypeCheckBox, TypeNumber, TypeComboChoice, TypeComboEditable, TypeButton,
                    TypeStaticRaised };
    enum Unit { UnitNormal, UnitTwips };
    enum OperationMode { ModeNormal = 0, ModeReadOnly = 1, ModeRow = 2, ModeSingleSelect = 3,
                         ModeMultiSelect = 4, ModeExtendedSelect = 5 };

    explicit SpreadSheet(QWidget* parent = nullptr);
    ~SpreadSheet() override;
    QString typeName() const override { return m_typeName; }
    void setTypeName(const QString& t) { m_typeName = t; }   // "fpSpread" unless told "vaSpread"

    int maxRows() const { return m_rows.size() - 1; }
    void setMaxRows(int n);
    int maxCols() const { return m_colCount; }
    void setMaxCols(int n);
    QString text(int col, int row) const;
    void setText(int col, int row, const QString& s);
    QVariant value(int col, int row) const;       // numbers and ticks as numbers, else the text
    void clearData();                             // every data cell's text; headers and formats stay
    void insertRows(int atRow, int n);            // rows from atRow move down
    void deleteRows(int atRow, int n);
    void swapRows(int a, int b);                  // texts, flags, lock and colours change places
    // The data rows as XML (UTF-8, declared): one element `record` per row under the element `root`, one
    // child per column named after its header made a valid XML name. Replaces the file only when all
    // was written; false with the reason in *error.
    bool exportXml(const QString& path, const QString& root, const QString& record, QString* error) const;

    void setCellType(int col, int row, CellType t, const QString& listOrCaption = {}, VbColor buttonText = 0);
    CellType cellType(int col, int row) const;
    bool checked(int col, int row) const;
    void setChecked(int col, int row, bool on);
    // Combo cells: the list given tab-separated; every combo cell starts with no entry and empty text.
    int comboIndex(int col, int row) const;
    void setComboIndex(int col, int row, int index);   // -1 = none
    QStringList comboItems(int col, int row) const;
    QString buttonCaption(int col, int row) const;

    void setBackColor(int col, int row, VbColor c);    // -1 rules above
    VbColor backColor(int col, int row) const;         // 0 when never set
    void setForeColor(int col, int row, VbColor c);
    VbColor foreColor(int col, int row) const;
    void setCellBorder(int col, int row, bool left, bool top, bool right, bool bottom);
    // Locks the block col..col2 x row..row2 (-1 bounds: all). A lock stops the operator only while
    // protection is on; code writes locked cells freely.
    void setLocked(int col, int col2, int row, int row2, bool on);
    bool locked(int col, int row) const;
    void setProtect(bool on) { m_protect = on; }
    bool protect() const { return m_protect; }
    void setFontAll(const QFont& f);
    double fontSize() const;
    void setFontSize(double pt);
    void setRowHidden(int row, bool on);
    bool rowHidden(int row) const;
    void setColHidden(int col, bool on);
    bool colHidden(int col) const;
    void setUnit(Unit u);
    Unit unit() const { return m_unit; }
    double rowHeight(int row) const;
    void setRowHeight(int row, double h);              // row -1 = every row
    double colWidth(int col) const;
    void setColWidth(int col, double w);               // col -1 = every column
    double twipsToColWidth(int tw) const;
    int colWidthToTwips(double w) const;
    double maxTextColWidth(int col) const;             // width of the column's widest text
    void setGridLinesVisible(bool on);
    void setScrollBars(bool on);
    void setSingleBorder(bool on);
    // Off: row 0 and column 0 keep their sizes as plain margins, without captions or header frames.
    void setHeadersShown(bool on);
    bool headersShown() const { return m_headersShown; }
    void setUserEditing(bool on);
    bool userEditing() const { return m_userEditing; }
    void setRedraw(bool on);
    bool redraw() const { return m_redraw; }
    void setToolTipText(const QString& s);
    QString toolTipText() const;

    int operationMode() const { return m_opMode; }
    void setOperationMode(int mode);                   // 0..5, other values refused
    bool rowSelected(int row) const;
    void setRowSelected(int row, bool on);
    void selectAllRows(bool on);
    int selectedRowCount() const;
    void setSelection(int col, int row, int col2, int row2);   // marks a block (find dialog)
    QRect selection() const;                           // the block last marked, in (col, row)
    int activeRow() const { return m_activeRow; }
    int activeCol() const { return m_activeCol; }
    void setActiveCell(int col, int row);
    int topRow() const;

    QTableView* view() const;
    // Every part that takes the operator's clicks, keys and wheel: the view, its cells, the column and
    // row headers and the corner.
    QList<QWidget*> inputParts() const;

signals:
    void clicked(int col, int row);                    // after the click changed the row's selection
    void doubleClicked(int col, int row);
    void buttonClicked(int col, int row, int state);
    void topLeftChanged(int oldLeft, int oldTop, int newLeft, int newTop);
    void changed(int col, int row);                    // the operator changed a cell
    void comboSelChanged(int col, int row);
    void selectionChanged();                           // the operator changed the row selection
    void enterPressed();
    void focusLost();
    void mouseMoved(int button, int shift, int xTw, int yTw);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    friend class SpreadSheetModel;
    friend class SpreadSheetView;
    friend class SpreadSheetDelegate;

    // What a cell shows. The fields are ordered so that a cell takes as little room as it can: a long
    // list holds millions of them, and filling one was mostly the time spent getting their memory.
    struct Look {
        QString text;
        QStringList items;
        int comboIndex = -1;
        VbColor buttonText = 0;
        std::optional<VbColor> back, fore;
        CellType type = TypeText;
        quint8 borders = 0;     // 1 left, 2 top, 4 right, 8 bottom
        bool operator==(const Look&) const = default;
        quint64 fingerprint() const;   // never 0
    };
    struct Cell : Look {
        bool locked = false;
        mutable quint64 shown = 0;     // fingerprint of the look as last painted; 0 never painted
        const Look& look() const { return *this; }
    };
    struct Row {
        QVector<Cell> cells;    // column 0 .. maxCols
        bool hidden = false;
        double height = -1;
        bool selected = false;
    };
    struct Column {
        bool hidden = false;
        double width = -1;
    };

public:
    // One row's texts for a copy of many cells: texts(col) is text(col, row) for columns 0 .. the last
    // column asked for, read without a check or a copy per cell. Valid until the sheet changes.
    class RowTexts {
    public:
        const QString& operator()(int col) const { return m_cells[col].text; }

    private:
        friend class SpreadSheet;
        explicit RowTexts(const Cell* cells) : m_cells(cells) {}
        const Cell* m_cells;
    };
    // Raises ControlError as text() does when row or lastCol is outside the sheet.
    RowTexts rowTexts(int row, int lastCol) const;

private:
    void checkCell(int col, int row) const;
    Row makeRow() const;
    template <typename F> void forCells(int col, int row, F f);
    void resync();
    void applyViewState();
    void followActiveCell();
    void rowsChanged(int r1, int r2, bool rowHeaders = true);
    void cellChanged(int col, int row);
    void repaintWritten();
    int widthPx(int col) const;
    int heightPx(int row) const;
    double charWidthPx() const;
    void userClick(int col, int row, Qt::KeyboardModifiers mods);
    void headerClicked(int col, int row);
    void userEdited(int col, int row);

    QVector<Row> m_rows;        // row 0 .. maxRows
    QVector<Column> m_cols;     // column 0 .. maxCols
    int m_colCount = 0;
    QString m_typeName = QStringLiteral("fpSpread");
    bool m_protect = true;
    bool m_headersShown = true;
    Unit m_unit = UnitNormal;
    bool m_userEditing = true;
    bool m_redraw = true;
    bool m_dirty = false;
    bool m_colCaptionsStale = false;   // captions written while redraw was off
    bool m_rowCaptionsStale = false;
    int m_opMode = ModeNormal;
    int m_activeRow = 1, m_activeCol = 1;
    bool m_activeCellPending = false;  // the view has yet to follow the active cell
    QList<QPoint> m_written;           // data cells (column, row) written since last compared
    int m_anchorRow = -1;
    QRect m_selection;
    int m_lastTop = 1, m_lastLeft = 1;

    SpreadSheetModel* m_model = nullptr;
    SpreadSheetView* m_view = nullptr;
    SpreadSheetDelegate* m_delegate = nullptr;
};

} // namespace controls
