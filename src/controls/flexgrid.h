#pragma once
// The flexible grid of every list, card and one-cell input box of the program.
//
// Addressing is (row, column), 0-based; the fixed rows and columns are part of the index space,
// so data start at row fixedRows(). A position outside the grid raises ControlError
// (errInvalidIndex), except rowHeight/setRowHeight (see there). Sizes and mouse positions are
// twips. Colours are VbColor numbers and read back exactly as they were set; a cell colour that was
// never set reads 0.
//
// Printing, exports and the find dialog read the grid only through the public getters (text(),
// colWidth(), colHidden(), rowHidden(), cell(), mergedRange() ...), which never paint.

#include "controls/legacycontrol.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <QSharedData>
#include <QVariant>
#include <QVector>
#include <QWidget>
#include <memory>
#include <optional>

class QJsonObject;
class QLineEdit;
class QTableView;

namespace controls {

class FlexGridModel;
class FlexGridView;
class FlexGridDelegate;

class FlexGrid : public QWidget, public LegacyControl {
    Q_OBJECT
public:
    enum Align { LeftTop = 0, LeftCenter = 1, LeftBottom = 2, CenterTop = 3, CenterCenter = 4,
                 CenterBottom = 5, RightTop = 6, RightCenter = 7, RightBottom = 8, General = 9 };
    enum RedrawMode { RedrawOff = 0, RedrawOn = 1, RedrawBuffered = 2 };
    enum SizeMode { SizeColWidths = 0, SizeRowHeights = 1 };
    enum SortOrder { SortNone = 0, SortAscending = 1, SortDescending = 2 };
    enum TextStyle { Flat = 0, Raised = 1, Inset = 2 };
    enum Lines { LinesNone = 0, LinesFlat = 1, LinesHorizontal = 4, LinesVertical = 8 };
    enum Explorer { ExplorerNone = 0, ExplorerSortShow = 1 };
    enum DataType { TypeDefault = 0, TypeBoolean = 11, TypeText = 8 };
    enum SaveWhat { SaveFormat = 0, SaveAll = 1 };
    enum SelectionMode { SelFree = 0, SelByRow = 1, SelByColumn = 2, SelListBox = 3 };
    enum CellProp { CellBackColor, CellForeColor, CellFontSize, CellFontBold, CellFontName, CellAlignment,
                    CellTextStyle, CellData, CellPicture, CellBorderBottom, CellText, CellFontItalic,
                    CellFontUnderline, CellFontStrikethru };

    explicit FlexGrid(QWidget* parent = nullptr);
    ~FlexGrid() override;
    QString typeName() const override { return QStringLiteral("VSFlexGrid"); }

    // shape
    int rows() const { return m_rows.size(); }
    void setRows(int n);                 // shrinking drops the rows' cells, formats and row data
    int cols() const { return m_cols.size(); }
    void setCols(int n);                 // shrinking drops the columns' cells and formats
    int fixedRows() const { return m_fixedRows; }
    void setFixedRows(int n);
    int fixedCols() const { return m_fixedCols; }
    void setFixedCols(int n);
    // Empties every cell's text, cell data and cell format; keeps the shape, sizes, hidden flags,
    // column settings and row data.
    void clear();
    // One row from a tab-separated text, inserted before row `beforeRow` (rows below move down) or
    // appended when beforeRow is -1; heightTw, when not negative, is its height (the rows below then
    // move on screen once, not again when the height is set afterwards).
    void addItem(const QString& tabSeparated, int beforeRow = -1, int heightTw = -1);
    void removeItem(int row);
    void moveColumn(int from, int to);   // cells, width, hidden flag, column settings move along
    void moveRow(int from, int to);      // cells, formats, row data, height, hidden flag move along

    // content
    QString text(int r, int c) const;    // TextMatrix: the stored text
    void setText(int r, int c, const QString& s);
    QString displayText(int r, int c) const;   // as shown: coded pick lists give their words
    int row() const { return m_row; }    // current cell, -1 = none
    int col() const { return m_col; }
    // The current row when it is a data row, else -1: the row a click, a double click, a key or a
    // command acts on. A fill leaves the caption row current, and a click or double click on a fixed
    // row chooses none: while the grid reports such a click, this is -1 whatever row() says.
    int dataRow() const;
    void setRow(int r);
    void setCol(int c);
    int rowSel() const { return m_rowSel; }    // far corner of the selection
    int colSel() const { return m_colSel; }
    void setRowSel(int r);
    void setColSel(int c);
    // Makes (r, c) current, selects up to (r2, c2) (-1: the cell alone) and brings it into view.
    void select(int r, int c, int r2 = -1, int c2 = -1);
    QString currentText() const;
    void setCurrentText(const QString& s);
    QVariant rowData(int r) const;
    void setRowData(int r, const QVariant& v);
    QString colData(int c) const;
    void setColData(int c, const QString& s);
    QVariant cell(CellProp p, int r, int c) const;
    // Sets one property over the range (r1, c1)-(r2, c2) (-1 for r2/c2: the single cell).
    void setCell(CellProp p, int r1, int c1, int r2, int c2, const QVariant& v);
    void clearCellFormat(int r1, int c1, int r2, int c2);
    void setCellBorderBottom(int r1, int c1, int r2, int c2, int widthPx, VbColor colour);
    bool checked(int r, int c) const;    // text "-1" is a ticked box
    void setChecked(int r, int c, bool on);

    // current-cell shorthands (CellBackColor, CellAlignment ... of the current cell, or of the whole
    // selection when fillSelection() is on)
    void setFillSelection(bool on) { m_fillSelection = on; }
    bool fillSelection() const { return m_fillSelection; }
    void setCurrentCell(CellProp p, const QVariant& v);
    QVariant currentCell(CellProp p) const;

    // sizes (twips), hiding, alignment, merging
    int colWidth(int c) const;
    void setColWidth(int c, int tw);     // -1 = the default width
    // A height set on a row that does not exist yet is remembered for that position and given to
    // the row created there; reading such a row gives the remembered height.
    int rowHeight(int r) const;
    void setRowHeight(int r, int tw);    // -1 = the default height
    int defaultRowHeight() const;
    void setRowHeightMin(int tw) { m_rowHeightMin = tw; }
    int rowHeightMin() const { return m_rowHeightMin; }
    void setAutoSizeMaxWidth(int tw) { m_autoSizeMax = tw; }
    int autoSizeMaxWidth() const { return m_autoSizeMax; }
    void setAutoSizeMode(SizeMode m) { m_autoSizeMode = m; }
    SizeMode autoSizeMode() const { return m_autoSizeMode; }
    void autoSize(int c1, int c2 = -1);
    // Row heights fitted to columns c1 .. c2 as autoSize fits them, for rows r1 .. r2 only.
    void autoSizeRows(int c1, int c2, int r1, int r2);
    // Column widths fitted as autoSize fits them, when the grid is next laid out for painting, or
    // sooner when a width is read: a scan's new row is fitted once its transaction's work is done.
    void autoSizeColsBeforePaint(int c1, int c2);
    void setExtendLastCol(bool on);
    bool extendLastCol() const { return m_extendLastCol; }
    void setWordWrap(bool on);
    bool wordWrap() const { return m_wordWrap; }
    Align colAlignment(int c) const;
    void setColAlignment(int c, Align a);
    bool colHidden(int c) const;
    void setColHidden(int c, bool on);
    bool rowHidden(int r) const;
    void setRowHidden(int r, bool on);
    int colPos(int c) const;             // twips from the grid's left edge, as scrolled
    int rowPos(int r) const;
    int mergeCells() const { return m_mergeCells; }
    void setMergeCells(int mode);        // 0 never, 1 free merging
    bool mergeCol(int c) const;
    void setMergeCol(int c, bool on);    // equal texts of vertical neighbours show as one cell
    bool mergeRow(int r) const;
    void setMergeRow(int r, bool on);    // equal texts of horizontal neighbours show as one cell
    // The block (top, left, bottom, right) cell (r, c) is drawn in; the cell alone when not merged.
    QRect mergedRange(int r, int c) const;
    // The alignment (Align, never General) and font cell (r, c) is drawn with: for the print layer.
    int shownAlignment(int r, int c) const;
    QFont shownFont(int r, int c) const;
    // The colours, text style and lines cell (r, c) is drawn with, selection aside: its own where set,
    // else the grid's for normal or fixed cells. Black and "no colour of its own" differ here.
    QColor shownBackColor(int r, int c) const;
    QColor shownForeColor(int r, int c) const;
    int shownTextStyle(int r, int c) const;  // TextStyle
    struct ShownLines {
        bool across = false, down = false;   // the line below the cell, the line right of it
        QColor color;
        int widthPx = 1;
        int bottomWidthPx = 0;               // the cell's own bottom border, 0 none
        QColor bottomColor;
    };
    ShownLines shownLines(int r, int c) const;

    // appearance
    VbColor backColor() const { return m_backColor; }
    void setBackColor(VbColor c);
    VbColor backColorFixed() const { return m_backColorFixed; }
    void setBackColorFixed(VbColor c);
    VbColor foreColor() const { return m_foreColor; }
    void setForeColor(VbColor c);
    VbColor foreColorFixed() const { return m_foreColorFixed; }
    void setForeColorFixed(VbColor c);
    VbColor backColorBkg() const { return m_backColorBkg; }
    void setBackColorBkg(VbColor c);
    VbColor sheetBorder() const { return m_sheetBorder; }
    void setSheetBorder(VbColor c);
    VbColor gridColor() const { return m_gridColor; }
    void setGridColor(VbColor c);
    VbColor gridColorFixed() const { return m_gridColorFixed; }
    void setGridColorFixed(VbColor c);
    Lines gridLines() const { return m_gridLines; }
    void setGridLines(Lines l);
    Lines gridLinesFixed() const { return m_gridLinesFixed; }
    void setGridLinesFixed(Lines l);
    int gridLineWidth() const { return m_gridLineWidth; }
    void setGridLineWidth(int px);
    TextStyle textStyle() const { return m_textStyle; }
    void setTextStyle(TextStyle s);
    TextStyle textStyleFixed() const { return m_textStyleFixed; }
    void setTextStyleFixed(TextStyle s);
    // A list-box grid (SelListBox) always shows its chosen rows and, focused, its current cell: what
    // its window acts on is what it shows chosen, whatever these two say.
    int highLight() const { return m_highLight; }
    void setHighLight(int mode);         // 0 never shown, 1 always shown
    bool focusRect() const { return m_focusRect; }
    void setFocusRect(bool on);
    int selectionMode() const { return m_selectionMode; }
    void setSelectionMode(int mode);     // SelectionMode; other values are refused
    int scrollBars() const { return m_scrollBars; }
    void setScrollBars(int mode);        // 0 none, 1 horizontal, 2 vertical, 3 both
    RedrawMode redraw() const { return m_redraw; }
    void setRedraw(RedrawMode m);        // off: no repaint and no view work until switched on again
    // Every change to the grid marks on screen what it alters, so there is nothing left to repaint:
    // this only has the view laid out before the window next paints. It hides QWidget::update(),
    // which would repaint all of the grid, frame and scroll bars included.
    using QWidget::update;
    void update();
    void setToolTipText(const QString& s);
    QString toolTipText() const;
    double fontSize() const;
    void setFontSize(double pt);

    // editing
    int editable() const { return m_editable; }
    void setEditable(int mode);          // 0 off, 2 keyboard and mouse
    void editCell();                     // opens the editor on the current cell (nothing when off)
    // Opens the editor on the current cell even when it is fixed or editing is off, for a command that
    // edits one cell on purpose (renaming a heading); beforeEdit still runs and may refuse it.
    void editCellForced();
    bool isEditing() const;
    int editMaxLength() const { return m_editMaxLength; }
    void setEditMaxLength(int chars) { m_editMaxLength = chars; }
    QString editText() const;            // the open editor's text, else the current cell's text
    void setEditText(const QString& s);
    void setEditSelection(int start, int length);
    // "#0;word|#1;word" (cell text is the code, the word is shown), "a|b" (plain choices) or
    // "..." (the editor gets a button that raises cellButtonClicked).
    QString colComboList(int c) const;
    void setColComboList(int c, const QString& list);
    // For the cell about to be edited; set from beforeEdit, used by that edit only.
    void setEditComboList(const QString& list) { m_editComboList = list; }
    void setEditMask(const QString& mask) { m_editMask = mask; }   // "0" / "9" / "#" = one digit
    DataType colDataType(int c) const;
    // A TypeBoolean column shows a tick box in its data cells: a left click on the box and Space
    // toggle it (beforeEdit may refuse, afterEdit follows), and no text editor opens on it.
    void setColDataType(int c, DataType t);
    // Where the tick box of a cell whose rectangle in the view is `cell` is drawn, and so where a
    // click toggles it.
    QRect tickBox(const QRect& cell) const;

    // sorting
    SortOrder colSort(int c) const;
    void setColSort(int c, SortOrder s);
    // Sorts the data rows by the columns col() .. colSel() from left to right, each by its own
    // colSort (SortNone: no key). Numbers sort before texts, numbers by value, texts by text; a
    // column typed TypeText sorts every value as text. Rows take their row data and formats along.
    void sort();
    void sortByColumn(int c, SortOrder order);   // sets col(), colSel() and colSort(c), then sort()
    Explorer explorerBar() const { return m_explorerBar; }
    void setExplorerBar(Explorer e) { m_explorerBar = e; }

    // Sizing and moving by the mouse, both off by default. With resizing on, a column's right border
    // is dragged in a shown fixed row and a row's lower border in a shown fixed column (never below a
    // small minimum, never to hidden); afterUserResize follows the release. With moving on, a column
    // is dragged by its fixed-row cell and dropped on another column's place; beforeUserMove may refuse
    // it, and a press there that is no drag still sorts (explorer bar).
    enum UserResize { ResizeNone = 0, ResizeColumns = 1, ResizeRows = 2, ResizeBoth = 3 };
    int allowUserResizing() const { return m_userResize; }
    void setAllowUserResizing(int mode) { m_userResize = mode & ResizeBoth; }
    bool allowUserMoving() const { return m_userMove; }
    void setAllowUserMoving(bool on) { m_userMove = on; }

    // mouse and selection
    int mouseRow() const { return m_mouseRow; }  // -1 outside the cells
    int mouseCol() const { return m_mouseCol; }
    bool isRowSelected(int r) const;
    int selectedRowCount() const;
    void setRowSelected(int r, bool on);         // list-box selection mode

    // persistence in our own versioned JSON format
    bool saveGrid(const QString& path, SaveWhat what) const;
    bool loadGrid(const QString& path, SaveWhat what);

    QTableView* view() const;            // for tests and the print layer; do not restructure it

signals:
    // a release of the mouse; in list-box mode also a key that changed the chosen rows
    void clicked();
    void doubleClicked();
    void mousePressed(int button, int shift, int xTw, int yTw);   // after the selection moved
    void mouseReleased(int button, int shift, int xTw, int yTw);
    void mouseMoved(int button, int shift, int xTw, int yTw);
    void keyPressed(int& vkCode, int shift);
    void keyReleased(int vkCode, int shift);
    void editorKeyPressed(int& keyAscii);        // Enter = 13; set to 0 to swallow the key
    void editorTextChanged();                    // the cell already holds the editor's text
    void currentCellChanged();
    void beforeEdit(int r, int c, bool& cancel);
    void afterEdit(int r, int c);
    void beforeSelChange();                      // user moves only, before the move
    void beforeSort(int c, bool& cancel);        // header click
    void afterUserResize(int row, int col);      // the row (col -1) or column (row -1) the user sized
    void beforeUserMove(int col, int position, bool& cancel);
    void afterUserMove(int from, int to);
    void afterSort(int c, int order);            // every sort
    void cellButtonClicked(int r, int c);
    void focusLost();

private:
    friend class FlexGridModel;
    friend class FlexGridView;
    friend class FlexGridDelegate;
    template <typename> friend class ::QTypeInfo;

    struct Format {
        std::optional<VbColor> back, fore;
        std::optional<double> fontSize;
        std::optional<bool> bold;
        std::optional<QString> fontName;
        std::optional<bool> italic, underline, strikeOut;
        std::optional<int> align, textStyle;
        std::optional<int> borderBottomWidth;
        std::optional<VbColor> borderBottomColor;
        QPixmap picture;
        bool empty() const;
        bool looksLike(const Format& o) const;
    };
    // A cell's format, kept apart from the cell: most cells have none, and the cells of a range
    // formatted at once share one. A long report's grid holds millions of cells.
    class CellFormat {
    public:
        const Format& operator*() const { return d ? d->format : none(); }
        const Format* operator->() const { return &**this; }
        Format& edit();                  // the cell's own copy, made on the first change
        void set(const Format& f);
        void clear() { d.reset(); }
        bool sameAs(const CellFormat& o) const { return d == o.d; }
        const void* id() const { return d.data(); }

    private:
        struct Shared : QSharedData {
            Format format;
        };
        static const Format& none();
        QExplicitlySharedDataPointer<Shared> d;
    };
    struct Cell {
        QString text;
        CellFormat fmt;
        // What few cells have: data, and what the painter and the column fitting last made of the
        // cell. Made on first use, so that a report's million cells stay small.
        struct Aside {
            QVariant data;
            // the text and format the cell was last painted with (set by the painter)
            QString shownText;
            CellFormat shownFmt;
            bool painted = false;
            // the shown text's width as last measured for fitting its column, in face number fitFace
            // of the faces of generation fitGeneration
            QString fitText;
            int fitFace = -1, fitGeneration = -1, fitWidth = 0;
        };
        Cell() = default;
        Cell(const Cell& o) : text(o.text), fmt(o.fmt), m_aside(o.m_aside ? new Aside(*o.m_aside) : nullptr) {}
        Cell(Cell&&) noexcept = default;
        Cell& operator=(const Cell& o)
        {
            if (this != &o)
                *this = Cell(o);
            return *this;
        }
        Cell& operator=(Cell&&) noexcept = default;
        const Aside* aside() const { return m_aside.get(); }
        Aside& madeAside() const
        {
            if (!m_aside)
                m_aside.reset(new Aside);
            return *m_aside;
        }
        QVariant data() const { return m_aside ? m_aside->data : QVariant(); }
        bool showsAsPainted() const
        {
            const Aside* a = m_aside.get();
            return a && a->painted && a->shownText == text && (a->shownFmt.sameAs(fmt) || a->shownFmt->looksLike(*fmt));
        }

    private:
        mutable std::unique_ptr<Aside> m_aside;
    };
    // A row's own state; its cells are in m_cells.
    struct Row {
        QVariant data;
        bool hidden = false;
        int height = -1;
        bool merge = false;
        bool selected = false;       // list-box mode
    };
    struct Column {
        int width = -1;
        bool hidden = false;
        QString data;
        int align = General;
        int sort = SortNone;
        int dataType = TypeDefault;
        QString comboList;
        bool merge = false;
    };

    void checkRow(int r) const;
    void checkCol(int c) const;
    void checkCell(int r, int c) const;
    Row makeRow(int position) const;
    Cell& cellAt(int r, int c) { return m_cells[qsizetype(r) * m_cols.size() + c]; }
    const Cell& cellAt(int r, int c) const { return m_cells[qsizetype(r) * m_cols.size() + c]; }
    // Cells for rows [first, first + count) of the present columns, made empty where they go in.
    void insertCells(int first, int count);
    void reserveCells(qsizetype rows);
    void structureChanged();             // after row/column reorders: rebuild the view state
    void cellsChanged(int r1, int c1, int r2, int c2);   // a column's look: repainted at once
    void cellsWritten(int r1, int c1, int r2, int c2);   // the cells' own content or format
    void applyViewState();
    void applyRowState(int r);
    void applyColState(int c);
    void applySelectionToView();
    void syncFromView();
    void scheduleMerge();
    void applyMerges();
    void setCellProp(Cell& cell, CellProp p, const QVariant& v);
    bool holdsProp(const Cell& cell, CellProp p, const QVariant& v) const;
    QVariant cellProp(const Cell& cell, CellProp p) const;
    QFont cellFont(int r, int c) const;
    QFont formatFont(const Format& fmt) const;  // the grid font with a cell format's own name, size, weight
    int effectiveAlign(int r, int c) const;
    bool isFixed(int r, int c) const { return r < m_fixedRows || c < m_fixedCols; }
    bool isTickCell(int r, int c) const
    {
        return r < rows() && c < cols() && !isFixed(r, c) && m_cols[c].dataType == TypeBoolean;
    }
    bool showsChosenRows() const { return m_highLight != 0 || m_selectionMode == SelListBox; }
    bool showsFocusFrame() const { return m_focusRect || m_selectionMode == SelListBox; }
    int defaultColWidth() const;
    void updateRowSelFromView();
    void headerClicked(int c);
    void editorOpened(QLineEdit* editor, int r, int c);
    void tickByUser(int r, int c);
    void editorTextEdited(const QString& s);
    QString editListFor(int r, int c) const;
    QJsonObject toJson(SaveWhat what) const;
    void fromJson(const QJsonObject& o, SaveWhat what);

    QVector<Row> m_rows;
    // Every row's cells in one block, row after row (rows() x cols()): a report of a hundred thousand
    // rows is one allocation, not one per row.
    QVector<Cell> m_cells;
    QVector<Column> m_cols;
    QMap<int, int> m_pendingRowHeights;
    int m_fixedRows = 1, m_fixedCols = 1;
    int m_row = -1, m_col = -1, m_rowSel = -1, m_colSel = -1;
    int m_mouseRow = -1, m_mouseCol = -1;
    bool m_mouseOnFixedRow = false;      // while a mouse event over a fixed row is reported
    bool m_fillSelection = false;
    int m_rowHeightMin = 0;
    int m_autoSizeMax = 0;
    // Faces columns are fitted in: the grid's font with a cell format's own name, size and weight,
    // made once for the grid font m_faceFont. Text widths are kept by font, across font changes.
    struct Face {
        std::optional<QString> name;
        std::optional<double> size;
        std::optional<bool> bold;
        QFontMetrics metrics;
        std::shared_ptr<QHash<QString, int>> widths;
    };
    int faceFor(const Format& fmt);
    int measured(int face, const QString& line);     // a line's width in that face
    QVector<Face> m_faces;
    QFont m_faceFont;
    int m_faceGeneration = 0;
    QHash<QString, std::shared_ptr<QHash<QString, int>>> m_measured;
    SizeMode m_autoSizeMode = SizeColWidths;
    void fitColsNow() const;             // what autoSizeColsBeforePaint left
    mutable int m_fitFrom = -1, m_fitTo = -1;
    bool m_extendLastCol = false;
    bool m_wordWrap = false;
    int m_mergeCells = 0;
    VbColor m_backColor = vbSysWindow, m_backColorFixed = vbSysButtonFace;
    VbColor m_foreColor = vbSysWindowText, m_foreColorFixed = vbSysButtonText;
    VbColor m_backColorBkg = vbSysAppWorkspace, m_sheetBorder = vbSysWindow;
    VbColor m_gridColor = 0xC0C0C0, m_gridColorFixed = 0x000000;
    Lines m_gridLines = LinesFlat, m_gridLinesFixed = LinesFlat;
    int m_gridLineWidth = 1;
    TextStyle m_textStyle = Flat, m_textStyleFixed = Flat;
    int m_highLight = 1;
    bool m_focusRect = true;
    int m_selectionMode = SelFree;
    int m_scrollBars = 3;
    RedrawMode m_redraw = RedrawOn;
    bool m_viewDirty = false;
    bool m_mergeDirty = false;
    bool m_syncing = false;
    int m_editable = 0;
    int m_editMaxLength = 0;
    QString m_editComboList, m_editMask;
    Explorer m_explorerBar = ExplorerNone;
    int m_userResize = ResizeNone;
    bool m_userMove = false;
    QPointer<QLineEdit> m_editor;
    int m_editRow = -1, m_editCol = -1;
    int m_forcedRow = -1, m_forcedCol = -1;   // the cell editCellForced() opened, while it edits

    FlexGridModel* m_model = nullptr;
    FlexGridView* m_view = nullptr;
    FlexGridDelegate* m_delegate = nullptr;
};

} // namespace controls

// Rows and cells hold only shared handles: inserting a row near the top of a long list moves the
// others as bytes.
Q_DECLARE_TYPEINFO(controls::FlexGrid::Row, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(controls::FlexGrid::Cell, Q_RELOCATABLE_TYPE);
