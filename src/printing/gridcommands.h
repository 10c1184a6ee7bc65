#pragma once
// The grid and caption-box commands of the two print windows. Both windows get the grid notifications
// (mouse press and table/selection mode, the sort notification, the edit rule, the row-height refit,
// the MARC heading double click) and the inline caption editor txtAdd. The report preview also gets the
// pop-up menus 表格操作 (menuGrid), 展现样式 (menuDisplay), 文本操作 (menuLabel) and the menu 数据
// (mnuData); in the slip window a right press on the grid only stores where it was, and a press on a
// caption label selects it (a left press on box 0 or from box 6 on opens the editor over it).
// Every command works on the grid and the caption boxes only, never on the print-data table.
#include <QList>
#include <QMap>
#include <QObject>
#include <QPoint>
#include <QVariant>

class QAction;
class QColor;
class QFont;
class QMenu;
class QWidget;

namespace printing {

class PrintPage;
class frmFlexPrint;

class GridCommands : public QObject
{
    Q_OBJECT
public:
    // report: the report preview, for its menus; null for the slip window. addOrder: the window's
    // m_iAddOrder, read at each renumbering.
    GridCommands(PrintPage *page, frmFlexPrint *report, const int *addOrder);

    QVariant m_varMouseRow;         // grid row of the last press, -1 outside the cells
    int m_iMouseCol = 0;            // its column: the column 表格操作 acts on

    // 表格操作
    QMenu *menuGrid = nullptr, *menuColAlign = nullptr, *menuInsert = nullptr;
    QAction *menuAsc = nullptr, *menuDesc = nullptr, *menuCut = nullptr, *menuRename = nullptr,
            *menuSelect = nullptr, *menuUnion = nullptr, *menuDisUnion = nullptr;
    QAction *menuColLeftAlign = nullptr, *menuColCenterAlign = nullptr, *menuColRightAlign = nullptr;
    // 展现样式
    QMenu *menuDisplay = nullptr, *menuAlign = nullptr, *menuTextStyle = nullptr;
    QAction *menuLeftAlign = nullptr, *menuCenterAlign = nullptr, *menuRightAlign = nullptr;
    QAction *menuTextFlat = nullptr, *menuTextRaised = nullptr, *menuTextInset = nullptr;
    QAction *menuDataFont = nullptr, *menuGridColor = nullptr, *menuGridLine = nullptr;
    // 文本操作
    QMenu *menuLabel = nullptr;
    QAction *menuFont = nullptr, *menuHide = nullptr, *menuColor = nullptr, *menuDel = nullptr;
    // 数据
    QMenu *mnuData = nullptr;
    QAction *menuTransPos = nullptr, *menuExitTransPos = nullptr;

    // The items of 插入列 in menu order: 新增Marc子字段, 自定义列, then one per deleted column.
    QList<QAction *> insertItems() const;

    // grid notifications (both windows)
    void grdOrder_MouseDown(int button, int xTw, int yTw);
    void grdOrder_BeforeSelChange();
    void grdOrder_AfterSort(int col, int order);
    void grdOrder_BeforeEdit(int row, int col, bool &cancel);
    void grdOrder_DblClick();
    // After the operator resized a row or a column, and at the end of 字体: row heights fitted to
    // columns 1 on, the content row and the columns marked "Hide" hidden again.
    void RefitRows();

    // 表格操作 (column m_iMouseCol)
    void sortColumn(int order);                 // 1 升序, 2 降序
    void alignColumn(int alignment);            // 1, 4, 7
    void menuCut_Click();
    void menuRename_Click();
    void menuSelect_Click();
    void mergeColumn(bool on);
    void menuNewCol_Click(int index);
    // 展现样式
    void alignCells(int alignment);
    void textStyle(int style);
    void menuDataFont_Click();
    void menuGridColor_Click();
    void menuGridLine_Click();
    // 数据
    void transpose(bool on);

    // caption boxes and the inline editor
    void lblInfo_MouseDown(int index, int button);
    void txtAdd_KeyPress(int keyAscii);
    void txtAdd_Cancel();                       // Escape: the editor hides, nothing written
    void menuFont_Click();
    void menuHide_Click();
    void menuColor_Click();
    void menuDel_Click();

    // The font or colour the operator confirms in the common dialog; false when cancelled.
    static bool ChooseFont(QWidget *parent, const QFont &start, QFont &chosen);
    static bool ChooseColor(QWidget *parent, const QColor &start, QColor &chosen);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void renumber();
    void watchBox(QWidget *box);
    QWidget *newBox(int index);
    void popup(QMenu *menu, const QPoint &global);
    void addRestoreItem(const QString &title);
    void restoreColumn(QAction *item);
    int addColumnAt(const QString &heading);

    PrintPage *m_page;
    frmFlexPrint *m_report;
    const int *m_addOrder;
    QAction *menuCustomCol = nullptr;
    QMap<int, QAction *> m_restoreItems;      // by item number, from 2
    QPoint m_boxPressAt;                      // where the last press on a caption box was, on screen
    int m_highLightBefore = 0;
    int m_labelMenuOpenings = 0;              // 文本操作 openings, so a late close clears only its own
    bool m_selChangeInPress = false;
};

}
