#include "printing/gridcommands.h"

#include "controls/flexgrid.h"
#include "dialogs/fontchoice.h"
#include "platform/busycursor.h"
#include "platform/modal.h"
#include "printing/frmFlexPrint.h"
#include "printing/frmFlexPrtNode.h"
#include "printing/frmFlexPrtStyle.h"
#include "printing/marccolumn.h"
#include "printing/printpage.h"
#include "runtime/basLibCommon.h"

#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include <functional>

namespace printing {

using controls::FlexGrid;

namespace {
constexpr int kTw = 15;
const QString kHide = QStringLiteral("Hide");

QAction *item(QMenu *menu, const QString &text, const char *name)
{
    QAction *a = menu->addAction(text);
    a->setObjectName(QLatin1String(name));
    return a;
}

QMenu *submenu(QMenu *menu, const QString &text, const char *name)
{
    QMenu *m = menu->addMenu(text);
    m->setObjectName(QLatin1String(name));
    m->menuAction()->setObjectName(QLatin1String(name) + QStringLiteral("Item"));
    return m;
}

void separator(QMenu *menu, const char *name) { menu->addSeparator()->setObjectName(QLatin1String(name)); }
}

GridCommands::GridCommands(PrintPage *page, frmFlexPrint *report, const int *addOrder)
    : QObject(page), m_page(page), m_report(report), m_addOrder(addOrder)
{
    setObjectName(QStringLiteral("gridCommands"));
    FlexGrid *g = page->grdOrder;
    connect(g, &FlexGrid::mousePressed, this,
            [this](int button, int, int x, int y) { grdOrder_MouseDown(button, x, y); });
    connect(g, &FlexGrid::beforeSelChange, this, [this] { grdOrder_BeforeSelChange(); });
    connect(g, &FlexGrid::afterSort, this, [this](int c, int o) { grdOrder_AfterSort(c, o); });
    connect(g, &FlexGrid::beforeEdit, this, [this](int r, int c, bool &cancel) { grdOrder_BeforeEdit(r, c, cancel); });
    connect(g, &FlexGrid::doubleClicked, this, [this] { grdOrder_DblClick(); });
    g->setAllowUserResizing(FlexGrid::ResizeBoth);
    connect(g, &FlexGrid::afterUserResize, this, [this, g](int row, int) {
        // the refit fits every row to its contents; a row the operator sized keeps his height
        const int height = row >= 0 ? g->rowHeight(row) : 0;
        RefitRows();
        if (row >= 0)
            g->setRowHeight(row, height);
    });
    page->txtAdd->installEventFilter(this);
    for (QWidget *box : page->boxes)
        watchBox(box);
    if (m_report)
        buildMenus();
}

void GridCommands::buildMenus()
{
    auto guard = [this](std::function<void()> f) {
        return [this, f = std::move(f)] {
            try {
                m_page->layOutRest();
                f();
            } catch (const std::exception &e) {
                QApplication::restoreOverrideCursor();
                basLibCommon::ShowMsg(QStringLiteral("E") + QString::fromUtf8(e.what()));
            }
        };
    };
    auto on = [&](QAction *a, std::function<void()> f) { connect(a, &QAction::triggered, this, guard(std::move(f))); };

    menuGrid = new QMenu(QStringLiteral("表格操作"), m_page);
    menuGrid->setObjectName(QStringLiteral("menuGrid"));
    menuAsc = item(menuGrid, QStringLiteral("升序"), "menuAsc");
    menuDesc = item(menuGrid, QStringLiteral("降序"), "menuDesc");
    separator(menuGrid, "menuG07");
    menuColAlign = submenu(menuGrid, QStringLiteral("对齐方式"), "menuColAlign");
    menuColLeftAlign = item(menuColAlign, QStringLiteral("左对齐"), "menuColLeftAlign");
    menuColCenterAlign = item(menuColAlign, QStringLiteral("居中对齐"), "menuColCenterAlign");
    menuColRightAlign = item(menuColAlign, QStringLiteral("右对齐"), "menuColRightAlign");
    separator(menuGrid, "menuG03");
    menuInsert = submenu(menuGrid, QStringLiteral("插入列"), "menuInsert");
    menuInsert->addAction(m_report->menuAddMarc);
    menuCustomCol = item(menuInsert, QStringLiteral("自定义列"), "menuNewCol1");
    menuCut = item(menuGrid, QStringLiteral("删除列"), "menuCut");
    menuRename = item(menuGrid, QStringLiteral("重命名"), "menuRename");
    menuSelect = item(menuGrid, QStringLiteral("选中列"), "menuSelect");
    separator(menuGrid, "menuG04");
    menuUnion = item(menuGrid, QStringLiteral("合并相同项"), "menuUnion");
    menuDisUnion = item(menuGrid, QStringLiteral("取消合并相同项"), "menuDisUnion");

    menuDisplay = new QMenu(QStringLiteral("展现样式"), m_page);
    menuDisplay->setObjectName(QStringLiteral("menuDisplay"));
    menuAlign = submenu(menuDisplay, QStringLiteral("对齐方式"), "menuAlign");
    menuLeftAlign = item(menuAlign, QStringLiteral("左对齐"), "menuLeftAlign");
    menuCenterAlign = item(menuAlign, QStringLiteral("居中对齐"), "menuCenterAlign");
    menuRightAlign = item(menuAlign, QStringLiteral("右对齐"), "menuRightAlign");
    menuTextStyle = submenu(menuDisplay, QStringLiteral("文本样式"), "menuTextStyle");
    menuTextFlat = item(menuTextStyle, QStringLiteral("平面"), "menuTextFlat");
    menuTextRaised = item(menuTextStyle, QStringLiteral("凸出"), "menuTextRaised");
    menuTextInset = item(menuTextStyle, QStringLiteral("凹进"), "menuTextInset");
    menuDataFont = item(menuDisplay, QStringLiteral("字体"), "menuDataFont");
    menuGridColor = item(menuDisplay, QStringLiteral("颜色"), "menuGridColor");
    menuGridLine = item(menuDisplay, QStringLiteral("网格线"), "menuGridLine");

    menuLabel = new QMenu(QStringLiteral("文本操作"), m_page);
    menuLabel->setObjectName(QStringLiteral("menuLabel"));
    menuFont = item(menuLabel, QStringLiteral("字体"), "menuFont");
    menuHide = item(menuLabel, QStringLiteral("隐藏"), "menuHide");
    menuHide->setCheckable(true);
    menuColor = item(menuLabel, QStringLiteral("颜色"), "menuColor");
    menuDel = item(menuLabel, QStringLiteral("删除"), "menuDel");

    // The box stays selected until the menu's command has run: the command comes after the menu hides.
    connect(menuLabel, &QMenu::aboutToHide, this, [this] {
        const int opening = m_labelMenuOpenings;
        QMetaObject::invokeMethod(
            this,
            [this, opening] {
                if (opening == m_labelMenuOpenings && !menuLabel->isVisible())
                    m_page->m_iLabelSel = -1;
            },
            Qt::QueuedConnection);
    });

    mnuData = new QMenu(QStringLiteral("数据"), m_page);
    mnuData->setObjectName(QStringLiteral("mnuData"));
    menuTransPos = item(mnuData, QStringLiteral("转置"), "menuTransPos");
    menuExitTransPos = item(mnuData, QStringLiteral("取消转置"), "menuExitTransPos");
    if (m_report->menuExport)
        m_page->menuBar->insertMenu(m_report->menuExport->menuAction(), mnuData);
    else
        m_page->menuBar->addMenu(mnuData);

    on(menuAsc, [this] { sortColumn(FlexGrid::SortAscending); });
    on(menuDesc, [this] { sortColumn(FlexGrid::SortDescending); });
    on(menuColLeftAlign, [this] { alignColumn(FlexGrid::LeftCenter); });
    on(menuColCenterAlign, [this] { alignColumn(FlexGrid::CenterCenter); });
    on(menuColRightAlign, [this] { alignColumn(FlexGrid::RightCenter); });
    on(m_report->menuAddMarc, [this] { menuNewCol_Click(0); });
    on(menuCustomCol, [this] { menuNewCol_Click(1); });
    on(menuCut, [this] { menuCut_Click(); });
    on(menuRename, [this] { menuRename_Click(); });
    on(menuSelect, [this] { menuSelect_Click(); });
    on(menuUnion, [this] { mergeColumn(true); });
    on(menuDisUnion, [this] { mergeColumn(false); });
    on(menuLeftAlign, [this] { alignCells(FlexGrid::LeftCenter); });
    on(menuCenterAlign, [this] { alignCells(FlexGrid::CenterCenter); });
    on(menuRightAlign, [this] { alignCells(FlexGrid::RightCenter); });
    on(menuTextFlat, [this] { textStyle(FlexGrid::Flat); });
    on(menuTextRaised, [this] { textStyle(FlexGrid::Raised); });
    on(menuTextInset, [this] { textStyle(FlexGrid::Inset); });
    on(menuDataFont, [this] { menuDataFont_Click(); });
    on(menuGridColor, [this] { menuGridColor_Click(); });
    on(menuGridLine, [this] { menuGridLine_Click(); });
    on(menuFont, [this] { menuFont_Click(); });
    on(menuHide, [this] { menuHide_Click(); });
    on(menuColor, [this] { menuColor_Click(); });
    on(menuDel, [this] { menuDel_Click(); });
    on(menuTransPos, [this] { transpose(true); });
    on(menuExitTransPos, [this] { transpose(false); });
}

QList<QAction *> GridCommands::insertItems() const
{
    QList<QAction *> out;
    if (!menuInsert)
        return out;
    for (QAction *a : menuInsert->actions())
        out << a;
    return out;
}

void GridCommands::popup(QMenu *menu, const QPoint &global)
{
    if (menu)
        menu->popup(global);
}

// ---- grid notifications ------------------------------------------------------------------------

void GridCommands::grdOrder_MouseDown(int button, int xTw, int yTw)
{
    FlexGrid *g = m_page->grdOrder;
    const bool selChanged = m_selChangeInPress;
    m_selChangeInPress = false;
    m_varMouseRow = g->mouseRow();
    m_iMouseCol = g->mouseCol();
    if (button == 2) {
        // a right press leaves the mode as it was, even where the view moved its selection for it
        if (selChanged)
            g->setHighLight(m_highLightBefore);
        if (!m_report)
            return;
        const QPoint at = g->mapToGlobal(QPoint(xTw / kTw, yTw / kTw));
        if (m_iMouseCol >= g->fixedCols() && m_varMouseRow.toInt() == 0)
            popup(menuGrid, at);
        else
            popup(menuDisplay, at);
        return;
    }
    g->setHighLight(m_iMouseCol != 0 ? 0 : 1);
}

void GridCommands::grdOrder_BeforeSelChange()
{
    FlexGrid *g = m_page->grdOrder;
    if (!m_selChangeInPress)
        m_highLightBefore = g->highLight();
    m_selChangeInPress = true;
    g->setHighLight(1);
}

void GridCommands::renumber()
{
    FlexGrid *g = m_page->grdOrder;
    if (*m_addOrder != 1)
        return;
    for (int r = g->fixedRows(); r < g->rows(); ++r)
        g->setText(r, 0, QString::number(r - 1));
}

void GridCommands::grdOrder_AfterSort(int col, int order)
{
    FlexGrid *g = m_page->grdOrder;
    if (col >= 0 && col < g->cols())
        g->setColSort(col, order == 2 ? FlexGrid::SortDescending : FlexGrid::SortAscending);
    renumber();
}

void GridCommands::grdOrder_BeforeEdit(int row, int col, bool &cancel)
{
    FlexGrid *g = m_page->grdOrder;
    if (g->rows() > 1 && !g->text(1, col).isEmpty() && row != 0)
        cancel = true;
}

void GridCommands::grdOrder_DblClick()
{
    FlexGrid *g = m_page->grdOrder;
    const int r = g->mouseRow(), c = g->mouseCol();
    if (r < 0 || c < 0 || r != 0 || g->rows() < 2)
        return;
    const QString content = g->text(1, c).trimmed();
    if (!content.startsWith(QLatin1Char('$')))
        return;
    const MarcRefPair refs = SplitMarcContent(content);
    frmFlexPrtNode node(m_page);
    node.txtCN->setText(refs.cn);
    node.txtUS->setText(refs.us);
    node.ShowNote(g, r, c, m_page);
}

void GridCommands::RefitRows()
{
    FlexGrid *g = m_page->grdOrder;
    const int cols = g->cols();
    if (cols > 1)
        g->autoSize(1, cols - 1);
    if (g->rows() > 1)
        g->setRowHidden(1, true);
    for (int c = 1; c < cols; ++c)
        if (g->colData(c) == kHide)
            g->setColHidden(c, true);
}

// ---- 表格操作 ------------------------------------------------------------------------------------

void GridCommands::sortColumn(int order)
{
    FlexGrid *g = m_page->grdOrder;
    const int c = m_iMouseCol;
    if (c < 0 || c >= g->cols())
        return;
    g->sortByColumn(c, FlexGrid::SortOrder(order));
    renumber();
}

void GridCommands::alignColumn(int alignment)
{
    FlexGrid *g = m_page->grdOrder;
    const int c = m_iMouseCol;
    if (c < 0 || c >= g->cols() || g->rows() < 2)
        return;
    g->setCell(FlexGrid::CellAlignment, 1, c, g->rows() - 1, c, alignment);
}

void GridCommands::addRestoreItem(const QString &title)
{
    // Numbers stay unique however items were restored: the next is above every one in use.
    const int number = qMax(1, m_restoreItems.isEmpty() ? 1 : m_restoreItems.lastKey()) + 1;
    QAction *a = menuInsert->addAction(title);
    a->setObjectName(QStringLiteral("menuNewCol%1").arg(number));
    a->setProperty("itemNumber", number);
    connect(a, &QAction::triggered, this, [this, number] {
        try {
            m_page->layOutRest();
            menuNewCol_Click(number);
        } catch (const std::exception &e) {
            basLibCommon::ShowMsg(QStringLiteral("E") + QString::fromUtf8(e.what()));
        }
    });
    m_restoreItems.insert(number, a);
    m_report->m_iDelColItem = number;
}

void GridCommands::menuCut_Click()
{
    FlexGrid *g = m_page->grdOrder;
    const int c = m_iMouseCol;
    if (c < g->fixedCols() || c >= g->cols())
        return;
    const QString t = g->text(1, c);
    const bool restorable = !t.isEmpty() && !t.startsWith(QLatin1Char('$'));
    if (restorable && m_report)
        addRestoreItem(t);
    g->setColHidden(c, true);
    g->setColData(c, kHide);
    g->moveColumn(c, g->cols() - 1);
    if (!restorable)
        g->setCols(g->cols() - 1);
}

void GridCommands::menuRename_Click()
{
    FlexGrid *g = m_page->grdOrder;
    const int c = m_iMouseCol;
    if (c < 0 || c >= g->cols())
        return;
    g->select(0, c);
    g->editCellForced();
}

void GridCommands::menuSelect_Click()
{
    FlexGrid *g = m_page->grdOrder;
    const int c = m_iMouseCol;
    if (c < 0 || c >= g->cols() || g->rows() <= g->fixedRows())
        return;
    g->setHighLight(1);
    g->select(g->fixedRows(), c, g->rows() - 1, c);
}

void GridCommands::mergeColumn(bool on)
{
    FlexGrid *g = m_page->grdOrder;
    if (m_iMouseCol >= 0 && m_iMouseCol < g->cols())
        g->setMergeCol(m_iMouseCol, on);
}

// A column added at the end with the heading, moved to the pressed column; answers its position.
int GridCommands::addColumnAt(const QString &heading)
{
    FlexGrid *g = m_page->grdOrder;
    g->setCols(g->cols() + 1);
    const int last = g->cols() - 1;
    g->setText(0, last, heading);
    const int at = qBound(1, m_iMouseCol, last);
    g->moveColumn(last, at);
    return at;
}

void GridCommands::restoreColumn(QAction *item)
{
    FlexGrid *g = m_page->grdOrder;
    const QString caption = item->text();
    const int cols = g->cols();
    int found = -1;
    // a deleted column first, so that a shown column of the same title does not take its place
    for (int c = 1; c < cols && found < 0; ++c)
        if (g->colData(c) == kHide && g->text(1, c).trimmed() == caption)
            found = c;
    for (int c = 1; c < cols && found < 0; ++c)
        if (g->text(1, c).trimmed() == caption)
            found = c;
    if (found < 0)
        return;
    g->setColHidden(found, false);
    g->setColData(found, QString());
    g->moveColumn(found, qBound(1, m_iMouseCol, cols - 1));
    const int number = item->property("itemNumber").toInt();
    m_restoreItems.remove(number);
    menuInsert->removeAction(item);
    item->deleteLater();
    m_report->m_iDelColItem = m_restoreItems.isEmpty() ? 1 : m_restoreItems.lastKey();
}

void GridCommands::menuNewCol_Click(int index)
{
    FlexGrid *g = m_page->grdOrder;
    if (index == 0) {
        const int at = addColumnAt(QStringLiteral("新增Marc子字段"));
        {
            frmFlexPrtNode node(m_page);
            node.txtUS->clear();
            node.txtCN->clear();
            node.ShowNote(g, 1, at, m_page);
        }
        if (g->text(1, at).isEmpty()) {
            g->moveColumn(at, g->cols() - 1);
            g->setCols(g->cols() - 1);
        }
    } else if (index == 1) {
        addColumnAt(QStringLiteral("自定义列"));
        g->setEditable(2);
    } else if (QAction *a = m_restoreItems.value(index)) {
        restoreColumn(a);
    }
    const int cols = g->cols();
    if (cols > 1)
        g->autoSize(1, cols - 1);
    if (cols > 0)
        g->setCell(FlexGrid::CellBackColor, 0, 0, 0, cols - 1, 0xE0E0E0);
}

// ---- 展现样式 ------------------------------------------------------------------------------------

void GridCommands::alignCells(int alignment)
{
    FlexGrid *g = m_page->grdOrder;
    if (g->highLight() == 1) {
        if (g->row() < 0 || g->col() < 0)
            return;
        g->setFillSelection(true);
        g->setCurrentCell(FlexGrid::CellAlignment, alignment);
        g->setFillSelection(false);
    } else if (g->rows() > 1 && g->cols() > 1) {
        g->setCell(FlexGrid::CellAlignment, 1, 1, g->rows() - 1, g->cols() - 1, alignment);
    }
}

void GridCommands::textStyle(int style)
{
    FlexGrid *g = m_page->grdOrder;
    if (g->highLight() == 1) {
        if (g->row() < 0 || g->col() < 0)
            return;
        g->setCell(FlexGrid::CellTextStyle, g->row(), g->col(), g->rowSel(), g->colSel(), style);
    } else {
        g->setTextStyle(FlexGrid::TextStyle(style));
        g->setTextStyleFixed(FlexGrid::TextStyle(style));
    }
}

bool GridCommands::ChooseFont(QWidget *parent, const QFont &start, QFont &chosen)
{
    QFontDialog dlg(start, parent);
    dlg.setObjectName(QStringLiteral("dlgSetupFont"));
    dialogs::offerOnlyTaken(dlg, dialogs::FontTaken::NameSizeBoldItalic);
    if (platform::runModal(&dlg) != QDialog::Accepted)
        return false;
    const QFont f = dlg.currentFont();
    // name, weight, slant and size
    chosen = QFont(f.family());
    chosen.setBold(f.bold());
    chosen.setItalic(f.italic());
    if (f.pointSizeF() > 0)
        chosen.setPointSizeF(f.pointSizeF());
    return true;
}

bool GridCommands::ChooseColor(QWidget *parent, const QColor &start, QColor &chosen)
{
    QColorDialog dlg(start, parent);
    dlg.setObjectName(QStringLiteral("dlgSetupColor"));
    dlg.setOption(QColorDialog::NoButtons, false);
    if (platform::runModal(&dlg) != QDialog::Accepted)
        return false;
    chosen = dlg.currentColor();
    return chosen.isValid();
}

void GridCommands::menuDataFont_Click()
{
    FlexGrid *g = m_page->grdOrder;
    QFont f;
    if (!ChooseFont(m_page, g->font(), f))
        return;
    if (g->highLight() == 1 && g->row() >= 0 && g->col() >= 0) {
        g->setCell(FlexGrid::CellFontName, g->row(), g->col(), g->rowSel(), g->colSel(), f.family());
        g->setCell(FlexGrid::CellFontBold, g->row(), g->col(), g->rowSel(), g->colSel(), f.bold());
        g->setCell(FlexGrid::CellFontItalic, g->row(), g->col(), g->rowSel(), g->colSel(), f.italic());
        g->setCell(FlexGrid::CellFontSize, g->row(), g->col(), g->rowSel(), g->colSel(), f.pointSizeF());
    } else {
        g->setFont(f);
    }
    RefitRows();
}

void GridCommands::menuGridColor_Click()
{
    frmFlexPrtStyle *dlg = frmFlexPrtStyle::instance();
    dlg->iMode = 0;
    dlg->Show(m_page->grdOrder);
}

void GridCommands::menuGridLine_Click()
{
    frmFlexPrtStyle *dlg = frmFlexPrtStyle::instance();
    dlg->iMode = 1;
    dlg->Show(m_page->grdOrder);
}

// ---- 数据 ----------------------------------------------------------------------------------------

void GridCommands::transpose(bool on)
{
    if (!m_report)
        return;
    platform::BusyCursor wait;
    if (on)
        m_report->initRawGridTransPos(m_page->grdOrder);
    else
        m_report->initRawGrid(m_page->grdOrder);
}

}
