/*
 * Finds titles and their copies in the compact store, fills two sheets with them and hands the
 * copies on as open-shelf requests or to print. Titles reach spdBook from the quick search
 * (SearchMarcNo, then listTitles) or from relegate_lst (cmdRele_Click); a click on a title fills
 * spdItem with its copies, while a barcode file fills spdItem directly. addCopyRow writes the copy
 * rows of both routes, and submitting and printing read that sheet back, hidden columns included.
 * Handlers that work on the lists first ask claim(), then hold a BusyGuard on m_busy; their loops
 * pump events, so they test the guard and m_stop before touching a widget again. The chosen
 * location and search kind are read from settings in initForm and written back on close.
 */
#include "maintenance/frmDenseOpen.h"

#include "controls/flexgrid.h"
#include "controls/inputhelpers.h"
#include "runtime/marc/searchterm.h"
#include "controls/spreadsheet.h"
#include "desk/frmCircMain.h"
#include "iteminfo/marclist.h"
#include "iteminfo/quicksearch.h"
#include "maintenance/densesheet.h"
#include "maintenance/frmDenseLst.h"
#include "maintenance/jobqueue.h"
#include "platform/busycursor.h"
#include "platform/filedialog.h"
#include "platform/settingsstore.h"
#include "platform/sound.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"
#include "runtime/db.h"
#include "dialogs/dialogutil.h"
#include "dialogs/inputguard.h"
#include "dialogs/searchrows.h"
#include "dialogs/windowkit.h"
#include "runtime/marc/marcdisplay.h"
#include "runtime/marc/marcidxpara.h"
#include "runtime/marc/searchresult.h"

#include <QApplication>
#include <QTableView>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

using controls::FlexGrid;
using controls::SpreadSheet;
using namespace basLibCommon;

namespace {
// The key under which GetSetting and SaveSetting both look; a change here would lose the stored
// QuickList and DenseLoca positions.
const QString kApp = QStringLiteral("zovi");
const QString kAllLocations = QStringLiteral("所有馆藏地");
const QString kReport = QStringLiteral("密集库开架清单");
// A VbColor keeps red in its lowest byte, the reverse of the usual RRGGBB order, so 0x0000FF is
// red and not blue.
constexpr controls::VbColor kRed = 0x0000FF;
// Tells the request and print helpers where a request's fields stand in spdItem. The order of the
// entries is that of RequestColumns, not that of the sheet, so an entry must not be moved to
// follow the enum.
const maintenance::RequestColumns kColumns{frmDenseOpen::ItemShelfNo, frmDenseOpen::ItemBarcode,
                                           frmDenseOpen::ItemCallNo,  frmDenseOpen::ItemTitle,
                                           frmDenseOpen::ItemAuthor,  frmDenseOpen::ItemRequest,
                                           frmDenseOpen::ItemState};
// Barcodes of a file per statement.
constexpr int kFileChunk = 500;

// Shared by spdBook_Click and cmdFile_Click, which append their own from clause. That clause has
// to name indi_acct a, item b and marc c, and addCopyRow reads the result by position: 0 is
// shelf_no, 4 the lending flag, 7 call_no. A column put in the middle shifts those numbers.
const QString kCopyColumns = QStringLiteral(
    " select a.shelf_no, a.prop_no, a.bar_code, a.book_stat_code, b.book_lend_flag, c.m_title, c.m_author, a.call_no ");

// The number of titles sets the number of columns, so a hidden column needs its empty title too:
// spdBook passes six for BookCols, spdItem ten for ItemCols. Sheet columns count from 1 and row 0
// is the heading, hence titles[c - 1].
void setHeaders(SpreadSheet *sheet, const QStringList &titles)
{
    sheet->setMaxCols(int(titles.size()));
    sheet->setMaxRows(0);
    for (int c = 1; c <= titles.size(); ++c)
        sheet->setText(c, 0, titles[c - 1]);
    sheet->setUserEditing(false);
}
}

// Builds the widgets and connections once; the contents of the two boxes and the stored choices
// come later from initForm, which runs again at each showing of an idle window.
frmDenseOpen::frmDenseOpen(QWidget *parent) : QueryWindow(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmDenseOpen"));
    setWindowTitle(QStringLiteral("密集库查询管理"));
    // Closing leaves the object alive, so a run still inside DoEvents does not lose its window
    // through the close itself.
    setAttribute(Qt::WA_DeleteOnClose, false);
    lblTitle = new QLabel(QStringLiteral("查询条件："), this);
    cboQuickSearch = new QComboBox(this);
    cboQuickSearch->setObjectName(QStringLiteral("cboQuickSearch"));
    txtQuickSearch = new FlexGrid(this);
    // under a kind of the copy's own numbers the cell takes no input method, so a scanned code reaches
    // it as it is; under a title kind names are typed there
    DeclareCodeOrNameCells(txtQuickSearch->view(), [this] { return !basBMFunc::IsCopyNumberKind(kindCode()); }, cboQuickSearch);
    txtQuickSearch->setObjectName(QStringLiteral("txtQuickSearch"));
    txtQuickSearch->setFixedSize(controls::twipsToPx(3000), controls::twipsToPx(300) + 2);
    lblLoca = new QLabel(QStringLiteral("馆藏地："), this);
    cboLoca = new QComboBox(this);
    cboLoca->setObjectName(QStringLiteral("cboLoca"));

    spdBook = new SpreadSheet(this);
    spdBook->setObjectName(QStringLiteral("spdBook"));
    setHeaders(spdBook, {QStringLiteral("题名"), QStringLiteral("责任者"), QStringLiteral("出版社"), QStringLiteral("ISBN"),
                         QStringLiteral("索书号"), QString()});
    // The record number is kept in the row without being shown; spdBook_Click reads it from there
    // to find the title's copies.
    spdBook->setColHidden(BookRecNo, true);
    spdBook->setOperationMode(SpreadSheet::ModeSingleSelect);
    spdItem = new SpreadSheet(this);
    spdItem->setObjectName(QStringLiteral("spdItem"));
    setHeaders(spdItem, {QStringLiteral("排架号"), QStringLiteral("财产号"), QStringLiteral("条码号"),
                         QStringLiteral("书刊状态"), QStringLiteral("流通状态"), QStringLiteral("开架申请"),
                         QStringLiteral("题名"), QStringLiteral("责任者"), QStringLiteral("索书号"), QString()});
    // Columns 7 to 10 are filled but not shown: title, author, call number and state are there for
    // the requests and the printed list, which take them from the sheet.
    for (int c = ItemTitle; c <= ItemState; ++c)
        spdItem->setColHidden(c, true);

    cmdFile = dialogs::plainButton(QStringLiteral("导入开架条码"), this, QStringLiteral("cmdFile"));
    cmdRele = dialogs::plainButton(QStringLiteral("委托查询"), this, QStringLiteral("cmdRele"));
    cmdOpen = dialogs::plainButton(QStringLiteral("提交开架队列"), this, QStringLiteral("cmdOpen"));
    cmdShow = dialogs::plainButton(QStringLiteral("查看开架队列"), this, QStringLiteral("cmdShow"));
    cmdPrt = dialogs::plainButton(QStringLiteral("打印"), this, QStringLiteral("cmdPrt"));
    cmdExit = dialogs::plainButton(QStringLiteral("退出"), this, QStringLiteral("cmdExit"));
    // Hidden until initForm has filled the boxes, which shows these four again.
    for (QPushButton *b : {cmdOpen, cmdShow, cmdFile, cmdRele})
        b->setVisible(false);

    auto *top = new QHBoxLayout;
    top->addWidget(lblTitle);
    top->addWidget(cboQuickSearch);
    top->addWidget(txtQuickSearch);
    top->addSpacing(20);
    top->addWidget(lblLoca);
    top->addWidget(cboLoca);
    top->addStretch();
    auto *bottom = new QHBoxLayout;
    for (QPushButton *b : {cmdFile, cmdRele, cmdOpen, cmdShow})
        bottom->addWidget(b);
    bottom->addStretch();
    bottom->addWidget(cmdPrt);
    bottom->addWidget(cmdExit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(spdBook, 1);
    layout->addWidget(spdItem, 3);
    layout->addLayout(bottom);
    // Twips at 15 to the pixel: 12000 by 9015 gives 800 by 601 pixels.
    resize(12000 / 15, 9015 / 15);

    connect(txtQuickSearch, &FlexGrid::clicked, this, &frmDenseOpen::txtQuickSearch_Click);
    // the focus moved in by Tab opens the editor as a click does, so Return there searches
    dialogs::openCellOnFocus(txtQuickSearch, true);
    connect(txtQuickSearch, &FlexGrid::editorKeyPressed, this, [this](int &key) {
        // key is a reference, so setting it to 0 takes Return away from the cell's editor before
        // the search runs and moves the focus about.
        if (key == 13) {
            key = 0;
            txtQuickSearch_KeyPress(13);
        }
    });
    // a code scanned while a run fills or works the lists would stay in the cell and be searched with
    // the next: refused whole, the cell left as it was
    dialogs::refuseInputWhileBusyInside(txtQuickSearch, m_busy);
    dialogs::refuseInputWhileBusy({cboQuickSearch}, m_busy);
    connect(spdBook, &SpreadSheet::clicked, this, &frmDenseOpen::spdBook_Click);
    connect(spdItem, &SpreadSheet::buttonClicked, this, [this](int col, int row, int) { spdItem_ButtonClicked(col, row); });
    connect(cmdFile, &QPushButton::clicked, this, &frmDenseOpen::cmdFile_Click);
    connect(cmdRele, &QPushButton::clicked, this, &frmDenseOpen::cmdRele_Click);
    connect(cmdOpen, &QPushButton::clicked, this, &frmDenseOpen::cmdOpen_Click);
    connect(cmdShow, &QPushButton::clicked, this, &frmDenseOpen::cmdShow_Click);
    connect(cmdPrt, &QPushButton::clicked, this, &frmDenseOpen::cmdPrt_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmDenseOpen::cmdExit_Click);
    // the next scan goes into the search cell, whatever was clicked before
    dialogs::onEachActivation(this, [this] {
        // The focus has to be in the cell before its editor opens.
        txtQuickSearch->setFocus(Qt::ActiveWindowFocusReason);
        txtQuickSearch_Click();
    });
}

// Fills both boxes, restores their stored positions and empties the lists. It clears what the
// window shows, so ShowModeless calls it just for a window with no run in progress.
int frmDenseOpen::initForm()
{
    if (frmCircMain::exists())
        setWindowIcon(frmCircMain::instance()->windowIcon());
    cboQuickSearch->clear();
    // The count and the array are separate globals; the smaller of the two keeps the loop inside
    // the array.
    const int kinds = std::min<int>(basBMFunc::gintIndexFieldCount, basBMFunc::gudtIndexField.size());
    for (int i = 0; i < kinds; ++i)
        cboQuickSearch->addItem(basBMFunc::gudtIndexField[i].Caption);
    bool ok = false;
    int position = platform::GetSetting(kApp, QStringLiteral("Settings"), QStringLiteral("QuickList"), QStringLiteral("9"))
                       .trimmed()
                       .toInt(&ok);
    // The item window shares the setting and its kinds may differ: a position this list lacks is 0.
    if (!ok || position < 0 || position >= cboQuickSearch->count())
        position = 0;
    // With no search kinds at all the index is -1, for which kindCode gives an empty code and the
    // search finds nothing.
    cboQuickSearch->setCurrentIndex(cboQuickSearch->count() > 0 ? position : -1);

    InitInputGrid(txtQuickSearch);
    setQuickText(QString());

    cboLoca->clear();
    // Row r of the box belongs to record r of gvarOperLoca, and a record's text sits at row r + 2
    // of the result. locationCode relies on this same order, so the box must not be sorted or
    // filtered.
    const QueryResult &loca = basCodeFunc::gvarOperLoca;
    for (int r = 0; r < loca.recordCount(); ++r)
        cboLoca->addItem(basCodeFunc::GetLocationName(loca.text(r + 2, 0)));
    // The entry for all locations goes last, after the records: with 3 locations it has index 3,
    // which is not below the record count, so locationCode returns an empty code and no location
    // condition is added.
    cboLoca->addItem(kAllLocations);
    const int stored = platform::GetSetting(kApp, QStringLiteral("Settings"), QStringLiteral("DenseLoca"), QStringLiteral("-1"))
                           .trimmed()
                           .toInt(&ok);
    // A missing, unreadable or outdated position falls back to the last entry, all locations. With
    // 4 entries a stored 2 is taken, while -1 or 7 gives 3.
    cboLoca->setCurrentIndex(ok && stored >= 0 && stored < cboLoca->count() ? stored : cboLoca->count() - 1);

    spdBook->setMaxRows(0);
    spdItem->setMaxRows(0);
    SetCtlFont(spdBook);
    SetCtlFont(spdItem);
    for (QPushButton *b : {cmdOpen, cmdShow, cmdFile, cmdRele})
        b->setVisible(true);
    return 0;
}

// Works on the one shared instance, so a second command from the desk brings back the same window
// instead of opening another.
void frmDenseOpen::ShowModeless(frmCircMain *)
{
    frmDenseOpen *w = instance();
    // a run of the window works over its lists: then the window only comes forward as it stands
    if (!w->busy())
        w->initForm();
    dialogs::present(w);
}

void frmDenseOpen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    txtQuickSearch->setFocus();
}

// Each sheet divides its width by a constant and keeps at least 4 units a column. At 860 pixels a
// title column gets 860 / 43 = 20 units and a copy column 860 / 52 = 16; at 150 pixels both would
// fall below the floor and get 4.
void frmDenseOpen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // the shown columns share the lists' widths, in the sheets' character units
    for (int c = BookTitle; c <= BookCallNo; ++c)
        spdBook->setColWidth(c, std::max(4, spdBook->width() / 43));
    for (int c = ItemShelfNo; c <= ItemRequest; ++c)
        spdItem->setColWidth(c, std::max(4, spdItem->width() / 52));
}

void frmDenseOpen::txtQuickSearch_Click()
{
    EditInputGrid(txtQuickSearch);
}

void frmDenseOpen::setQuickText(const QString &text)
{
    SetInputGridText(txtQuickSearch, text);
}

// Maps the box's row back to gudtIndexField, which initForm listed in the same order. An empty
// result means no usable choice, and SearchMarcNo then stops before it builds a statement.
QString frmDenseOpen::kindCode() const
{
    const int i = cboQuickSearch->currentIndex();
    if (i < 0 || i >= basBMFunc::gudtIndexField.size())
        return {};
    return basBMFunc::gudtIndexField[i].Code;
}

// The +2 mirrors the way initForm read the records: box row 0 is result row 2.
QString frmDenseOpen::locationCode() const
{
    const int i = cboLoca->currentIndex();
    if (i < 0 || i >= basCodeFunc::gvarOperLoca.recordCount())
        return {};
    return basCodeFunc::gvarOperLoca.text(i + 2, 0);
}

// ---- the quick search and the title list --------------------------------------------------------

int frmDenseOpen::SearchMarcNo()
{
    const QString code = kindCode();
    // The term is read from cell (1, 1), which exists just when the grid has two rows and two
    // columns.
    if (code.isEmpty() || txtQuickSearch->rows() < 2 || txtQuickSearch->cols() < 2)
        return 0;
    const QString term = iteminfo::PrepareSearchTerm(code, txtQuickSearch->text(1, 1));
    if (term.isEmpty())
        return 0;
    gstrSql = iteminfo::QuickSearchSql(code, term);
    const QString location = locationCode();
    // The location narrows the result through intersect instead of a join, so the kind's own
    // statement stays as it was built. Both sides have to yield the same single column, the record
    // number.
    if (!location.isEmpty())
        gstrSql = QStringLiteral("( ") + gstrSql + QStringLiteral(" ) intersect ( ")
            + QStringLiteral(" select distinct marc_rec_no from indi_acct where dis_location = ") + SqlStr(location)
            + QStringLiteral(" )");
    // -1 after a failure, so that only an empty answer says nothing was found
    return iteminfo::ListMarcRecords(gstrSql, -1);
}

// Runs one search from the cell: find, report or list, then make the cell ready again. Keys other
// than Return are ignored.
void frmDenseOpen::txtQuickSearch_KeyPress(int keyAscii)
{
    if (keyAscii != 13 || !claim())
        return;
    // the next scan replaces the code searched instead of joining it, whatever the search came to
    const auto selectTerm = qScopeGuard([this, self = QPointer<frmDenseOpen>(this)] {
        if (!self || !isVisible())
            return;
        const QWidget *focus = QApplication::focusWidget();
        // The open editor is a child of the grid, so focus inside it counts as focus in the cell
        // and is not moved.
        if (!focus || (focus != txtQuickSearch && !txtQuickSearch->isAncestorOf(focus)))
            txtQuickSearch->setFocus();
        txtQuickSearch_Click();
    });
    // a failed search was reported as such, not as nothing found
    const int found = SearchMarcNo();
    if (found < 0)
        return;
    if (found == 0) {
        ShowMsg(QStringLiteral("IBM001"));
        return;
    }
    listTitles();
}

// Writes one spdBook row for each record number of the last search and then selects the first. It
// stops between rows when the window goes away or a stop is asked for, leaving the rows written so
// far.
void frmDenseOpen::listTitles()
{
    dialogs::BusyGuard self(this, m_busy);
    // A copy of the global result, since DoEvents below can let another search replace
    // gvarMarcNoList in the middle of the loop.
    const QueryResult found = basBMFunc::gvarMarcNoList;
    // the desk may load other records while the rows are written
    const basBMFunc::MarcBriefCopy brief;
    spdBook->setMaxRows(0);
    spdItem->setMaxRows(0);
    spdBook->setRedraw(false);
    // Declared after self, so it is destroyed first and can still ask the guard whether the window
    // exists.
    auto redraw = qScopeGuard([this, &self] {
        if (self)
            spdBook->setRedraw(true);
    });
    const double height = spdBook->rowHeight(0) + 5;
    for (int r = 0; r < found.recordCount(); ++r) {
        DoEvents();
        // Has to follow DoEvents directly: a close handled there makes the next use of spdBook
        // invalid.
        if (!self || m_stop)
            return;
        const QString recNo = found.text(r + 2, 0);
        // a record missing from marc shows no other record's fields
        const basBMFunc::MarcBrief &b = brief.value(recNo);
        const int row = spdBook->maxRows() + 1;
        spdBook->setMaxRows(row);
        spdBook->setRowHeight(row, height);
        // The order is that of the Book columns, with the record number sixth for BookRecNo;
        // cells[c - 1] pairs each with its column.
        const QString cells[] = {b.Title, b.Author, b.Publisher, b.ISBN, b.CallNo, recNo};
        for (int c = 1; c <= BookCols; ++c)
            spdBook->setText(c, row, cells[c - 1]);
    }
    if (spdBook->maxRows() > 0)
        spdBook->setRowSelected(1, true);
}

// Appends one copy to spdItem. row is the row number in the result, that is record index + 2, and
// not the sheet's row, which is always the next free one.
void frmDenseOpen::addCopyRow(const QueryResult &rows, int row, bool fromFile)
{
    const int r = spdItem->maxRows() + 1;
    spdItem->setMaxRows(r);
    spdItem->setRowHeight(r, spdItem->rowHeight(0) + 5);
    const QString shelfNo = rows.text(row, 0), lendFlag = rows.text(row, 4);
    spdItem->setText(ItemShelfNo, r, shelfNo);
    spdItem->setForeColor(ItemShelfNo, r, kRed);
    spdItem->setText(ItemPropNo, r, rows.text(row, 1));
    spdItem->setText(ItemBarcode, r, rows.text(row, 2));
    spdItem->setText(ItemBookStat, r, basCodeFunc::GetBookStatName(rows.text(row, 3)));
    spdItem->setText(ItemLendStat, r, basCodeFunc::GetLendStatName(lendFlag));
    spdItem->setText(ItemTitle, r, rows.text(row, 5));
    spdItem->setText(ItemAuthor, r, rows.text(row, 6));
    spdItem->setText(ItemCallNo, r, rows.text(row, 7));
    // A request needs a shelf number to drive to and a lending flag of "0". A copy with an empty
    // shelf number gets no request, whatever its flag.
    const bool requestable = !shelfNo.isEmpty() && lendFlag == QLatin1String("0");
    maintenance::SetRequestCell(spdItem, ItemRequest, r, requestable);
    // The state starts as "0" for a copy from a file even when it can't be requested, and as "1"
    // for an unrequestable copy listed under a title. A copy with flag "1" thus gets "0" from a
    // file but "1" from a click on its title.
    spdItem->setText(ItemState, r, fromFile || requestable ? QStringLiteral("0") : QStringLiteral("1"));
}

// Replaces the copies shown with those of the clicked title. The heading is row 0, so a click on
// it ends at the range check.
void frmDenseOpen::spdBook_Click(int, int row)
{
    if (!claim())
        return;
    if (row < 1 || row > spdBook->maxRows())
        return;
    const QString recNo = spdBook->text(BookRecNo, row);
    if (recNo.isEmpty())
        return;
    dialogs::BusyGuard self(this, m_busy);
    spdBook->setRedraw(false);
    spdItem->setRedraw(false);
    // Handed to the guard so that both sheets draw again on each way out, the failed query and the
    // stopped loop included.
    self.atEnd([this] {
        spdBook->setRedraw(true);
        spdItem->setRedraw(true);
    });
    gstrSql = kCopyColumns + QStringLiteral(" from indi_acct a, item b, marc c ")
        + QStringLiteral(" where a.marc_rec_no = ") + SqlStr(recNo) + QStringLiteral(" and a.marc_rec_no = b.marc_rec_no ")
        + QStringLiteral(" and a.marc_rec_no = c.marc_rec_no ") + QStringLiteral(" and a.prop_no = b.prop_no ");
    QueryResult rows;
    if (DbSelect(gstrSql, rows) < 0) {
        ShowDbError();
        return;
    }
    // Emptied after the query has succeeded, so a failed one leaves the former copies in place.
    spdItem->setMaxRows(0);
    for (int r = 0; r < rows.recordCount(); ++r) {
        DoEvents();
        if (!self || m_stop)
            return;
        addCopyRow(rows, r + 2, false);
    }
}

// Lists the titles of the open relegate_lst entries, oldest first. The link to marc goes through
// call_no_lst by call number, so a call number held by two records gives two rows.
void frmDenseOpen::cmdRele_Click()
{
    if (!claim())
        return;
    // The selected columns stand in the order of the Book columns, with marc_rec_no last for the
    // hidden BookRecNo; the loop below copies them by position, result column c - 1 into sheet
    // column c.
    gstrSql = QStringLiteral("    SELECT c.m_title,") + QStringLiteral("        c.m_author,")
        + QStringLiteral("        c.m_publisher,") + QStringLiteral("        c.m_isbn,") + QStringLiteral("        a.call_no,")
        + QStringLiteral("        c.marc_rec_no") + QStringLiteral("   FROM relegate_lst a, call_no_lst b, marc c ")
        + QStringLiteral("  WHERE c.marc_rec_no = b.marc_rec_no ") + QStringLiteral("    AND a.call_no = b.call_no ")
        + QStringLiteral("    AND a.relegate_flag = '0' ");
    const QString location = locationCode();
    // For all locations the code is empty and the condition is left out, so entries of each
    // location are listed.
    if (!location.isEmpty())
        gstrSql += QStringLiteral(" AND a.location = ") + SqlStr(location);
    gstrSql += QStringLiteral(" ORDER BY a.relegate_date ");
    QueryResult rows;
    if (DbSelect(gstrSql, rows) < 0) {
        ShowDbError();
        return;
    }
    // Taken after the query, so a failure returns with both lists untouched.
    dialogs::BusyGuard self(this, m_busy);
    spdBook->setMaxRows(0);
    spdItem->setMaxRows(0);
    for (int r = 0; r < rows.recordCount(); ++r) {
        DoEvents();
        if (!self || m_stop)
            return;
        const int row = spdBook->maxRows() + 1;
        spdBook->setMaxRows(row);
        spdBook->setRowHeight(row, spdBook->rowHeight(0) + 5);
        for (int c = 1; c <= BookCols; ++c)
            spdBook->setText(c, row, rows.text(r + 2, c - 1));
    }
}

// ---- the barcode file ---------------------------------------------------------------------------

void frmDenseOpen::cmdFile_Click()
{
    if (!claim())
        return;
    const QString path = platform::showOpenFileDialog(this, QString(), maintenance::BarcodeFileFilter(), QString());
    if (path.isEmpty())
        return;
    dialogs::BusyGuard self(this, m_busy);
    self.withCursor();
    spdBook->setMaxRows(0);
    spdItem->setMaxRows(0);
    if (!QFileInfo::exists(path))
        return;
    const QStringList barcodes = maintenance::ReadBarcodeFile(path);
    spdItem->setRedraw(false);
    auto redraw = qScopeGuard([this, &self] {
        if (self)
            spdItem->setRedraw(true);
    });
    // One statement per chunk of lines; each line then takes its copy in the file's order.
    for (int start = 0; start < barcodes.size(); start += kFileChunk) {
        const QStringList chunk = barcodes.mid(start, kFileChunk);
        gstrSql = kCopyColumns + QStringLiteral(" from indi_acct a, item b, marc c ")
            + QStringLiteral(" where a.bar_code in (") + maintenance::BarcodeInList(chunk) + u')'
            + QStringLiteral(" and a.marc_rec_no = c.marc_rec_no ") + QStringLiteral(" and a.prop_no = b.prop_no ");
        QueryResult rows;
        if (DbSelect(gstrSql, rows) < 0) {
            ShowDbError();
            return;
        }
        QHash<QString, int> byBarcode;
        // Goes backwards because insert replaces an earlier value: when a barcode occurs in result
        // rows 2 and 5, row 5 is stored first and row 2 then takes its place, so the first row
        // wins. The value stored is the result row that addCopyRow expects.
        for (int r = rows.recordCount() - 1; r >= 0; --r)
            byBarcode.insert(rows.text(r + 2, 2), r + 2);
        for (const QString &barcode : chunk) {
            DoEvents();
            if (!self || m_stop)
                return;
            // A barcode with no copy in the database is passed over without a row or a message.
            const auto hit = byBarcode.constFind(barcode);
            if (hit != byBarcode.constEnd())
                addCopyRow(rows, *hit, true);
        }
    }
    // The busy cursor goes before the closing message, which waits for the user. A stopped or
    // failed run returns earlier and does not show it.
    self.releaseCursor();
    ShowMsg(QStringLiteral("ICM300"));
}

// ---- requests -----------------------------------------------------------------------------------

void frmDenseOpen::cmdOpen_Click()
{
    if (!claim())
        return;
    if (spdItem->maxRows() == 0)
        return;
    if (ShowMsg(QStringLiteral("Q将提交当前列表中所有有排架号的书刊，是否继续？")) != 1)
        return;
    dialogs::BusyGuard self(this, m_busy);
    // The adapter reads and writes the sheet through kColumns and is given m_stop, so a stop asked
    // for during the batch can reach it.
    maintenance::SheetRequests list(spdItem, kColumns, this, &m_stop);
    maintenance::SubmitBatch(maintenance::RequestKind::OpenShelf, list);
}

// Sends the request of one row. Clicks in columns other than ItemRequest are dropped before
// claim() is asked.
void frmDenseOpen::spdItem_ButtonClicked(int col, int row)
{
    if (col != ItemRequest || !claim())
        return;
    dialogs::BusyGuard self(this, m_busy);
    maintenance::SheetRequests list(spdItem, kColumns, this, &m_stop);
    try {
        // The sheet counts rows from 1 and the request list from 0: the button in row 3 passes 2.
        maintenance::SubmitSingle(maintenance::RequestKind::OpenShelf, list, row - 1);
    } catch (const std::exception &e) {
        // An exception can leave the transaction open. It is rolled back before the message, so
        // that no transaction waits on the user's answer.
        if (gblnInTrans)
            DbRollback();
        ShowMsg(QStringLiteral("E非正常错误") + QString::fromUtf8(e.what()));
    }
}

// ---- print, queue and close ---------------------------------------------------------------------

void frmDenseOpen::cmdPrt_Click()
{
    if (!claim())
        return;
    dialogs::BusyGuard self(this, m_busy);
    // Takes the hidden call number and state columns along with the shown ones, and m_stop so that
    // a long list can be broken off.
    maintenance::PrintSheet(spdItem, ItemCallNo, ItemState, this, &m_stop, kReport);
}

void frmDenseOpen::cmdShow_Click()
{
    if (!claim())
        return;
    frmDenseLst::ShowDenseLst(0, this);
}

// Writes the two positions once for each window object: m_saved makes further closes of the same
// object skip it. A box without a choice has index -1 and is stored as 0.
void frmDenseOpen::saveSettings()
{
    if (m_saved)
        return;
    m_saved = true;
    platform::SaveSetting(kApp, QStringLiteral("Settings"), QStringLiteral("DenseLoca"),
                          QString::number(std::max(0, cboLoca->currentIndex())));
    platform::SaveSetting(kApp, QStringLiteral("Settings"), QStringLiteral("QuickList"),
                          QString::number(std::max(0, cboQuickSearch->currentIndex())));
}

// The queue window is unloaded before this one, which may not exist any more after UnloadForm, so
// nothing follows that call.
void frmDenseOpen::cmdExit_Click()
{
    frmDenseLst::UnloadDenseLst();
    frmDenseOpen *self = this;
    UnloadForm(self);
}

// Reached by closing from the window frame too, which is why the settings and the queue window are
// dealt with here and not just in cmdExit_Click.
void frmDenseOpen::closeEvent(QCloseEvent *event)
{
    saveSettings();
    frmDenseLst::UnloadDenseLst();
    QueryWindow::closeEvent(event);
}
