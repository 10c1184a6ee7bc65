/*
 * Collects copies due back on the compact shelves and hands them to the put-back queue. Rows come
 * in two ways: a query over the returns of a period, which replaces all three lists, and barcodes,
 * typed or from a file, which add to them. Both queries give the same columns in the same order,
 * and addCopy picks the list by the lend flag. The sheets are the only store: submitting and
 * printing work on their cells. Handlers that start a job first pass claim(); loops that let
 * events in test the window and m_stop after each DoEvents, as it may have been closed meanwhile.
 */
#include "maintenance/frmDenseBack.h"

#include "controls/inputhelpers.h"
#include "controls/spreadsheet.h"
#include "desk/frmCircMain.h"
#include "desk/shelfnoini.h"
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
#include "dialogs/windowkit.h"
#include "runtime/marc/marcdisplay.h"
#include "runtime/textutil.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

using controls::SpreadSheet;
using namespace basLibCommon;

namespace {
const QString kApp = QStringLiteral("zovi");
const QString kAllLocations = QStringLiteral("所有馆藏地");
// The low byte is red, so 0x0000FF is pure red.
constexpr controls::VbColor kRed = 0x0000FF;
// Barcodes per statement in addBarcodes: a file of 1200 takes three queries, for 500, 500 and 200
// codes.
constexpr int kFileChunk = 500;
// Matched to the fields of RequestColumns by position; the shared request code finds its cells in
// this window's sheets through it.
const maintenance::RequestColumns kColumns{frmDenseBack::ColShelfNo, frmDenseBack::ColBarcode,
                                           frmDenseBack::ColCallNo,  frmDenseBack::ColTitle,
                                           frmDenseBack::ColAuthor,  frmDenseBack::ColRequest,
                                           frmDenseBack::ColState};
// Indexed by tab, both for the tab titles and for the heading of a printed list.
const QString kTabs[3] = {QStringLiteral("回库单"), QStringLiteral("预约到书单"), QStringLiteral("委托到书单")};

// All three lists get the same columns, so addCopy, shownList and the print can treat them alike.
// A list without requests only hides that column; the numbers of the others do not shift.
SpreadSheet *makeList(QWidget *parent, const char *name, bool withRequest)
{
    auto *sheet = new SpreadSheet(parent);
    sheet->setObjectName(QString::fromLatin1(name));
    sheet->setMaxCols(frmDenseBack::ColCount);
    sheet->setMaxRows(0);
    const char *const titles[] = {"排架号", "财产号", "条码号", "索书号", "题名", "责任者", "馆藏地", "申请回库", ""};
    // Row 0 holds the headings and columns count from 1, hence titles[c - 1]. The array needs one
    // entry for each column up to ColCount; the hidden state column has the empty one.
    for (int c = 1; c <= frmDenseBack::ColCount; ++c)
        sheet->setText(c, 0, QString::fromUtf8(titles[c - 1]));
    sheet->setColHidden(frmDenseBack::ColState, true);
    sheet->setColHidden(frmDenseBack::ColRequest, !withRequest);
    sheet->setUserEditing(false);
    return sheet;
}

// The brief records of the copies listed: their record numbers (field 4), in one statement. The rows
// keep their own copy: a return or a reader load while the lists fill replaces the cache.
basBMFunc::MarcBriefCopy loadBriefs(const QueryResult &rows)
{
    QStringList numbers;
    // Rows of a query result are addressed from 2 and its columns from 0, so record 0 is row 2.
    // The same shift appears wherever results are read here.
    for (int r = 0; r < rows.recordCount(); ++r)
        numbers << rows.text(r + 2, 4);
    const QString list = basBMFunc::RecordNumberList(numbers);
    if (!list.isEmpty())
        basBMFunc::GetBriefMarcInfo(list, 0);
    return basBMFunc::MarcBriefCopy();
}
}

frmDenseBack::frmDenseBack(QWidget *parent) : QueryWindow(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmDenseBack"));
    setWindowTitle(QStringLiteral("密集库回库管理"));
    // The period editors placed in the grid below come from QueryWindow, so this call has to stand
    // before the layout.
    makePeriod(this);
    cboLoca = new QComboBox(this);
    cboLoca->setObjectName(QStringLiteral("cboLoca"));
    cmdSeek = dialogs::plainButton(QStringLiteral("检索"), this, QStringLiteral("cmdSeek"));
    txtBook = new QLineEdit(this);
    txtBook->setObjectName(QStringLiteral("txtBook"));
    // Return in this box reaches txtBook_Enter through eventFilter.
    txtBook->installEventFilter(this);
    basLibCommon::DeclareBox(txtBook, basLibCommon::BoxTakes::Code);
    cmdFile = dialogs::plainButton(QStringLiteral("文件选择"), this, QStringLiteral("cmdFile"));

    stbDense = new QTabWidget(this);
    stbDense->setObjectName(QStringLiteral("stbDense"));
    vsDense = makeList(stbDense, "vsDense", true);
    vsError1 = makeList(stbDense, "vsError1", false);
    vsError2 = makeList(stbDense, "vsError2", false);
    stbDense->addTab(vsDense, kTabs[0]);
    stbDense->addTab(vsError1, kTabs[1]);
    stbDense->addTab(vsError2, kTabs[2]);

    lblNum = new QLabel(this);
    lblNum->setObjectName(QStringLiteral("lblNum"));
    cmdBack = dialogs::plainButton(QStringLiteral("提交回库队列"), this, QStringLiteral("cmdBack"));
    cmdShow = dialogs::plainButton(QStringLiteral("查看回库队列"), this, QStringLiteral("cmdShow"));
    cmdClear = dialogs::plainButton(QStringLiteral("清空列表"), this, QStringLiteral("cmdClear"));
    cmdPrt = dialogs::plainButton(QStringLiteral("打印"), this, QStringLiteral("cmdPrt"));
    cmdExit = dialogs::plainButton(QStringLiteral("退出"), this, QStringLiteral("cmdExit"));
    // Both stay hidden until Form_Load has set the period and the locations.
    cmdBack->setVisible(false);
    cmdShow->setVisible(false);

    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("还书时间："), this), 0, 0);
    top->addWidget(dtpFrom, 0, 1);
    top->addWidget(dtpFromTime, 0, 2);
    top->addWidget(new QLabel(QStringLiteral("至"), this), 0, 3);
    top->addWidget(dtpTo, 0, 4);
    top->addWidget(dtpToTime, 0, 5);
    top->addWidget(new QLabel(QStringLiteral("馆藏地："), this), 0, 6);
    top->addWidget(cboLoca, 0, 7);
    top->addWidget(cmdSeek, 0, 8);
    top->addWidget(new QLabel(QStringLiteral("条码号："), this), 1, 0);
    top->addWidget(txtBook, 1, 1, 1, 2);
    top->addWidget(cmdFile, 1, 3);
    top->addWidget(lblNum, 1, 7);
    // Column 9 is empty and takes the spare width, so the fields keep their own size.
    top->setColumnStretch(9, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(cmdBack);
    bottom->addWidget(cmdShow);
    bottom->addStretch();
    bottom->addWidget(cmdClear);
    bottom->addWidget(cmdPrt);
    bottom->addWidget(cmdExit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(stbDense, 1);
    layout->addLayout(bottom);
    // Gives 814 by 560 pixels.
    resize(12210 / 15, 8400 / 15);

    connect(cmdSeek, &QPushButton::clicked, this, &frmDenseBack::cmdSeek_Click);
    connect(cmdFile, &QPushButton::clicked, this, &frmDenseBack::cmdFile_Click);
    // Connected only after the tabs exist: the first addTab emits currentChanged, and the handler
    // uses lblNum and cmdBack, which are made later than the tabs.
    connect(stbDense, &QTabWidget::currentChanged, this, [this](int) { stbDense_Click(); });
    connect(cmdBack, &QPushButton::clicked, this, &frmDenseBack::cmdBack_Click);
    connect(vsDense, &SpreadSheet::buttonClicked, this, [this](int col, int row, int) { vsDense_ButtonClicked(col, row); });
    connect(cmdClear, &QPushButton::clicked, this, &frmDenseBack::cmdClear_Click);
    connect(cmdPrt, &QPushButton::clicked, this, &frmDenseBack::cmdPrt_Click);
    connect(cmdShow, &QPushButton::clicked, this, &frmDenseBack::cmdShow_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmDenseBack::cmdExit_Click);
    // a code scanned while a run of the window lets events in would stay in the box and spoil the next
    dialogs::refuseInputWhileBusy({txtBook}, m_busy);
    // the next scan replaces the last code in the box, whatever was clicked before
    dialogs::onEachActivation(this, [this] {
        txtBook->selectAll();
        txtBook->setFocus(Qt::ActiveWindowFocusReason);
    });

    // Has to come last, since it fills and shows widgets made above.
    Form_Load();
}

void frmDenseBack::Form_Load()
{
    if (frmCircMain::exists())
        setWindowIcon(frmCircMain::instance()->windowIcon());
    // The combo box takes the locations in the order of gvarOperLoca, without sorting or skipping,
    // because locationCode turns the chosen index back into a row of that result.
    const QueryResult &loca = basCodeFunc::gvarOperLoca;
    for (int r = 0; r < loca.recordCount(); ++r)
        cboLoca->addItem(basCodeFunc::GetLocationName(loca.text(r + 2, 0)));
    cboLoca->addItem(kAllLocations);
    // The entry for all locations is the last one and is chosen at the start.
    cboLoca->setCurrentIndex(cboLoca->count() - 1);
    // one read of the server clock for both ends
    const QString now = GetSysInfo(9).toString();
    // The clock text is cut from both ends: the first ten characters are the day, the last eight
    // the time, so an ending of 14:05:09 becomes that time whatever stands between. A part that
    // cannot be read falls back to this computer's clock.
    QDate today = basLibCommon::DayOfText(now.left(10));
    QTime time = QTime::fromString(now.right(8), QStringLiteral("HH:mm:ss"));
    if (!today.isValid())
        today = QDate::currentDate();
    if (!time.isValid())
        time = QTime::currentTime();
    dtpFrom->setDate(today);
    dtpTo->setDate(today);
    // The period starts as today from midnight up to the moment of opening.
    dtpFromTime->setTime(QTime(0, 0, 0));
    dtpToTime->setTime(time);
    for (SpreadSheet *s : {vsDense, vsError1, vsError2})
        SetCtlFont(s);
    m_searching = false;
    cmdBack->setVisible(true);
    cmdShow->setVisible(true);
    showCount();
    // a site without compact shelving has no such file: only a file that is there and cannot be read is told
    if (QFileInfo::exists(basLTMore::ShelfNoIniFile()) && basLTMore::ReadShelfNoIni() < 0)
        ShowMsg(QStringLiteral("E密集书库配置文件不存在!"));
}

void frmDenseBack::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    txtBook->setFocus();
}

void frmDenseBack::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // the columns share the tab's width, in the sheets' character units
    const int width = stbDense->width();
    // Stops before ColState, which is hidden in all three lists.
    for (int c = ColShelfNo; c < ColState; ++c) {
        // Whole-number division with a floor of 4: a tab 690 pixels wide gives 10 units here and
        // 11 in the other two lists, which show one column less; at 200 pixels the results 2 and 3
        // are raised to 4.
        vsDense->setColWidth(c, std::max(4, width / 69));
        vsError1->setColWidth(c, std::max(4, width / 61));
        vsError2->setColWidth(c, std::max(4, width / 61));
    }
}

// The cases follow the order of addTab in the constructor. Index 0, and -1 for no tab, give the
// put-back list.
SpreadSheet *frmDenseBack::shownList() const
{
    switch (stbDense->currentIndex()) {
    case 1:
        return vsError1;
    case 2:
        return vsError2;
    default:
        return vsDense;
    }
}

// The lists hold no spare rows, so maxRows is the number of copies listed.
void frmDenseBack::showCount() { lblNum->setText(QStringLiteral("记录数：") + QString::number(shownList()->maxRows())); }

QString frmDenseBack::locationCode() const
{
    const int i = cboLoca->currentIndex();
    // With three locations the indexes 0 to 2 are rows of the result and index 3 is the entry for
    // all, which gives the empty code, as does -1.
    if (i < 0 || i >= basCodeFunc::gvarOperLoca.recordCount())
        return {};
    return basCodeFunc::gvarOperLoca.text(i + 2, 0);
}

// The row is a row number of the result, counted from 2, not a record index. Both callers ignore
// the answer; txtBook_Enter compares row counts instead.
bool frmDenseBack::addCopy(const QueryResult &rows, int row, bool emptyStateIsShelf,
                           const basBMFunc::MarcBriefCopy &briefs)
{
    const QString flag = rows.text(row, 6);
    SpreadSheet *list = nullptr;
    // An empty flag counts as a copy for the shelf only when the caller asks for it: addBarcodes
    // does, the search does not.
    if (flag == QLatin1String("0") || (emptyStateIsShelf && flag.isEmpty()))
        list = vsDense;
    else if (flag == QLatin1String("2"))
        list = vsError1;
    else if (flag == QLatin1String("3"))
        list = vsError2;
    // A copy with another flag is left out before any list has grown.
    if (!list)
        return false;
    // Row 0 is the heading, so the first copy lands in row 1 and the number in column 0 is its
    // place in the list.
    const int r = list->maxRows() + 1;
    list->setMaxRows(r);
    list->setRowHeight(r, 16);
    list->setText(0, r, QString::number(r));
    const QString shelfNo = rows.text(row, 2);
    const basBMFunc::MarcBrief &b = briefs.value(rows.text(row, 4));
    // Sheet order differs from query order: result column 2, the shelf number, goes first, then 0,
    // 1 and 3. Column 4 only finds the title and author, and column 5 is a location code shown as
    // its name. A new query column belongs at the end, or these indexes move.
    const QString cells[] = {shelfNo, rows.text(row, 0), rows.text(row, 1), rows.text(row, 3), b.Title, b.Author,
                             basCodeFunc::GetLocationName(rows.text(row, 5))};
    for (int c = ColShelfNo; c <= ColLocation; ++c)
        list->setText(c, r, cells[c - 1]);
    list->setForeColor(ColShelfNo, r, kRed);
    // The last argument is true only for a copy with a shelf number; one made of blanks counts as
    // none.
    maintenance::SetRequestCell(list, ColRequest, r, !shelfNo.trimmed().isEmpty());
    list->setText(ColState, r, QStringLiteral("0"));
    return true;
}

// ---- the search over the returns ----------------------------------------------------------------

void frmDenseBack::cmdSeek_Click()
{
    // Leaves before anything is changed when claim() refuses.
    if (!claim())
        return;
    platform::BusyCursor busy;
    const QString from = fromText(), to = toText();
    // Both ends belong to the period. The bounds are passed as quoted text in the form fromText
    // and toText give.
    QString where = QStringLiteral(" and a.ret_date >= ") + SqlStr(from) + QStringLiteral(" and a.ret_date <= ") + SqlStr(to);
    const QString location = locationCode();
    // For all locations the code is empty and the condition is dropped altogether.
    const QString byLocation = location.isEmpty() ? QString() : QStringLiteral(" and location_f = ") + SqlStr(location);
    // Distinct, because a copy returned several times in the period has several rows in lend_hist
    // but should be listed once. The column order is the one addCopy reads.
    gstrSql = QStringLiteral(" select distinct a.prop_no_f, b.bar_code, b.shelf_no, b.call_no, b.marc_rec_no, b.dis_location, c.book_lend_flag  ")
        + QStringLiteral(" from lend_hist a, indi_acct b, item c") + QStringLiteral(" where a.prop_no_f = b.prop_no ")
        + QStringLiteral(" and a.prop_no_f = c.prop_no ") + where + QStringLiteral(" and c.book_stat_code >= '3C' ") + byLocation;
    QueryResult rows;
    // The query runs before the lists are emptied, so after a failed one the earlier rows are
    // still there.
    if (DbSelect(gstrSql, rows) < 0) {
        ShowDbError();
        return;
    }
    const basBMFunc::MarcBriefCopy briefs = loadBriefs(rows);
    dialogs::BusyGuard self(this, m_busy);
    // The clean-up is handed over before drawing is switched off, so the early return in the loop
    // needs none of its own.
    self.atEnd([this] {
        m_searching = false;
        for (SpreadSheet *s : {vsDense, vsError1, vsError2})
            s->setRedraw(true);
    });
    for (SpreadSheet *s : {vsDense, vsError1, vsError2}) {
        s->setMaxRows(0);
        s->setRedraw(false);
    }
    // While this is set, the exit button and the close box ask before they end the search.
    m_searching = true;
    for (int r = 0; r < rows.recordCount(); ++r) {
        DoEvents();
        // The window can be destroyed inside DoEvents. The guard is tested first because m_stop is
        // a member and may be read only while the window lives.
        if (!self || m_stop)
            return;
        addCopy(rows, r + 2, false, briefs);
    }
    stbDense->setCurrentIndex(0);
    // Needed although the tab handler counts too: if the first tab was already shown,
    // setCurrentIndex emits nothing.
    showCount();
}

// ---- barcodes -----------------------------------------------------------------------------------

bool frmDenseBack::addBarcodes(const QStringList &barcodes, QString *failedAt)
{
    // Turns null when the window is destroyed during DoEvents, which makes the test in the loop
    // possible.
    QPointer<frmDenseBack> self(this);
    // The last chunk is simply shorter. An empty list runs no query and counts as success.
    for (int start = 0; start < barcodes.size(); start += kFileChunk) {
        const QStringList chunk = barcodes.mid(start, kFileChunk);
        const QString in = maintenance::BarcodeInList(chunk);
        // The flag comes from a subquery and not a join, so a copy without a row in item is still
        // found, with an empty flag. The columns keep the order of the search.
        gstrSql = QStringLiteral(" select a.prop_no, a.bar_code, a.shelf_no, a.call_no, a.marc_rec_no, a.dis_location, ")
            + QStringLiteral("        (select b.book_lend_flag from item b where a.prop_no = b.prop_no )")
            + QStringLiteral(" from indi_acct a ") + QStringLiteral(" where a.bar_code in (") + in + u')';
        QueryResult rows;
        if (DbSelect(gstrSql, rows) < 0) {
            ShowDbError();
            // Names the first code of the chunk that failed. If the second query for 1200 codes
            // fails, that is code 501, and rows added for the first 500 stay in the lists.
            if (failedAt)
                *failedAt = chunk.first();
            return false;
        }
        const basBMFunc::MarcBriefCopy briefs = loadBriefs(rows);
        QHash<QString, int> byBarcode;
        // Walks backwards because insert replaces an earlier value: when rows share a barcode, the
        // first of them wins.
        for (int r = rows.recordCount() - 1; r >= 0; --r)
            byBarcode.insert(rows.text(r + 2, 1), r + 2);
        // Goes by the given codes and not by the rows, as the statement has no order of its own. A
        // code without a hit is passed over without a message.
        for (const QString &barcode : chunk) {
            // A chunk of one code, such as a scan, is over at once and lets no events in.
            if (chunk.size() > 1) {
                DoEvents();
                if (!self || m_stop)
                    return false;
            }
            const auto hit = byBarcode.constFind(barcode);
            if (hit != byBarcode.constEnd())
                addCopy(rows, *hit, true, briefs);
        }
    }
    return true;
}

void frmDenseBack::txtBook_Enter()
{
    if (!claim())
        return;
    const QString code = txtBook->text().trimmed().toUpper();
    // The box shows the code as it is looked up, without outer blanks and in capitals.
    txtBook->setText(code);
    if (code.isEmpty())
        return;
    m_busy = true;
    auto done = qScopeGuard([this] { m_busy = false; });
    // Counts all three lists, since the lend flag decides where the copy lands; an unchanged sum
    // means no row was added.
    const int before = vsDense->maxRows() + vsError1->maxRows() + vsError2->maxRows();
    if (!addBarcodes({code}))
        return;
    if (vsDense->maxRows() + vsError1->maxRows() + vsError2->maxRows() > before) {
        // The put-back list comes to the front wherever the copy went, so the label counts that
        // list.
        stbDense->setCurrentIndex(0);
        lblNum->setText(QStringLiteral("记录数：") + QString::number(vsDense->maxRows()));
    }
    txtBook->selectAll();
    txtBook->setFocus();
}

void frmDenseBack::cmdFile_Click()
{
    if (!claim())
        return;
    const QString path = platform::showOpenFileDialog(this, QString(), maintenance::BarcodeFileFilter(), QString());
    // An empty path means the dialog was cancelled.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    dialogs::BusyGuard self(this, m_busy);
    self.withCursor();
    const QStringList barcodes = maintenance::ReadBarcodeFile(path);
    for (SpreadSheet *s : {vsDense, vsError1, vsError2})
        s->setRedraw(false);
    QString failedAt;
    const bool ok = addBarcodes(barcodes, &failedAt);
    // The sheets are children of the window and go with it, so they may be touched only while it
    // exists.
    if (self)
        for (SpreadSheet *s : {vsDense, vsError1, vsError2})
            s->setRedraw(true);
    // Must come before the test of ok: addBarcodes also answers false when it was stopped, and
    // then failedAt is empty and there is nothing to report.
    if (!self || m_stop)
        return;
    if (!barcodes.isEmpty()) {
        stbDense->setCurrentIndex(0);
        showCount();
        // the box shows where the reading got to
        txtBook->setText(ok ? barcodes.last() : failedAt);
    }
    // Gives the normal pointer back before a message waits for an answer.
    self.releaseCursor();
    if (!ok) {
        ShowMsg(QStringLiteral("E条码文件未读完：自条码%1起均未加入列表!").arg(failedAt));
        return;
    }
    ShowMsg(QStringLiteral("ICM300"));
}

bool frmDenseBack::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtBook && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Takes the main Return key and the one on the number pad. Returning true ends the key
        // press here, so nothing else acts on it.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            txtBook_Enter();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- tabs, requests, print ----------------------------------------------------------------------

void frmDenseBack::stbDense_Click()
{
    showCount();
    // Only the put-back list can be submitted, so the button is off on the other two tabs.
    cmdBack->setEnabled(stbDense->currentIndex() == 0);
}

void frmDenseBack::cmdBack_Click()
{
    if (!claim())
        return;
    dialogs::BusyGuard self(this, m_busy);
    // Takes the address of m_stop, not its value, so that a close during the batch can be noticed
    // while it runs.
    maintenance::SheetRequests list(vsDense, kColumns, this, &m_stop);
    maintenance::SubmitBatch(maintenance::RequestKind::PutBack, list);
}

void frmDenseBack::vsDense_ButtonClicked(int col, int row)
{
    // The column is tested first, so a button elsewhere never gets as far as claim().
    if (col != ColRequest || !claim())
        return;
    dialogs::BusyGuard self(this, m_busy);
    maintenance::SheetRequests list(vsDense, kColumns, this, &m_stop);
    // Sheet rows count from 1 and the requests from 0: a click in row 1 submits request 0.
    maintenance::SubmitSingle(maintenance::RequestKind::PutBack, list, row - 1);
}

void frmDenseBack::cmdClear_Click()
{
    if (!claim())
        return;
    // Empties only the list in front; the other two keep their rows.
    shownList()->setMaxRows(0);
    lblNum->setText(QStringLiteral("记录数：0"));
}

void frmDenseBack::cmdPrt_Click()
{
    if (!claim())
        return;
    dialogs::BusyGuard self(this, m_busy);
    // The bounds keep the heading inside kTabs: index -1 prints under the first title, matching
    // the list shownList falls back to.
    maintenance::PrintSheet(shownList(), ColRequest, ColState, this, &m_stop,
                            kTabs[qBound(0, stbDense->currentIndex(), 2)],
                            {QStringLiteral("起始时间：") + fromText(), QStringLiteral("截止时间：") + toText()});
}

void frmDenseBack::cmdShow_Click()
{
    if (!claim())
        return;
    // Type 1 preselects the put-back entry in the queue window.
    frmDenseLst::ShowDenseLst(1, this);
}

// ---- closing ------------------------------------------------------------------------------------

void frmDenseBack::cmdExit_Click()
{
    if (m_searching && ShowMsg(QStringLiteral("Q是否中止检索关闭该窗体？")) != 1)
        return;
    // Set before the unload, so a loop still running below this call leaves at its next test.
    m_stop = true;
    frmDenseBack *self = this;
    UnloadForm(self);
}

void frmDenseBack::closeEvent(QCloseEvent *event)
{
    // An unload already under way is not questioned again; cmdExit_Click has asked by then.
    if (!IsUnloading(this) && m_searching && ShowMsg(QStringLiteral("Q是否中止检索关闭该窗体？")) != 1) {
        event->ignore();
        return;
    }
    // The location is stored once for the window, even if more than one close event arrives. With
    // nothing chosen, -1 is stored as 0.
    if (!m_saved) {
        m_saved = true;
        platform::SaveSetting(kApp, QStringLiteral("Settings"), QStringLiteral("DenseLoca"),
                              QString::number(std::max(0, cboLoca->currentIndex())));
    }
    QueryWindow::closeEvent(event);
}
