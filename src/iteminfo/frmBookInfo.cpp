/*
 * Finds book records and shows what is held about them. A quick search in the toolbar cell or the
 * record-number dialog ends in frmBookInfoSet, which writes the title list from gvarMarcNoList and
 * then acts as if a row were clicked. That click sets m_strMarcNo, fills the header card and runs
 * the loader of the selected tab. Long fills let events run, so m_blnBusy makes other actions beep
 * and return, and m_blnClosing puts off closing until the loop has stopped. buildUi makes the
 * widgets in the constructor; pInitialize must follow to fill in captions, search kinds and dates.
 */
#include "iteminfo/frmBookInfo.h"

#include "controls/legacycontrol.h"
#include "controls/flexgrid.h"
#include "controls/inputhelpers.h"
#include "runtime/marc/searchterm.h"
#include "dialogs/searchrows.h"
#include "desk/deskglobals.h"
#include "iteminfo/frmMarcNoSeek.h"
#include "iteminfo/infocaptions.h"
#include "iteminfo/infogrid.h"
#include "iteminfo/marclist.h"
#include "iteminfo/quicksearch.h"
#include "iteminfo/seams.h"
#include "iteminfo/tabloaders.h"
#include "platform/busycursor.h"
#include "platform/settingsstore.h"
#include "platform/sound.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"
#include "runtime/db.h"
#include "runtime/marc/marcdisplay.h"
#include "runtime/marc/marcidxpara.h"
#include "runtime/marc/searchresult.h"
#include "runtime/raisederror.h"
#include "dialogs/dialogutil.h"
#include "dialogs/inputguard.h"
#include "dialogs/windowkit.h"
#include "runtime/textutil.h"

#include <QAbstractItemView>
#include <QTableView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

using controls::FlexGrid;
using namespace basLibCommon;

namespace iteminfo {

namespace {
// Shared by the read in pInitialize and the write in saveQuickList; if the two differed, the saved
// search kind would not be found again.
const QString kSettingsApp = QStringLiteral("zovi");

// Caption and key of each tab. The keys LendHistory, CallNoInfo and MarcInfo are compared
// literally further down, so renaming one here cuts its special handling. The order counts too:
// selectTab(1) and selectTab(2) mean the first two entries.
const std::initializer_list<InfoTab> kTabs = {{"基本信息", "BaseInfo"},  {"馆藏情况", "CallNoInfo"}, {"借阅信息", "LendInfo"},
                     {"借阅历史", "LendHistory"}, {"预约情况", "PregInfo"},  {"预约到馆", "PregArri"},
                     {"遗失赔偿", "LostInfo"},  {"使用违章", "VoltInfo"},   {"处理情况", "OperateInfo"},
                     {"调拨情况", "AdjustInfo"}, {"超期违约", "ExceedInfo"}, {"即将到馆", "ArriInfo"},
                     {"MARC信息", "MarcInfo"},  {"委托情况", "ReleInfo"},   {"委托到馆", "ReleArri"},
                     {"书目信息", "Simple"},    {"物流情况", "Transport"}};

// Captions of columns 1 to 10 of the title list. addTitleRow writes and ShowBookCard reads these
// columns by number, so a caption moved or inserted here needs the same change in both. The record
// number follows in column 11.
const char *const kTitleCaptions[] = {"题名", "责任者", "出版社", "ISBN", "文献类型", "语种", "国家代码", "MARC类型",
                                      "索书号", "记录状态"};
}

frmBookInfo::frmBookInfo() : InfoWindow(QStringLiteral("frmBookInfo"), QStringLiteral("书刊信息")) { buildUi(); }

frmBookInfo::~frmBookInfo() = default;

// Builds the window from top to bottom and connects it. The order matters where a helper hands
// back a widget: detailFrame comes before anything placed in the detail area, and dateRow before
// the two buttons whose parent is fraDate.
void frmBookInfo::buildUi()
{
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(5, 5, 5, 8);

    startToolbar();
    finishToolbar();
    cboQuickSearch = new QComboBox(this);
    cboQuickSearch->setMinimumWidth(110);
    txtQuickSearch = new FlexGrid(this);
    // call, property and barcode numbers come off the copy's label and reach the cell as they are; the
    // index kinds keep the input method for the titles and names typed there
    DeclareCodeOrNameCells(txtQuickSearch->view(), [this] { return !basBMFunc::IsCopyNumberKind(currentKindCode()); },
                           cboQuickSearch);
    txtQuickSearch->setFixedSize(controls::twipsToPx(2245), controls::twipsToPx(300) + 2);
    chkOnly = new QCheckBox(QStringLiteral("仅显示本财产（条码）相关流通信息"), this);
    // Shown by cboQuickSearch_Click for kinds 92 and 93. Being hidden also counts as the filter
    // being off, see copyFilterOn.
    chkOnly->hide();
    addToolRow(top, {cboQuickSearch, txtQuickSearch, chkOnly});

    vsBook = new FlexGrid(this);
    // its texts are opened for selecting and copying
    DeclareCells(vsBook->view(), BoxTakes::Text);
    vsBook->setFixedHeight(controls::twipsToPx(1400));
    top->addWidget(vsBook);
    vsBookInfo = new FlexGrid(this);
    vsBookInfo->setFixedHeight(controls::twipsToPx(2400));
    top->addWidget(vsBookInfo);

    QVBoxLayout *dl = nullptr;
    QFrame *detail = detailFrame(dl, tbsBookInfo);
    // Without tracking, Qt reports mouse moves only while a button is held, and eventFilter sets
    // the tab bar's tooltip on a move.
    tbsBookInfo->setMouseTracking(true);

    auto *opts = new QHBoxLayout;
    // Index 0 stands for vsInfo and index 1 for vsItemInfo; arrangeDetail and PrintInfo rely on
    // this pairing.
    optInfo[0] = new QRadioButton(QStringLiteral("同种书刊"), detail);
    optInfo[1] = new QRadioButton(QStringLiteral("复本情况"), detail);
    optInfo[0]->setChecked(true);
    opts->addWidget(optInfo[0]);
    opts->addWidget(optInfo[1]);
    opts->addStretch(1);
    dl->addLayout(opts);

    QHBoxLayout *fl = nullptr;
    dateRow(detail, fl);
    cmdBak = dialogs::plainButton(QStringLiteral("备份历史"), fraDate, QStringLiteral("cmdBak"));
    cmdBak->setToolTip(QStringLiteral("查看借阅历史备份数据"));
    cmdRefresh = dialogs::plainButton(QStringLiteral("刷新"), fraDate, QStringLiteral("cmdRefresh"));
    fl->addWidget(cmdBak);
    fl->addWidget(cmdRefresh);
    fl->addStretch(1);
    dl->addWidget(fraDate);

    addInfoGrid(detail, dl);
    vsItemInfo = new FlexGrid(detail);
    txtMarc = new FlexGrid(detail);
    // These two share their place with the grid from addInfoGrid. arrangeDetail leaves one of the
    // three visible, and the layout gives it the whole space.
    dl->addWidget(vsItemInfo, 1);
    dl->addWidget(txtMarc, 1);
    top->addWidget(detail, 1);
    resize(controls::twipsToPx(12000), controls::twipsToPx(9000));

    connect(vsBookInfo, &FlexGrid::clicked, this, &frmBookInfo::vsBookInfo_Click);
    connect(vsBookInfo, &FlexGrid::keyReleased, this, [this](int key, int) {
        if (movesListRow(key))
            vsBookInfo_Click();
    });
    connect(vsBookInfo, &FlexGrid::mouseReleased, this,
            [this](int, int, int x, int y) { grid_MouseUp(vsBookInfo, x, y); });
    connect(vsBook, &FlexGrid::mousePressed, this, [this](int, int, int, int) {
        // The card repeats a group of three columns, with the record's texts in 2, 5 and 8. Column
        // 5 gives 5 % 3 = 2 and opens; column 4 gives 1 and stays closed. Editing is allowed for
        // this one edit and taken back in afterEdit.
        if (vsBook->row() >= 0 && vsBook->col() % 3 == 2) {
            vsBook->setEditable(2);
            vsBook->editCell();
        }
    });
    // The card's editor is for copying: what was typed is put back.
    connect(vsBook, &FlexGrid::beforeEdit, this,
            [this](int r, int c, bool &) { vsBook->setProperty("shownText", vsBook->text(r, c)); });
    connect(vsBook, &FlexGrid::afterEdit, this, [this](int r, int c) {
        vsBook->setText(r, c, vsBook->property("shownText").toString());
        vsBook->setEditable(0);
    });
    // As a child of txtMarc the editor uses the cell grid's own coordinates and disappears with it
    // when another tab is shown.
    txtMarcEdit = new QTextEdit(txtMarc);
    txtMarcEdit->setReadOnly(true);
    txtMarcEdit->setAcceptRichText(false);
    txtMarcEdit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    txtMarcEdit->setLineWrapMode(QTextEdit::WidgetWidth);
    txtMarcEdit->setFrameShape(QFrame::NoFrame);
    txtMarcEdit->hide();
    // The editor is watched for losing focus and for Escape, the grid beneath it for a change of
    // size.
    txtMarcEdit->installEventFilter(this);
    txtMarc->installEventFilter(this);
    connect(txtMarc, &FlexGrid::mouseReleased, this, [this](int button, int, int xTw, int yTw) {
        // Button 1 is the left one. The position arrives in twips and openMarcEditor expects
        // pixels.
        if (button == 1)
            openMarcEditor(QPoint(controls::twipsToPx(xTw), controls::twipsToPx(yTw)));
    });
    wireTabs([this] { tbsBookInfo_Click(); });
    // The chooser swaps which grid is in view and runs no loader, so both lists keep their rows
    // and marks.
    connect(optInfo[0], &QRadioButton::clicked, this, [this] {
        vsItemInfo->hide();
        vsInfo->show();
        vsInfo->raise();
    });
    connect(optInfo[1], &QRadioButton::clicked, this, [this] {
        vsInfo->hide();
        vsItemInfo->show();
        vsItemInfo->raise();
    });
    connect(chkOnly, &QCheckBox::clicked, this, [this](bool checked) {
        // By the time clicked arrives the box has already changed, so a refused click is undone by
        // setting the opposite. setChecked does not emit clicked, so this does not call itself
        // again.
        if (m_blnBusy) {
            platform::beep();
            chkOnly->setChecked(!checked);
            return;
        }
        tbsBookInfo_Click();
    });
    connect(cmdBak, &QPushButton::clicked, this, &frmBookInfo::BakSwitch);
    connect(cmdRefresh, &QPushButton::clicked, this, &frmBookInfo::cmdRefresh_Click);
    connect(cboQuickSearch, &QComboBox::currentIndexChanged, this, [this](int) { cboQuickSearch_Click(); });
    connect(txtQuickSearch, &FlexGrid::clicked, this, &frmBookInfo::txtQuickSearch_Click);
    // Tab into the cell opens its editor as a click does, and Tab or Shift+Tab in the editor leaves it
    dialogs::openCellOnFocus(txtQuickSearch, true);
    connect(txtQuickSearch, &FlexGrid::editorKeyPressed, this, [this](int &key) {
        // key is a reference: Enter is taken out of it before the search starts, as the search may
        // open a message box or run events.
        if (key == 13) {
            key = 0;
            txtQuickSearch_KeyPress(13);
        }
    });
    // a code scanned while the list fills would be added to the one being typed, and a kind chosen
    // meanwhile would reopen the cell under it: refused whole, the cell left as it was
    dialogs::refuseInputWhileBusyInside(txtQuickSearch, m_blnBusy);
    dialogs::refuseInputWhileBusy({cboQuickSearch}, m_blnBusy);
    connect(vsItemInfo, &FlexGrid::clicked, this, &frmBookInfo::vsItemInfo_Click);
    connect(vsItemInfo, &FlexGrid::mouseReleased, this,
            [this](int, int, int x, int y) { grid_MouseUp(vsItemInfo, x, y); });
    dialogs::onEachActivation(this, [this] {
        const auto toSearchCell = [this] {
            txtQuickSearch->setFocus();
            txtQuickSearch_Click();
        };
        if (!m_backFromBox)
            return toSearchCell();
        // back from the search's own box the platform puts back the closed editor's focus after this
        // step: the cell is opened once that is done, or the next scan finds no editor
        m_backFromBox = false;
        QTimer::singleShot(0, this, toSearchCell);
    });
    nameControls({{cboQuickSearch, "cboQuickSearch"}, {txtQuickSearch, "txtQuickSearch"}, {chkOnly, "chkOnly"},
                  {vsBook, "vsBook"}, {vsBookInfo, "vsBookInfo"}, {tbsBookInfo, "tbsBookInfo"},
                  {vsItemInfo, "vsItemInfo"}, {txtMarc, "txtMarc"},
                  {txtMarcEdit, "txtMarcEdit"}});
    // The two radio buttons share one name and are told apart by their index.
    for (int i = 0; i < 2; ++i)
        controls::nameControls({{optInfo[i], "optInfo"}}, i);
}

// ---- initialisation ---------------------------------------------------------------------------

void frmBookInfo::pInitialize()
{
    // Brings the window to its starting state. A caller that wants a record shown sets m_strMarcNo
    // beforehand; left empty, AddBookRow adds no row. The grids get their captions first because
    // the rows are appended below them.
    CenterForm(this, 0);
    m_blnClosing = false;
    InitBookCard();
    InitTitleList();
    InitTabs();
    // Must come before the combo box is filled, which takes its kinds from gudtIndexField.
    basBMFunc::LoadMarcIdxIni();
    // Fetches the brief data of the one record so that AddBookRow can find it in gudtMarcBrief.
    basBMFunc::GetBriefMarcInfo(QStringLiteral(" SELECT marc_rec_no FROM marc WHERE marc_rec_no = ") + SqlStr(m_strMarcNo), 0);
    AddBookRow();
    vsBookInfo_Click();
    m_strQuickText.clear();

    {
        // clear and the first addItem change the current index, and each change would run
        // cboQuickSearch_Click on a half-filled list.
        const QSignalBlocker block(cboQuickSearch);
        cboQuickSearch->clear();
        // The count and the array are kept separately, so the smaller one limits the loop: a count
        // of 12 with 10 entries adds 10.
        const int kinds = std::min<int>(basBMFunc::gintIndexFieldCount, basBMFunc::gudtIndexField.size());
        for (int i = 0; i < kinds; ++i)
            cboQuickSearch->addItem(basBMFunc::gudtIndexField[i].Caption);
    }
    bool ok = false;
    // What is saved is a position, not a kind's code. With nothing saved, "9" picks the tenth
    // kind; in a list of eight kinds the check below turns that into the first. Text that is no
    // number leaves ok false and ends the same way.
    int position = platform::GetSetting(kSettingsApp, QStringLiteral("Settings"), QStringLiteral("QuickList"),
                                        QStringLiteral("9"))
                       .trimmed()
                       .toInt(&ok);
    // A position the list does not have (the kinds may differ from the window that saved it) is the first.
    if (!ok || position < 0 || position >= cboQuickSearch->count())
        position = 0;
    if (cboQuickSearch->count() > 0) {
        const QSignalBlocker block(cboQuickSearch);
        cboQuickSearch->setCurrentIndex(position);
    }
    // Called by hand because the signals were blocked above; it sets chkOnly to suit the kind
    // restored.
    cboQuickSearch_Click();

    {
        const QSignalBlocker block(cboLend);
        cboLend->clear();
        cboLend->addItem(QStringLiteral("借阅时间范围"));
        cboLend->addItem(QStringLiteral("还书时间范围"));
        cboLend->setCurrentIndex(0);
    }
    // The day comes from GetSysInfo, and the computer's own clock stands in when that text gives
    // no valid day.
    QDate today = basLibCommon::DayOfText(GetSysInfo(1).toString());
    if (!today.isValid())
        today = QDate::currentDate();
    dtpTo->setDate(today);
    dtpFrom->setDate(today.addDays(-365));

    InitInputGrid(txtQuickSearch);
    setQuickText(QString());
    if (tbsBookInfo->currentIndex() == 0)
        tbsBookInfo_Click();  // the first tab's caption row even when no record changed the tab
    else
        selectTab(1);
    vsBookInfo->setRow(-1);
    vsBookInfo->setCol(-1);
    SetCtlFont(vsBookInfo);
    SetCtlFont(vsInfo);
    SetCtlFont(vsItemInfo);
    InitInputGrid(txtMarc);
    // a click opens txtMarcEdit; the cell's own one-line editor would run the lines together
    txtMarc->setEditable(0);
    // a field longer than the tab is wide goes on below, not past its edge, and a record taller than
    // the tab scrolls
    txtMarc->setWordWrap(true);
    txtMarc->setScrollBars(2);
    txtMarc->view()->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void frmBookInfo::InitBookCard()
{
    // labels[k][j] names the text that ShowBookCard puts at the same k and j from its own table,
    // so the two tables must be changed together.
    const char *const labels[3][3] = {{"题    名", "文献类型", "MARC类型"}, {"责 任 者", "语种代码", "索 书 号"},
                                {"出 版 社", "国家代码", "记录状态"}};
    initCard(vsBook, labels, [this] { vsBook->setBackColor(0xFFFFFF); });
}

void frmBookInfo::InitTitleList() { initList(vsBookInfo, kTitleCaptions, 1890); }

void frmBookInfo::InitTabs() { fillTabs(kTabs, 0); }

// ---- title list and card ----------------------------------------------------------------------

void frmBookInfo::AddBookRow()
{
    if (m_strMarcNo.isEmpty())
        return;
    // An index that is not found makes value() give an empty brief. Comparing its number with
    // m_strMarcNo catches this, and the row is then written without details. The const reference
    // keeps the returned object alive until the row is done.
    const basBMFunc::MarcBrief &b = basBMFunc::gudtMarcBrief.value(basBMFunc::FindMarcBrief(m_strMarcNo));
    addTitleRow(b.MarcRecNo == m_strMarcNo ? &b : nullptr);
}

void frmBookInfo::addTitleRow(const basBMFunc::MarcBrief *b)
{
    // The caption row counts in rows(), so the old count is both the new row's index and its
    // running number: with the caption alone rows() is 1, and the first record goes to row 1 as
    // number 1.
    const int r = vsBookInfo->rows();
    vsBookInfo->setRows(r + 1);
    // The new row becomes the current one, which is what lets pInitialize follow with
    // vsBookInfo_Click.
    vsBookInfo->setRow(r);
    vsBookInfo->setText(r, 0, QString::number(r));
    // Column 11 is what a later click reads to know the record. It is written even without a
    // brief, so a row with blank details can still be opened.
    vsBookInfo->setText(r, 11, m_strMarcNo);
    if (!b)
        return;
    vsBookInfo->setText(r, 1, b->Title);
    vsBookInfo->setText(r, 2, b->Author);
    vsBookInfo->setText(r, 3, b->Publisher);
    vsBookInfo->setText(r, 4, b->ISBN);
    vsBookInfo->setText(r, 5, basCodeFunc::GetDocTypeName(b->DocTypeCode));
    vsBookInfo->setText(r, 6, basCodeFunc::GetLangName(b->LangCode));
    vsBookInfo->setText(r, 7, basCodeFunc::GetCountryName(b->CountryCode));
    vsBookInfo->setText(r, 8, basCodeFunc::GetMarcFmtName(b->MarcType));
    vsBookInfo->setText(r, 9, b->CallNo);
    vsBookInfo->setText(r, 10, basCodeFunc::GetCataStatName(b->MarcUseFlag));
}

void frmBookInfo::frmBookInfoSet()
{
    // Appends a row for each record of gvarMarcNoList and then opens one. Callers first cut the
    // list back to its caption row. The chosen record is taken and cleared at once, so that it
    // cannot carry over into a later fill.
    const QString chosen = m_strOkMarcNo;
    m_strOkMarcNo.clear();
    m_blnBusy = true;
    // processEvents can end with this window deleted. self then turns null, and no member may be
    // touched after that.
    QPointer<frmBookInfo> self(this);
    // The cache came with the list; the desk may load other records while the rows are written.
    const basBMFunc::MarcBriefCopy brief;
    const QueryResult list = basBMFunc::gvarMarcNoList;
    vsBookInfo->setRedraw(FlexGrid::RedrawOff);
    int chosenRow = 1;
    for (int k = 0; k < list.recordCount(); ++k) {
        QCoreApplication::processEvents();
        // self is tested first because unloadIfClosing and m_blnClosing belong to the window that
        // may be gone.
        if (!self || unloadIfClosing(m_blnClosing))
            return;
        // The records of a result begin at row 2, so k = 0 reads row 2. m_strMarcNo serves as the
        // working value of the loop; the click at the end sets it to the row that is opened.
        m_strMarcNo = list.text(k + 2, 0);
        addTitleRow(brief.find(m_strMarcNo));
        // Once the third record is added rows() is 4, so its row is 3. Without a match the first
        // record stays chosen.
        if (!chosen.isEmpty() && m_strMarcNo == chosen)
            chosenRow = vsBookInfo->rows() - 1;
    }
    vsBookInfo->setRedraw(FlexGrid::RedrawOn);
    // Cleared before the click below, which would otherwise beep and show nothing.
    m_blnBusy = false;
    // An empty result leaves only the caption row: 1 <= 1, and there is nothing to select.
    if (vsBookInfo->rows() <= chosenRow)
        return;
    vsBookInfo->select(chosenRow, 0, chosenRow, vsBookInfo->cols() - 1);
    vsBookInfo_Click();
}

void frmBookInfo::vsBookInfo_Click()
{
    const int r = vsBookInfo->dataRow();
    if (r < 0)
        return;
    // A tab fill leaves m_strMarcNo on the record shown, so its row can be marked again. During a
    // list fill m_strMarcNo is the record being written, and the comparison with column 11 keeps
    // the old row number from being used for another record.
    if (m_blnBusy) {
        platform::beep();
        // the row shown stays marked; a fill marks its own rows as it writes them
        if (m_intTitleRowShown >= 1 && m_intTitleRowShown != r && m_intTitleRowShown < vsBookInfo->rows()
            && vsBookInfo->text(m_intTitleRowShown, 11) == m_strMarcNo)
            vsBookInfo->select(m_intTitleRowShown, 0, m_intTitleRowShown, vsBookInfo->cols() - 1);
        return;
    }
    m_intTitleRowShown = r;
    // Set before the tab is loaded, since tbsBookInfo_Click works for whatever record m_strMarcNo
    // names.
    m_strMarcNo = vsBookInfo->text(r, 11);
    selectTab(2);
    ShowBookCard();
    tbsBookInfo_Click();
}

void frmBookInfo::ShowBookCard()
{
    // Row 0 holds the captions and must not reach the card.
    const int r = vsBookInfo->row();
    if (r < 1 || r >= vsBookInfo->rows())
        return;
    // Source columns in the title list for the card's three rows of three. For k = 1 and j = 2 the
    // call number in column 9 goes to card row 3, column 8.
    const int from[3][3] = {{1, 5, 8}, {2, 6, 9}, {3, 7, 10}};
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j)
            vsBook->setText(1 + 2 * k, 2 + 3 * j, vsBookInfo->text(r, from[k][j]));
}

// ---- the MARC record's editor ------------------------------------------------------------------

void frmBookInfo::openMarcEditor(const QPoint &at)
{
    // Lays the read-only editor over the whole grid with the text of cell (1, 1). With no such
    // cell there is nothing to open.
    if (txtMarc->rows() < 2 || txtMarc->cols() < 2)
        return;
    QString text = txtMarc->text(1, 1);
    // The pairs go first: replacing single carriage returns first would turn one line end into two
    // and put blank lines between the fields.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    txtMarcEdit->setFont(txtMarc->shownFont(1, 1));
    txtMarcEdit->setPlainText(text);
    txtMarcEdit->setGeometry(txtMarc->rect());
    txtMarcEdit->show();
    txtMarcEdit->raise();
    // the lines stay where the cell showed them, and the caret goes where the click was
    txtMarcEdit->verticalScrollBar()->setValue(txtMarc->view()->verticalScrollBar()->value());
    // Needs the scroll position set above, because cursorForPosition looks at what is visible now;
    // unscrolled, the same point would fall on a different line.
    txtMarcEdit->setTextCursor(txtMarcEdit->cursorForPosition(txtMarcEdit->viewport()->mapFrom(txtMarc, at)));
    txtMarcEdit->setFocus(Qt::MouseFocusReason);
}

void frmBookInfo::closeMarcEditor()
{
    // isHidden asks about the editor itself. isVisible would also be false when just the tab
    // around it is hidden, and the editor would then be left open.
    if (txtMarcEdit->isHidden())
        return;
    // Read before hide(), which takes the focus away. The grid gets the focus back only if the
    // editor had it, so a widget the user has moved to keeps it.
    const bool hadFocus = txtMarcEdit->hasFocus();
    txtMarcEdit->hide();
    txtMarcEdit->clear();
    if (hadFocus && txtMarc->isVisible())
        txtMarc->setFocus(Qt::OtherFocusReason);
}

// ---- tabs -------------------------------------------------------------------------------------

void frmBookInfo::selectTab(int position) { moveToTab(position); }

// Shows what belongs to the tab and hides the rest. The copy list replaces vsInfo on the holdings
// tab while its radio button is chosen, and txtMarc replaces it on the MARC tab.
void frmBookInfo::arrangeDetail(const QString &key)
{
    const bool holdings = key == QLatin1String("CallNoInfo");
    const bool marc = key == QLatin1String("MarcInfo");
    const bool history = key == QLatin1String("LendHistory");
    optInfo[0]->setVisible(holdings);
    optInfo[1]->setVisible(holdings);
    fraDate->setVisible(history);
    // Closed even when the MARC tab stays selected, or the previous record's text would cover the
    // new one.
    closeMarcEditor();
    txtMarc->setVisible(marc);
    const bool copies = holdings && optInfo[1]->isChecked();
    vsItemInfo->setVisible(copies);
    vsInfo->setVisible(!marc && !copies);
}

void frmBookInfo::tbsBookInfo_Click()
{
    // Moving or refilling the tabs can bring control back here while a loader runs; the nested
    // call returns, and the outer one finishes its work.
    if (m_blnDispatching)
        return;
    m_blnDispatching = true;
    const QString key = selectedKey();
    arrangeDetail(key);
    InitInfoGrid(key);
    // Without a record the tab keeps its captions, and the count in the corner is blanked.
    if (m_strMarcNo.isEmpty()) {
        vsInfo->setText(0, 0, QString());
        m_blnDispatching = false;
        return;
    }
    // A fresh load of the history no longer holds the backup rows, so BakSwitch may fetch them
    // again for the same record.
    m_strBakMarcNo.clear();
    RunLoader(this, key, Seams().Loaders, ItemTabLoader);
    // Comes after the loader, since the row's height depends on the text just written.
    if (key == QLatin1String("MarcInfo"))
        FitInputGridRow(txtMarc);
    writeCount();
    m_blnDispatching = false;
}

void frmBookInfo::InitInfoGrid(const QString &key)
{
    initInfoColumns(InfoCaptions(key), 300, 1890, false);
    // The other tabs leave the copy list alone.
    if (key != QLatin1String("CallNoInfo"))
        return;
    // The copy list keeps the columns hidden with the chooser for as long as the window is open.
    const QStringList &captions = ItemListCaptions();
    vsItemInfo->clear();
    // Column 0 is narrow and has no caption, so captions[0] stands over column 1 and the grid
    // needs one column more than there are captions.
    vsItemInfo->setCols(int(captions.size()) + 1);
    vsItemInfo->setRows(1);
    vsItemInfo->setFixedRows(1);
    vsItemInfo->setFixedCols(0);
    vsItemInfo->setRowHeight(0, 300);
    vsItemInfo->setColWidth(0, 300);
    for (int c = 1; c <= captions.size(); ++c) {
        vsItemInfo->setColWidth(c, 1890);
        vsItemInfo->setText(0, c, captions[c - 1]);
    }
    // Set anew on each pass because it follows gintCurOn and not the user's column choice.
    vsItemInfo->setColHidden(5, basZE1Main::gintCurOn != 1);
    vsItemInfo->setSelectionMode(FlexGrid::SelFree);
    vsItemInfo->setBackColorBkg(controls::vbSysWindow);
    vsItemInfo->setSheetBorder(controls::vbSysWindow);
}

// The box keeps its tick while hidden, so the tick alone would go on filtering after a change to a
// kind that has no copy filter.
bool frmBookInfo::copyFilterOn() const { return !chkOnly->isHidden() && chkOnly->isChecked(); }

QString frmBookInfo::copyFilterText() const
{
    // Trimmed and in capitals, the same form txtQuickSearch_KeyPress gives a bar code before
    // searching it.
    return txtQuickSearch->rows() > 1 && txtQuickSearch->cols() > 1 ? txtQuickSearch->text(1, 1).trimmed().toUpper()
                                                                     : QString();
}

// ---- the grids' own events --------------------------------------------------------------------

void frmBookInfo::vsItemInfo_Click() { InfoGrid::ToggleMark(vsItemInfo); }

void frmBookInfo::vsInfo_KeyUp(int keyCode)
{
    // 45 is the code for Insert, the same value eventFilter passes on for the tab bar.
    if (keyCode == 45 && selectedKey() == QLatin1String("LendHistory"))
        BakSwitch();
}

void frmBookInfo::tbsBookInfo_KeyUp(int keyCode)
{
    if (keyCode == 45 && selectedKey() == QLatin1String("LendHistory"))
        BakSwitch();
}

void frmBookInfo::BakSwitch()
{
    if (m_blnBusy) {
        platform::beep();
        return;
    }
    // The backup is loaded once for a loaded history: a second press finds both numbers equal and
    // does nothing until tbsBookInfo_Click clears the remembered one. With no record both are
    // empty, and nothing runs either.
    if (m_strMarcNo == m_strBakMarcNo)
        return;
    m_strBakMarcNo = m_strMarcNo;
    RunLoader(this, QStringLiteral("LendHistoryBak"), Seams().Loaders, ItemTabLoader, false);
}

void frmBookInfo::cmdRefresh_Click()
{
    if (m_blnBusy) {
        platform::beep();
        return;
    }
    // Written as year, month and day with leading zeros, dates compare as text in their calendar
    // order, so the loop needs no conversion.
    const QString from = dtpFrom->date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString to = dtpTo->date().toString(QStringLiteral("yyyy-MM-dd"));
    // The first entry of cboLend filters by the lending date in column 9, the second by the return
    // date in column 10.
    const int col = cboLend->currentIndex() == 0 ? 9 : 10;
    m_blnBusy = true;
    QPointer<frmBookInfo> self(this);
    platform::BusyCursor wait;
    int shown = 0;
    for (int r = 1; r < vsInfo->rows(); ++r) {
        QCoreApplication::processEvents();
        if (!self || unloadIfClosing(m_blnClosing))
            return;
        // The events just handled may have shortened the grid, so the count is checked again
        // before the row is read.
        if (r >= vsInfo->rows())
            break;
        // Ten characters drop the time of day. Otherwise "2024-05-31 16:20" would sort after
        // "2024-05-31" and the last day of the range would be lost.
        const QString date = col < vsInfo->cols() ? vsInfo->text(r, col).left(10) : QString();
        // Both end days belong to the range. A row without a date is hidden, so a loan not yet
        // returned drops out when filtering by return date.
        const bool hide = date.isEmpty() || date < from || date > to;
        vsInfo->setRowHidden(r, hide);
        if (!hide)
            ++shown;
    }
    vsInfo->setText(0, 0, QString::number(shown));
    m_blnBusy = false;
}

// ---- toolbar, quick search --------------------------------------------------------------------

void frmBookInfo::tbStandard_ButtonClick(const QString &key)
{
    if (key == QLatin1String("Search")) {
        // With text in the cell the button acts as Enter does; with an empty cell it opens the
        // dialog.
        if (txtQuickSearch->rows() > 1 && !txtQuickSearch->text(1, 1).trimmed().isEmpty())
            txtQuickSearch_KeyPress(13);
        else
            cmdBookSeek_Click();
    } else if (key == QLatin1String("Print")) {
        PrintInfo();
    }
}

QString frmBookInfo::currentKindCode() const
{
    // The list is filled from gudtIndexField in order, so a position in one is an index into the
    // other. No selection is -1 and gives an empty code.
    const int i = cboQuickSearch->currentIndex();
    if (i < 0 || i >= basBMFunc::gudtIndexField.size())
        return {};
    return basBMFunc::gudtIndexField[i].Code;
}

void frmBookInfo::cboQuickSearch_Click()
{
    // Forgetting the text makes cmdBookSeek_Click start a new dialog instead of returning to the
    // one opened for the earlier kind.
    m_strQuickText.clear();
    txtQuickSearch_Click();
    // Hidden first, so that kinds other than 92 and 93 end up without the box.
    chkOnly->hide();
    const QString code = currentKindCode();
    if (code == QLatin1String("92")) {
        chkOnly->setText(QStringLiteral("仅显示本财产相关流通信息"));
        chkOnly->show();
    } else if (code == QLatin1String("93")) {
        chkOnly->setText(QStringLiteral("仅显示本条码相关流通信息"));
        chkOnly->show();
    }
}

void frmBookInfo::txtQuickSearch_Click()
{
    EditInputGrid(txtQuickSearch);
}

void frmBookInfo::setQuickText(const QString &text)
{
    SetInputGridText(txtQuickSearch, text);
}

void frmBookInfo::txtQuickSearch_KeyPress(int keyAscii)
{
    if (keyAscii != 13)
        return;
    if (m_blnBusy) {
        platform::beep();
        return;
    }
    if (txtQuickSearch->rows() < 2 || txtQuickSearch->cols() < 2)
        return;
    // A bar code is put into its stored form first and written back to the cell, so the search and
    // copyFilterText both work with the converted code. A rule that fails reports its error and
    // ends the search before the list is touched.
    if (currentKindCode() == QLatin1String("93")) {
        txtQuickSearch->select(1, 1);
        QString text = txtQuickSearch->text(1, 1).trimmed().toUpper();
        if (text.isEmpty())
            return;
        try {
            text = ApplyBarcodeRules(text);
        } catch (const RaisedError &e) {
            ReportRuntimeError(e.error());
            ShowMsg(QStringLiteral("IBM001"));
            return;
        }
        setQuickText(text);
    }
    QPointer<frmBookInfo> self(this);
    if (SearchMarcNo() > 0) {
        // The old list goes only once records are found; after a search without result it stays as
        // it was.
        vsBookInfo->setRows(1);
        frmBookInfoSet();
        // The fill runs events and may have ended with the window closed. The text is kept so that
        // cmdBookSeek_Click can tell whether its dialog still matches it.
        if (self)
            m_strQuickText = txtQuickSearch->text(1, 1).trimmed().toUpper();
    } else {
        // Must be set before the box opens, because closing the box activates this window and the
        // activation handler reads the flag.
        m_backFromBox = true;
        ShowMsg(QStringLiteral("IBM001"));
    }
    // the next scan replaces the code searched, whatever was clicked to search it
    if (self && !m_blnClosing) {
        const QWidget *focus = QApplication::focusWidget();
        // The cell's editor is a child of the grid, so focus inside it counts as being in the
        // cell.
        if (!focus || (focus != txtQuickSearch && !txtQuickSearch->isAncestorOf(focus)))
            txtQuickSearch->setFocus();
        txtQuickSearch_Click();
    }
}

int frmBookInfo::SearchMarcNo()
{
    // A missing kind, cell or term gives 0, which the caller reports in the same way as a search
    // that found nothing.
    const QString code = currentKindCode();
    if (code.isEmpty() || txtQuickSearch->rows() < 2 || txtQuickSearch->cols() < 2)
        return 0;
    const QString term = PrepareSearchTerm(code, txtQuickSearch->text(1, 1));
    if (term.isEmpty())
        return 0;
    gstrSql = QuickSearchSql(code, term);
    return ListMarcRecords(gstrSql);
}

// ---- the MARC-number dialog -------------------------------------------------------------------

void frmBookInfo::cmdBookSeek_Click()
{
    if (m_blnBusy) {
        platform::beep();
        return;
    }
    if (txtQuickSearch->rows() > 1 && txtQuickSearch->cols() > 1) {
        // Text still being typed is in the editor and not yet in the cell; without this the lines
        // below would read the earlier text.
        if (txtQuickSearch->isEditing())
            txtQuickSearch->setText(1, 1, txtQuickSearch->editText());
    }
    const QString text = txtQuickSearch->rows() > 1 && txtQuickSearch->cols() > 1
        ? txtQuickSearch->text(1, 1).trimmed().toUpper()
        : QString();
    // A dialog already loaded is kept, with its own search, while the text is the same and not
    // empty. Trimming and capitals make "abc " and "ABC" the same. Otherwise it is unloaded before
    // instance() is called again below.
    if (frmMarcNoSeek::gintMarcNoSeekLoaded == 1 && (text != m_strQuickText || text.isEmpty())) {
        frmMarcNoSeek *old = frmMarcNoSeek::instance();
        UnloadForm(old);
    }
    m_strQuickText = text;
    QPointer<frmBookInfo> self(this);
    QPointer<frmMarcNoSeek> dialog = frmMarcNoSeek::instance();
    dialog->Open(this);
    // Either window may be gone when Open returns, so both pointers are tested before anything is
    // read through them.
    if (!self || !dialog)
        return;
    // An empty list is not taken, even after an earlier search of the same dialog found records.
    if (!yesSel || dialog->varBookLst.recordCount() < 1)
        return;
    basBMFunc::gvarMarcNoList = dialog->varBookLst;
    // Saved before the fill, which overwrites m_strMarcNo row by row. Without OK it stays empty
    // and the first record is opened.
    m_strOkMarcNo = dialog->closedByOk() ? m_strMarcNo : QString();
    vsBookInfo->setRows(1);
    frmBookInfoSet();
    // The click at the end of the fill moved to the second tab; a search by dialog finishes on the
    // first.
    if (self)
        selectTab(1);
}

// ---- printing ---------------------------------------------------------------------------------

void frmBookInfo::PrintInfo()
{
    // Prints the grid in view: on the holdings tab the chooser decides between the two lists. The
    // MARC tab shows text instead of a list and is not printed.
    const QString key = selectedKey();
    if (key == QLatin1String("MarcInfo"))
        return;
    FlexGrid *grid = vsInfo;
    if (key == QLatin1String("CallNoInfo") && !optInfo[0]->isChecked())
        grid = vsItemInfo;
    printGrid(grid, QStringLiteral("书刊信息"));
}

// ---- window -----------------------------------------------------------------------------------

void frmBookInfo::saveQuickList()
{
    // No selection is -1 and is saved as 0, so pInitialize reads back a usable position.
    platform::SaveSetting(kSettingsApp, QStringLiteral("Settings"), QStringLiteral("QuickList"),
                          QString::number(std::max(0, cboQuickSearch->currentIndex())));
}

void frmBookInfo::closeEvent(QCloseEvent *e)
{
    // Set before the busy test, since a running loop learns of the request through this flag
    // alone.
    m_blnClosing = true;
    // A fill in progress sees the flag at its next row and unloads the window itself.
    if (m_blnBusy) {
        // Refusing the event keeps the window alive for the loop that is still on the stack and
        // using its members.
        e->ignore();
        return;
    }
    saveQuickList();
    e->accept();
}

bool frmBookInfo::eventFilter(QObject *o, QEvent *e)
{
    // The editor is placed by hand and not by a layout, so it has to be resized along with the
    // grid.
    if (o == txtMarc && e->type() == QEvent::Resize && !txtMarcEdit->isHidden())
        txtMarcEdit->setGeometry(txtMarc->rect());
    if (o == txtMarcEdit) {
        // its own menu or another program taken up to paste what was copied leaves it open
        const auto away = [e] {
            const Qt::FocusReason why = static_cast<QFocusEvent *>(e)->reason();
            return why != Qt::PopupFocusReason && why != Qt::ActiveWindowFocusReason;
        };
        // away() reads the event as a focus event, which holds only once the type has been tested.
        // The zero timer lets the focus settle first; if it has come back to the editor by then,
        // the editor stays open.
        if (e->type() == QEvent::FocusOut && away())
            QTimer::singleShot(0, this, [this] {
                if (!txtMarcEdit->hasFocus())
                    closeMarcEditor();
            });
        else if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape) {
            closeMarcEditor();
            // Escape is used up here and goes no further than closing the editor.
            return true;
        }
    }
    if (o == tbsBookInfo) {
        // The tab bar's key is handed on as 45 for Insert and 0 for the rest, the codes
        // tbsBookInfo_KeyUp works with. The event itself still reaches the tab bar through the
        // call at the end.
        if (e->type() == QEvent::KeyRelease)
            tbsBookInfo_KeyUp(static_cast<QKeyEvent *>(e)->key() == Qt::Key_Insert ? 45 : 0);
        else if (e->type() == QEvent::MouseMove)
            tbsBookInfo->setToolTip(selectedKey() == QLatin1String("LendHistory")
                                        ? QStringLiteral("按 Insert 键可显示借阅历史备份表中的借阅历史记录")
                                        : QString());
    }
    return QWidget::eventFilter(o, e);
}
}
