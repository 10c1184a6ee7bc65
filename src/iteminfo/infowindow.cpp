/*
 * Supplies the parts from which an information window is assembled, and the handling of events
 * common to such windows. Tool presses go to the virtual tbStandard_ButtonClick, and tab choices
 * go to the dispatch function given to wireTabs. m_blnBusy guards both of these and the sorting of
 * vsInfo, because a running fill lets events in. m_blnTabsBuilding marks tab changes made by the
 * code itself, which must not load anything. detailFrame has to run before the other tab methods,
 * and addInfoGrid before those that use vsInfo.
 */
#include "iteminfo/infowindow.h"

#include "controls/legacycontrol.h"
#include "controls/flexgrid.h"
#include "dialogs/dialogutil.h"
#include "dialogs/keyedtoolbar.h"
#include "iteminfo/infogrid.h"
#include "platform/sound.h"
#include "printing/printwindows.h"
#include "runtime/basLibCommon.h"
#include "runtime/forms.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

using controls::FlexGrid;
using namespace basLibCommon;

namespace iteminfo {

namespace {
// The list's own type-ahead would move its highlight to the next row whose cell begins with what was
// typed (a letter, a digit, each character of a scan, an input method's word) while the card and the
// tabs stay on the record chosen: what is typed there is dropped, the keys that move the row are not.
class NoTypeAhead : public QObject
{
public:
    explicit NoTypeAhead(QObject *view) : QObject(view) { setObjectName(name()); }
    // the filter is found by its name: a class without a meta-object of its own would match any child
    static QString name() { return QStringLiteral("noTypeAhead"); }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const auto *k = static_cast<QKeyEvent *>(e);
            // Ctrl, Alt or the Windows key alone make a command, which the view does not search with
            const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
            // The comparison is with exactly one modifier. Ctrl+Alt together, as AltGr produces on
            // Windows, is therefore no command, and a character typed with it is dropped like a
            // plain letter.
            const bool command = mods == Qt::ControlModifier || mods == Qt::AltModifier || mods == Qt::MetaModifier;
            // Arrow and page keys carry no text, and Return or Tab carry a control character that
            // is not printable, so these pass on to the view.
            if (!command && !k->text().isEmpty() && k->text().at(0).isPrint())
                return true;
        } else if (e->type() == QEvent::InputMethod && !static_cast<QInputMethodEvent *>(e)->commitString().isEmpty()) {
            return true;
        }
        return QObject::eventFilter(o, e);
    }
};
}

InfoWindow::InfoWindow(const QString &name, const QString &title)
    : QWidget(nullptr, Qt::Window), m_grids(new InfoGrid(this))
{
    setObjectName(name);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
}

InfoWindow::~InfoWindow() = default;

// The member pointers are read at the moment of the call, so this belongs after the controls have
// been created.
void InfoWindow::nameControls(std::initializer_list<std::pair<QObject *, const char *>> own)
{
    controls::nameControls({{tbStandard, "tbStandard"}, {fraDate, "fraDate"}, {cboLend, "cboLend"}, {dtpFrom, "dtpFrom"},
                            {dtpTo, "dtpTo"}, {Label1, "Label1"}, {cmdRefresh, "cmdRefresh"}, {cmdBak, "cmdBak"},
                            {vsInfo, "vsInfo"}});
    controls::nameControls(own);
}

// Creates the bar that addTool and addToolRow use, so it comes first. The window's own buttons
// follow, and finishToolbar comes last to keep "Print" at the end.
void InfoWindow::startToolbar()
{
    tbStandard = new QToolBar(this);
    tbSearch = addTool("Search", "查询");
}

QPushButton *InfoWindow::addTool(const char *key, const char *caption, const char *tip)
{
    return dialogs::addKeyedButton(tbStandard, {key, caption, tip}, [this](const QString &pressed) {
        // a run of this window lets events in: a button pressed meanwhile would start another under it
        if (m_blnBusy) {
            platform::beep();
            return;
        }
        tbStandard_ButtonClick(pressed);
    });
}

void InfoWindow::finishToolbar() { tbPrint = addTool("Print", "打印"); }

void InfoWindow::addToolRow(QVBoxLayout *top, std::initializer_list<QWidget *> widgets)
{
    auto *bar = new QHBoxLayout;
    bar->addWidget(tbStandard);
    for (QWidget *w : widgets)
        bar->addWidget(w);
    bar->addStretch(1);
    top->addLayout(bar);
}

QFrame *InfoWindow::detailFrame(QVBoxLayout *&layout, QTabBar *&tabs)
{
    auto *detail = new QFrame(this);
    detail->setFrameShape(QFrame::StyledPanel);
    layout = new QVBoxLayout(detail);
    layout->setContentsMargins(2, 2, 2, 2);
    tabs = new QTabBar(detail);
    // a click focuses the strip, so that Insert reaches it
    tabs->setFocusPolicy(Qt::StrongFocus);
    tabs->setExpanding(false);
    dialogs::tabRowArrowsForTheMouse(tabs);
    tabs->installEventFilter(this);
    layout->addWidget(tabs);
    // fillTabs, wireTabs, selectedKey, moveToTab and printGrid use m_tabs without a null check, so
    // the frame must exist before they are called.
    m_tabs = tabs;
    return detail;
}

QFrame *InfoWindow::dateRow(QWidget *parent, QHBoxLayout *&row)
{
    fraDate = new QFrame(parent);
    row = new QHBoxLayout(fraDate);
    row->setContentsMargins(0, 0, 0, 0);
    cboLend = new QComboBox(fraDate);
    dtpFrom = new QDateEdit(fraDate);
    dtpTo = new QDateEdit(fraDate);
    for (QDateEdit *d : {dtpFrom, dtpTo}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        dialogs::tabLeavesBox(d);
    }
    Label1 = new QLabel(QStringLiteral("至"), fraDate);
    row->addWidget(cboLend);
    row->addWidget(dtpFrom);
    row->addWidget(Label1);
    row->addWidget(dtpTo);
    return fraDate;
}

void InfoWindow::addInfoGrid(QWidget *parent, QVBoxLayout *layout)
{
    vsInfo = new FlexGrid(parent);
    layout->addWidget(vsInfo, 1);
    connect(vsInfo, &FlexGrid::clicked, this, &InfoWindow::vsInfo_Click);
    connect(vsInfo, &FlexGrid::keyReleased, this, [this](int key, int) { vsInfo_KeyUp(key); });
    connect(vsInfo, &FlexGrid::mouseReleased, this, [this](int, int, int x, int y) { grid_MouseUp(vsInfo, x, y); });
    connect(vsInfo, &FlexGrid::beforeSort, this, [this](int c, bool &cancel) {
        // a fill or refresh of this window walks vsInfo by row number: a sort would move rows under it
        if (m_blnBusy) {
            platform::beep();
            cancel = true;
            return;
        }
        vsInfo_BeforeSort(c);
    });
}

void InfoWindow::fillTabs(std::initializer_list<InfoTab> tabs, int current)
{
    // Removing and adding tabs makes the strip emit currentChanged. With the flag set, the handler
    // in wireTabs still records the tab shown but does not dispatch, so filling the strip loads no
    // tab.
    m_blnTabsBuilding = true;
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    for (const InfoTab &t : tabs) {
        const int i = m_tabs->addTab(QString::fromUtf8(t.caption));
        m_tabs->setTabData(i, QString::fromLatin1(t.key));
    }
    m_tabs->setCurrentIndex(current);
    m_blnTabsBuilding = false;
}

bool InfoWindow::movesListRow(int keyCode)
{
    // The codes are Windows virtual keys: 33 to 36 are Page Up, Page Down, End and Home, 38 is Up
    // and 40 is Down. Left (37) and Right (39) are left out because they do not change the row.
    return keyCode == 38 || keyCode == 40 || (keyCode >= 33 && keyCode <= 36);
}

void InfoWindow::wireTabs(const std::function<void()> &dispatch)
{
    connect(m_tabs, &QTabBar::currentChanged, this, [this, dispatch](int index) {
        // The strip has already changed when this signal arrives, so a refusal has to set it back.
        // With tab 1 shown and tab 3 clicked while busy, setCurrentIndex(1) emits the signal
        // again; the raised flag lets that nested call through without a second beep or a
        // dispatch, and the rollback then restores the flag.
        if (m_blnBusy && !m_blnTabsBuilding) {
            platform::beep();
            const QScopedValueRollback<bool> back(m_blnTabsBuilding, true);
            m_tabs->setCurrentIndex(m_intTabShown);
            return;
        }
        m_intTabShown = index;
        if (!m_blnTabsBuilding)
            dispatch();
    });
    connect(m_tabs, &QTabBar::tabBarClicked, this, [this, dispatch](int index) {
        // A click on another tab is reported before the strip changes, so the indexes differ here
        // and currentChanged alone dispatches; without this test the tab would load twice. A click
        // beside the tabs gives -1.
        if (index < 0 || index != m_tabs->currentIndex())
            return;
        if (m_blnBusy) {
            platform::beep();
            return;
        }
        dispatch();
    });
}

QString InfoWindow::selectedKey() const
{
    const int i = m_tabs->currentIndex();
    return i < 0 ? QString() : m_tabs->tabData(i).toString();
}

void InfoWindow::moveToTab(int position)
{
    // Position 3 is index 2. A position out of range is ignored, and so is the tab already in
    // front; a real change goes through currentChanged and thus loads the tab.
    if (position >= 1 && position <= m_tabs->count() && m_tabs->currentIndex() != position - 1)
        m_tabs->setCurrentIndex(position - 1);
}

void InfoWindow::initCard(FlexGrid *card, const char *const (&captions)[3][3], const std::function<void()> &paint)
{
    // Remembered so that resizeEvent can fit the card again whenever the window changes size.
    m_card = card;
    card->setRedraw(FlexGrid::RedrawOff);
    card->clear();
    card->setRows(7);
    card->setCols(10);
    card->setFixedRows(0);
    card->setFixedCols(0);
    card->setGridLines(FlexGrid::LinesNone);
    card->setHighLight(0);
    card->setFocusRect(false);
    card->setScrollBars(0);
    // The grid already has its seven rows and ten columns here, so paint may address any cell. The
    // captions are written after it and replace whatever it put in their cells.
    paint();
    InfoGrid::SetCardCaptions(card, captions);
    card->setRedraw(FlexGrid::RedrawOn);
    InfoGrid::SizeCard(card);
}

void InfoWindow::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // A resize can arrive before initCard has set the card, and the size of a minimized window is
    // no measure for the columns.
    if (!isMinimized() && m_card)
        InfoGrid::SizeCard(m_card);
}

void InfoWindow::initList(FlexGrid *list, const char *const (&captions)[10], int widthTw)
{
    list->setRedraw(FlexGrid::RedrawOff);
    list->clear();
    list->setCols(12);
    list->setRows(1);
    list->setFixedRows(1);
    list->setFixedCols(0);
    list->setRowHeight(0, 300);
    list->setColWidth(0, 300);
    for (int c = 1; c <= 10; ++c) {
        if (widthTw > 0)
            list->setColWidth(c, widthTw);
        list->setText(0, c, QString::fromUtf8(captions[c - 1]));
    }
    list->setColHidden(11, true);
    list->setSelectionMode(FlexGrid::SelByRow);
    // The list may be set up more than once, so the filter is looked up by name first and not
    // installed twice. The view is its parent and deletes it.
    if (!list->view()->findChild<QObject *>(NoTypeAhead::name(), Qt::FindDirectChildrenOnly))
        list->view()->installEventFilter(new NoTypeAhead(list->view()));
    list->setRedraw(FlexGrid::RedrawOn);
}

void InfoWindow::initInfoColumns(const QStringList &captions, int firstWidthTw, int widthTw, bool leftAligned)
{
    // Drawing stays off while the columns are rebuilt. SetColumns clears the grid, so rows of the
    // tab shown before are gone, along with their marks.
    vsInfo->setRedraw(FlexGrid::RedrawOff);
    InfoGrid::SetColumns(vsInfo, captions, firstWidthTw, widthTw);
    if (leftAligned)
        for (int c = 1; c <= captions.size(); ++c)
            vsInfo->setColAlignment(c, FlexGrid::LeftCenter);
    vsInfo->setSelectionMode(FlexGrid::SelFree);
    vsInfo->setForeColor(controls::vbBlack);
    vsInfo->setBackColorBkg(controls::vbSysWindow);
    vsInfo->setSheetBorder(controls::vbSysWindow);
    vsInfo->setRedraw(FlexGrid::RedrawBuffered);
}

bool InfoWindow::unloadIfClosing(bool closing)
{
    if (!closing)
        return false;
    // Busy is cleared first, so that code run by the unloading finds the window idle. The window
    // is deleted on close, so a caller that gets true must return without touching its members
    // again.
    m_blnBusy = false;
    QWidget *me = this;
    UnloadForm(me);
    return true;
}

void InfoWindow::writeCount()
{
    // The caption row is not counted: 26 rows write "25". With the caption row alone the corner is
    // emptied and no alignment is set, as there is no range of data rows.
    const int rows = vsInfo->rows();
    vsInfo->setText(0, 0, rows > 1 ? QString::number(rows - 1) : QString());
    if (rows > 1 && vsInfo->cols() > 1)
        vsInfo->setCell(FlexGrid::CellAlignment, 1, 1, rows - 1, vsInfo->cols() - 1, int(FlexGrid::LeftCenter));
}

void InfoWindow::vsInfo_Click() { InfoGrid::ToggleMark(vsInfo); }

void InfoWindow::grid_MouseUp(FlexGrid *grid, int xTw, int yTw)
{
    if (!InfoGrid::InCornerCell(grid, xTw, yTw))
        return;
    m_grids->OpenChooser(grid, QCursor::pos());
    // vsInfo_BeforeSort switches header sorting off for column 0, the column of the corner cell;
    // it is switched on again here once the chooser has closed.
    if (grid == vsInfo)
        vsInfo->setExplorerBar(FlexGrid::ExplorerSortShow);
}

void InfoWindow::vsInfo_BeforeSort(int col)
{
    vsInfo->setExplorerBar(col == 0 ? FlexGrid::ExplorerNone : FlexGrid::ExplorerSortShow);
}

void InfoWindow::printGrid(FlexGrid *grid, const QString &app)
{
    if (grid->rows() <= 1)
        return;
    // Answering 1 prints all rows, and any other answer prints the marked ones. With 25 records
    // and 3 marked, the table then gets 3 rows.
    const bool all = ShowMsg(QStringLiteral("W点击确定打印全部记录，否则打印选中记录")) == 1;
    // every row or the marked ones in grid order; hidden columns print too, column 0 stays empty
    basLibCommon::PrtTable table = printing::GridTable({.lastRow = grid->rows() - 1,
                                                         .cols = grid->cols() - 1,
                                                         .text = [grid](int r, int c) { return grid->text(r, c); },
                                                         .keep = [grid, all](int r) { return all || InfoGrid::IsMarked(grid, r); }});
    // no row marked: nothing opens, and the date line's server read is not made
    if (table.rowBound() < 1)
        return;
    printing::ShowReport({.table = std::move(table),
                          .name = app,
                          .captions = {m_tabs->tabText(m_tabs->currentIndex()) + QStringLiteral("清单"), QString(),
                                       QString(), printing::DateLine(), printing::WorkerLine(), QString(), QString()}});
}
}
