/*
 * Shows the loan log or the return log for a period, narrowed by location, worker and reader type,
 * and prints or exports it. The boxes and choice panels are gathered into an LTLogQuery, whose SQL
 * is run by cmdSeek_Click; fillList then writes the rows into the grid of that log. Loans and
 * returns have separate grids and counters, and the type box decides which pair is seen. In the
 * loan grid the row colour marks what has been returned, and the show/hide button works from that
 * colour without a new query. Filling lets events in, so m_busy and m_stop guard it.
 */
#include "logs/frmLTLog.h"

#include "controls/inputhelpers.h"
#include "controls/legacycontrol.h"
#include "controls/spreadsheet.h"
#include "desk/deskalerts.h"
#include "desk/frmCircMain.h"
#include "exports/basExport.h"
#include "logs/basStat.h"
#include "logs/ltlogquery.h"
#include "platform/busycursor.h"
#include "platform/sound.h"
#include "printing/printwindows.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"
#include "dialogs/dialogutil.h"
#include "dialogs/inputguard.h"
#include "dialogs/windowkit.h"
#include "runtime/marc/marcdisplay.h"
#include "runtime/printtable.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <optional>

using controls::SpreadSheet;
using namespace basLibCommon;

namespace {
const QString kShowOpen = QStringLiteral("仅显示未还");
const QString kShowAll = QStringLiteral("显示全部");

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    return dialogs::plainButton(caption, parent, QString::fromLatin1(name));
}

// Row 0 holds the titles and columns count from 1, so titles must have at least cols entries. The
// grid starts with no data rows.
SpreadSheet *logGrid(QWidget *parent, const char *name, const char *const *titles, int cols)
{
    auto *g = new SpreadSheet(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setMaxCols(cols);
    g->setMaxRows(0);
    for (int c = 1; c <= cols; ++c)
        g->setText(c, 0, QString::fromUtf8(titles[c - 1]));
    g->setOperationMode(SpreadSheet::ModeSingleSelect);
    g->setUserEditing(false);
    return g;
}

// Item i of the list must stand for row i + 2 of source, the first item for row 2. Sorting or
// filtering the list widget would pair names with the wrong codes.
QStringList selectedCodes(const QListWidget *list, const QueryResult &source, int codeField)
{
    QStringList codes;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            codes << source.text(i + 2, codeField);
    return codes;
}
}

// Builds the window, then lets Form_Load fill the boxes and lists. The widgets must exist before
// Form_Load runs, as it sets dates, captions and visibility on them.
frmLTLog::frmLTLog(QWidget *parent) : QueryWindow(parent)
{
    setObjectName(QStringLiteral("frmLTLog"));
    setWindowTitle(QStringLiteral("流通日志查询"));

    auto *Frame1 = new QGroupBox(QStringLiteral("检索条件"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    makePeriod(Frame1);
    // The end time is the last second of the day, so a period ending today takes in today's later
    // loans as well.
    dtpToTime->setTime(QTime(23, 59, 59));
    cboType = new QComboBox(Frame1);
    cboType->setObjectName(QStringLiteral("cboType"));
    cobLoca = new QComboBox(Frame1);
    cobLoca->setObjectName(QStringLiteral("cobLoca"));
    chkLTLoca = new QCheckBox(QStringLiteral("限定流通时馆藏地"), Frame1);
    chkLTLoca->setObjectName(QStringLiteral("chkLTLoca"));
    chkLend = new QCheckBox(QStringLiteral("仅选择未还书刊"), Frame1);
    chkLend->setObjectName(QStringLiteral("chkLend"));
    chkRedrType = new QCheckBox(QStringLiteral("读者类型选择"), Frame1);
    chkRedrType->setObjectName(QStringLiteral("chkRedrType"));
    chkWkrno = new QCheckBox(QStringLiteral("工作人员选择"), Frame1);
    chkWkrno->setObjectName(QStringLiteral("chkWkrno"));
    cmdSeek = button(Frame1, "cmdSeek", QStringLiteral("查询"));

    // choicePanel hands the buttons back in the order of the names: all, none, OK, cancel. The
    // assignments below rely on that order.
    QPushButton *rb[4], *wb[4];
    const char *const rNames[4] = {"cmdAllR", "cmdNoneR", "cmdOKR", "cmdCancelR"};
    const char *const wNames[4] = {"cmdAllW", "cmdNoneW", "cmdOkW", "cmdCancelW"};
    picRedrType = dialogs::choicePanel(this, "picRedrType", lstRedrType, rb, rNames);
    lstRedrType->setObjectName(QStringLiteral("lstRedrType"));
    picWorker = dialogs::choicePanel(this, "picWorker", lstWorker, wb, wNames);
    lstWorker->setObjectName(QStringLiteral("lstWorker"));
    cmdAllR = rb[0], cmdNoneR = rb[1], cmdOKR = rb[2], cmdCancelR = rb[3];
    cmdAllW = wb[0], cmdNoneW = wb[1], cmdOkW = wb[2], cmdCancelW = wb[3];

    auto *grid = new QGridLayout(Frame1);
    placePeriodRows(grid, 0, new QLabel(QStringLiteral("起始时间："), Frame1), new QLabel(QStringLiteral("截止时间："), Frame1));
    grid->addWidget(new QLabel(QStringLiteral("业务类型："), Frame1), 0, 3);
    grid->addWidget(cboType, 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("馆藏地："), Frame1), 1, 3);
    grid->addWidget(cobLoca, 1, 4);
    grid->addWidget(chkLTLoca, 0, 5);
    grid->addWidget(chkLend, 1, 5);
    grid->addWidget(chkRedrType, 0, 6);
    grid->addWidget(chkWkrno, 1, 6);
    grid->addWidget(cmdSeek, 0, 7, 2, 1);
    // Tab row by row as the boxes stand, not down each column as they were made; the search button
    // stands across both rows and ends the first
    const QList<QWidget *> rows{dtpFrom, dtpFromTime, cboType, chkLTLoca, chkRedrType, cmdSeek,
                                dtpTo,   dtpToTime,   cobLoca, chkLend,   chkWkrno};
    dialogs::tabChain(rows);

    // The titles must stand in the order in which fillList writes its cells: seven leading fields,
    // four title fields, the price, then the rest. A column added here needs its put() at the same
    // place there.
    const char *const lendTitles[LendCols] = {"证件号", "姓名", "单位", "借书日期", "（应）还书日期", "财产号", "书刊条码号",
                                              "题名", "责任者", "ISBN", "出版社", "价格", "索书号", "当前馆藏地",
                                              "流通时馆藏地", "借书经手人", "借书地", "借阅规则", "读者条码号", "借阅方式", "MARC号"};
    const char *const retTitles[RetCols] = {"证件号", "姓名", "单位", "借书日期", "还书日期", "超期天数", "财产号", "书刊条码号",
                                            "题名", "责任者", "ISBN", "出版社", "索书号", "当前馆藏地", "流通时馆藏地",
                                            "借书经手人", "借书地", "还书经手人", "还书地", "借阅规则", "读者条码号", "借阅方式", "MARC号"};
    spdLend = logGrid(this, "spdLend", lendTitles, LendCols);
    spdRet = logGrid(this, "spdRet", retTitles, RetCols);
    for (SpreadSheet *g : {spdLend, spdRet}) {
        g->setColWidth(4, 17);  // the date-time columns whole
        g->setColWidth(5, 17);
    }
    // Index 0 counts loans and index 1 returns, the same numbers as the entries of cboType.
    for (int i = 0; i < 2; ++i) {
        lblNum[i] = new QLabel(this);
        lblNum[i]->setObjectName(QStringLiteral("lblNum"));
        controls::setControlIndex(lblNum[i], i);
    }
    cmdPrint = button(this, "cmdPrint", QStringLiteral("打印(&P)"));
    cmdBacked = button(this, "cmdBacked", kShowOpen);
    cmdExport = button(this, "cmdExport", QStringLiteral("导出"));
    cmdExit = button(this, "cmdExit", QStringLiteral("返回(&E)"));
    cmdExport->setEnabled(false);
    // Lets eventFilter choose the tooltip when the mouse reaches the button, since its meaning
    // changes with its caption.
    cmdBacked->installEventFilter(this);

    auto *panels = new QHBoxLayout;
    panels->addWidget(picRedrType);
    panels->addWidget(picWorker);
    panels->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdBacked);
    buttons->addStretch();
    buttons->addWidget(cmdExport);
    buttons->addWidget(cmdExit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addLayout(panels);
    layout->addWidget(spdLend, 1);
    layout->addWidget(spdRet, 1);
    layout->addWidget(lblNum[0]);
    layout->addWidget(lblNum[1]);
    layout->addLayout(buttons);
    resize(12000 / 15, 8000 / 15);

    connect(chkRedrType, &QCheckBox::clicked, this, [this](bool on) { chooserClick(chkRedrType, picRedrType, on); });
    connect(chkWkrno, &QCheckBox::clicked, this, [this](bool on) { chooserClick(chkWkrno, picWorker, on); });
    connect(cmdAllR, &QPushButton::clicked, lstRedrType, &QListWidget::selectAll);
    connect(cmdNoneR, &QPushButton::clicked, lstRedrType, &QListWidget::clearSelection);
    connect(cmdAllW, &QPushButton::clicked, lstWorker, &QListWidget::selectAll);
    connect(cmdNoneW, &QPushButton::clicked, lstWorker, &QListWidget::clearSelection);
    connect(cmdOKR, &QPushButton::clicked, this,
            [this] { chooserOk(picRedrType, lstRedrType, QStringLiteral("E尚未选择读者类型!")); });
    connect(cmdOkW, &QPushButton::clicked, this,
            [this] { chooserOk(picWorker, lstWorker, QStringLiteral("E尚未选择工作人员!")); });
    connect(cmdCancelR, &QPushButton::clicked, this, [this] { chooserCancel(chkRedrType, picRedrType); });
    connect(cmdCancelW, &QPushButton::clicked, this, [this] { chooserCancel(chkWkrno, picWorker); });
    connect(cmdSeek, &QPushButton::clicked, this, &frmLTLog::cmdSeek_Click);
    connect(cmdBacked, &QPushButton::clicked, this, &frmLTLog::cmdBacked_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmLTLog::cmdPrint_Click);
    connect(cmdExport, &QPushButton::clicked, this, &frmLTLog::cmdExport_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmLTLog::cmdExit_Click);

    // a fill lets events in: a choice made meanwhile would show one view under another's count
    dialogs::refuseInputWhileBusy({cboType, cobLoca, chkLTLoca, chkLend, chkRedrType, chkWkrno, cmdBacked, lstRedrType,
                                   lstWorker, cmdAllR, cmdNoneR, cmdOKR, cmdCancelR, cmdAllW, cmdNoneW, cmdOkW, cmdCancelW},
                                  m_busy);
    // the listed result goes only by 返回
    dialogs::keepOpenOnEscape(this);

    Form_Load();
    connect(cboType, qOverload<int>(&QComboBox::activated), this, &frmLTLog::cboType_Click);
    connect(cobLoca, qOverload<int>(&QComboBox::activated), this, &frmLTLog::cobLoca_Click);
}

void frmLTLog::Form_Load()
{
    if (frmCircMain::exists())
        setWindowIcon(frmCircMain::instance()->windowIcon());
    spdRet->setVisible(false);
    SetCtlFont(spdLend);
    SetCtlFont(spdRet);
    dialogs::periodFromLogin(dtpFrom, dtpFromTime, dtpTo);

    cboType->addItems({QStringLiteral("借书"), QStringLiteral("还书")});
    cboType->setCurrentIndex(0);
    // Called by hand, because setting the index in code does not raise activated, the signal the
    // constructor connects.
    cboType_Click(0);
    // Must follow cboType_Click(0), which has just enabled the button; no loans are listed yet
    // that it could show or hide.
    cmdBacked->setEnabled(false);
    lblNum[0]->setText(QStringLiteral("总计借书: 0 册"));
    lblNum[1]->setText(QStringLiteral("总计还书: 0 册"));

    // Entry 0 means no limit, entries 1 to n are the rows of gvarOperLoca in order, and the last
    // opens the chooser. cobLoca_Click tells them apart by these positions alone.
    const QueryResult &loca = basCodeFunc::gvarOperLoca;
    cobLoca->addItem(QStringLiteral("所有馆藏地"));
    for (int r = 0; r < loca.recordCount(); ++r)
        cobLoca->addItem(loca.text(r + 2, 1));
    cobLoca->addItem(QStringLiteral("多选馆藏地"));
    cobLoca->setCurrentIndex(0);
    m_locations.clear();

    const QueryResult &types = basCodeFunc::gvarReaderType;
    for (int r = 0; r < types.recordCount(); ++r)
        lstRedrType->addItem(types.text(r + 2, 1));

    dialogs::fillWorkerList(m_varWorker, lstWorker,
                            [](const QString &name, const QString &number) { return name + QStringLiteral(" (") + number + u')'; });
}

SpreadSheet *frmLTLog::currentGrid() const { return cboType->currentIndex() == 1 ? spdRet : spdLend; }

// ---- conditions -------------------------------------------------------------------------------

void frmLTLog::cboType_Click(int index)
{
    // Only visibility changes here: each grid keeps its rows and count, so going back to the other
    // type shows its last result again.
    const bool ret = index == 1;
    spdRet->setVisible(ret);
    lblNum[1]->setVisible(ret);
    spdLend->setVisible(!ret);
    lblNum[0]->setVisible(!ret);
    chkLend->setVisible(!ret);
    cmdBacked->setVisible(!ret);
    cmdBacked->setEnabled(!ret);
}

// Keeps m_locations in step with the box, as quoted codes ready for the query; empty means every
// location. The box raises activated even when the same entry is picked again, so the chooser can
// be reopened to change a multiple choice.
void frmLTLog::cobLoca_Click(int index)
{
    if (index == cobLoca->count() - 1) {
        // Closing the chooser without an answer leaves this flag as it was. Cleared first, it
        // makes that case keep the earlier m_locations, as a cancel does.
        gblnDlgOK = false;
        basStat::ChooseLocations(m_locations, QStringLiteral("-1"), this);
        if (gblnDlgOK)
            m_locations = basStat::gstrSelLocaList;
        return;
    }
    // With entry 0 taken by the no-limit choice, entry 1 is the table's first record, in row 2:
    // hence index + 1.
    if (index <= 0)
        m_locations.clear();
    else
        m_locations = SqlStr(basCodeFunc::gvarOperLoca.text(index + 1, 0));
}

// Opens the panel of a box just ticked, provided the other panel is closed, and holds the search
// back until the panel is answered. Unticking, or ticking while the other panel is open, ends with
// this panel hidden and its box clear. setChecked does not raise clicked, so this does not call
// itself again.
void frmLTLog::chooserClick(QCheckBox *box, QFrame *panel, bool on)
{
    const bool otherOpen = !(panel == picRedrType ? picWorker : picRedrType)->isHidden();
    if (on && !otherOpen) {
        panel->setVisible(true);
        cmdSeek->setEnabled(false);
        return;
    }
    panel->setVisible(false);
    box->setChecked(false);
    cmdSeek->setEnabled(true);
}

// With nothing selected the panel stays open and the search stays off. On success the box stays
// ticked, which is what makes conditions() read the list.
void frmLTLog::chooserOk(QFrame *panel, QListWidget *list, const QString &refusal)
{
    if (list->selectedItems().isEmpty()) {
        ShowMsg(refusal);
        return;
    }
    panel->setVisible(false);
    cmdSeek->setEnabled(true);
}

// chooserClick with on false also turns the search back on. The list keeps its selection, but
// conditions() passes over it while the box is clear.
void frmLTLog::chooserCancel(QCheckBox *box, QFrame *panel)
{
    panel->setVisible(false);
    box->setChecked(false);
    chooserClick(box, panel, false);
}

// ---- the query --------------------------------------------------------------------------------

logs::LTLogQuery frmLTLog::conditions() const
{
    // Reads the window once, so the SQL and the fill work from the same conditions even if a box
    // changes afterwards. Worker and reader type lists stay empty unless their boxes are ticked.
    logs::LTLogQuery q;
    q.returnLog = cboType->currentIndex() == 1;
    // Date and time are joined without a space, in fixed width with leading zeros, so comparing
    // two such texts as strings orders them by time.
    q.from = dtpFrom->date().toString(QStringLiteral("yyyy-MM-dd")) + dtpFromTime->time().toString(QStringLiteral("HH:mm:ss"));
    q.to = dtpTo->date().toString(QStringLiteral("yyyy-MM-dd")) + dtpToTime->time().toString(QStringLiteral("HH:mm:ss"));
    q.openOnly = chkLend->isChecked();
    q.byLoanLocation = chkLTLoca->isChecked();
    q.locations = m_locations;
    // The worker's number is in field 1 of m_varWorker, whereas a reader type's code is in field 0
    // of its table.
    if (chkWkrno->isChecked())
        q.workers = selectedCodes(lstWorker, m_varWorker, 1);
    if (chkRedrType->isChecked())
        q.readerTypes = selectedCodes(lstRedrType, basCodeFunc::gvarReaderType, 0);
    return q;
}

void frmLTLog::cmdSeek_Click()
{
    if (!claim())
        return;
    const logs::LTLogQuery q = conditions();
    // A text comparison: 2024-03-0108:00:00 is greater than 2024-03-0107:59:59 and is refused,
    // while two equal times pass and ask for that one second.
    if (q.from > q.to) {
        ShowMsg(QStringLiteral("E起止时间输入错误!"));
        dtpFrom->setFocus();
        return;
    }
    // a box ticked with nothing chosen (reachable when a second box was refused): the panel's refusal
    if (chkWkrno->isChecked() && lstWorker->selectedItems().isEmpty()) {
        ShowMsg(QStringLiteral("E尚未选择工作人员!"));
        return;
    }
    if (chkRedrType->isChecked() && lstRedrType->selectedItems().isEmpty()) {
        ShowMsg(QStringLiteral("E尚未选择读者类型!"));
        return;
    }
    // Held to the end of the method, so it covers fillList too, where DoEvents could otherwise let
    // a click change the conditions halfway.
    dialogs::BusyGuard self(this, m_busy);
    self.withCursor().withWaitBox(QStringLiteral("正在查询数据，请稍后……"));
    gstrSql = logs::LTLogSql(q);
    QueryResult rows;
    if (DbSelect(gstrSql, rows) < 0) {
        // The busy cursor goes before the message, which waits for the user.
        self.releaseCursor();
        ShowDbError();
        return;
    }
    fillList(q, rows);
}

// Writes the result into the grid of its log and sets the counter and buttons to match. Returns
// false only when the window began to close during the fill; the remaining steps are then skipped.
bool frmLTLog::fillList(const logs::LTLogQuery &q, const QueryResult &rows)
{
    // DoEvents below can destroy this window, and only a guarded pointer can tell afterwards.
    QPointer<frmLTLog> self(this);
    // reset only once the server answered: a failed query leaves the sheet and its count as they were
    QLabel *counter = lblNum[q.returnLog ? 1 : 0];
    counter->setText(q.returnLog ? QStringLiteral("总计还书: 0 册") : QStringLiteral("总计借书: 0 册"));
    SpreadSheet *g = q.returnLog ? spdRet : spdLend;
    const int n = rows.recordCount();
    g->setRedraw(false);
    // Going through 0 clears out the previous result's rows instead of reusing them.
    g->setMaxRows(0);
    g->setMaxRows(n);
    // The titles come with the rows; a library whose records are stored short reads them through the
    // brief records, which decode them. A second pass over a busy month's loans for them took longer
    // than the rows themselves.
    const bool briefTitles = gblnMarc03Short;
    if (n > 0 && briefTitles) {
        QStringList numbers;
        // The record numbers of the whole result are gathered first, so the brief records are
        // loaded by one call instead of one per row.
        for (int r = 0; r < n; ++r)
            numbers << rows.text(r + 2, logs::LendFieldMarc);
        const QString list = basBMFunc::RecordNumberList(numbers);
        if (!list.isEmpty())
            basBMFunc::GetBriefMarcInfo(list, 0);
    }
    // the desk may load other records while the rows are written
    std::optional<basBMFunc::MarcBriefCopy> brief;
    // Taken after GetBriefMarcInfo, so that the copy holds the records just loaded.
    if (briefTitles)
        brief.emplace();
    // The search button is not among the inputs refused through m_busy, so it is switched off here
    // until the fill is done.
    cmdSeek->setEnabled(false);
    int open = 0;
    const int titleField = q.returnLog ? logs::RetFieldTitle : logs::LendFieldTitle;
    // the return log has excd_days after ret_date and ret_wkr, code2 after code1
    const int lead = q.returnLog ? 8 : 7;
    for (int r = 0; r < n; ++r) {
        // events now and then: the window can be closed during a long fill
        if (r % 256 == 0) {
            // Runs at rows 0, 256, 512 and so on, which keeps the window answering without paying
            // for event handling on every row.
            DoEvents();
            // The pointer is tested first: m_stop is a member and must not be read once the window
            // is gone.
            if (!self || m_stop)
                return false;  // the window is closing: leave it alone
        }
        // The same record has two numbers: the result's rows start at 2, the grid's at 1 below the
        // titles.
        const int row = r + 2, line = r + 1;
        int c = 0;
        // Each put moves one column on, so the order of the calls is the column order. For a loan
        // the leading fields fill columns 1 to 7, the title fields 8 to 11 and the price 12.
        auto put = [&](const QString &text) { g->setText(++c, line, text); };
        // The log rows carry location codes; the grid shows their names.
        auto loca = [&](int f) { put(basCodeFunc::GetLocationName(rows.text(row, f))); };
        for (int f = 0; f < lead; ++f)
            put(rows.text(row, f));
        if (briefTitles) {
            const basBMFunc::MarcBrief &b = brief->value(rows.text(row, logs::LendFieldMarc));
            for (const QString *t : {&b.Title, &b.Author, &b.ISBN, &b.Publisher})
                put(*t);
        } else {
            for (int t = 0; t < 4; ++t)
                put(rows.text(row, titleField + t));
        }
        if (!q.returnLog)
            put(rows.text(row, 11));  // price
        put(rows.text(row, 12));
        loca(13);
        loca(14);
        put(rows.text(row, 15));
        loca(16);
        // The last fields start at 17 for a loan. A return has its worker and location in 17 and
        // 18, so there they start at 19, and the loan kind is read from 21 to 23 instead of 19 to
        // 21.
        int f = 17;
        if (q.returnLog) {
            put(rows.text(row, 17));
            loca(18);
            f = 19;
        }
        put(rows.text(row, f));
        put(rows.text(row, f + 1));
        put(logs::LoanKind(rows.text(row, f + 2), rows.text(row, f + 3), rows.text(row, f + 4)));
        // The record number must stay the last column, since cmdPrint_Click reads its row key
        // there.
        put(rows.text(row, logs::LendFieldMarc));
        if (q.returnLog)
            continue;
        // Column 5 has the return date, empty while the copy is out; the due date then takes its
        // place. After that the text no longer tells open from returned, so the row colour carries
        // it for cmdBacked_Click.
        if (g->text(5, line).isEmpty()) {
            g->setText(5, line, rows.text(row, logs::LendFieldDue));
            g->setBackColor(-1, line, 0xFFFFFF);
            ++open;
        } else {
            g->setBackColor(-1, line, kReturnedColor);
            // Returned loans are hidden rather than left out, so the button can bring them back
            // without asking the server.
            if (q.openOnly)
                g->setRowHidden(line, true);
        }
    }
    if (q.returnLog) {
        counter->setText(QStringLiteral("总计还书: %1 册").arg(n));
    } else {
        // With 10 loans of which 4 are returned, open is 6: the open-only view reports 6, the full
        // view 10.
        counter->setText(q.openOnly ? QStringLiteral("借出未还： %1 册").arg(open) : QStringLiteral("总计借出： %1 册").arg(n));
        cmdBacked->setEnabled(true);
        // The caption names what the next click will do, and doubles as the state that
        // cmdBacked_Click and the tooltip read.
        cmdBacked->setText(q.openOnly ? kShowAll : kShowOpen);
    }
    g->setRedraw(true);
    cmdSeek->setEnabled(true);
    if (n > 0)
        cmdExport->setEnabled(true);
    return true;
}

// Switches between open loans and all loans on the rows already in the grid. It relies on the
// colours fillList gave them.
void frmLTLog::cmdBacked_Click()
{
    if (!claim())
        return;
    const bool hide = cmdBacked->text() == kShowOpen;
    // Counts returned rows in both directions, but only the hiding view subtracts them: 10 rows
    // with 4 returned give 6 when hiding and 10 when showing.
    int hidden = 0;
    spdLend->setRedraw(false);
    for (int r = 1; r <= spdLend->maxRows(); ++r) {
        if (spdLend->backColor(1, r) != kReturnedColor)
            continue;
        spdLend->setRowHidden(r, hide);
        ++hidden;
    }
    spdLend->setRedraw(true);
    const int n = spdLend->maxRows();
    lblNum[0]->setText(hide ? QStringLiteral("借出未还： %1 册").arg(n - hidden) : QStringLiteral("总计借出： %1 册").arg(n));
    cmdBacked->setText(hide ? kShowAll : kShowOpen);
}

// Mouse movement counts as well as entry, because a click changes the caption while the mouse is
// still over the button. The event is passed on in any case.
bool frmLTLog::eventFilter(QObject *o, QEvent *e)
{
    if (o == cmdBacked && (e->type() == QEvent::Enter || e->type() == QEvent::MouseMove))
        cmdBacked->setToolTip(cmdBacked->text() == kShowOpen ? QStringLiteral("只显示限制条件中借出且尚未归还的信息")
                                                             : QStringLiteral("显示限制条件中所有借书的信息"));
    return QDialog::eventFilter(o, e);
}

// ---- print, export, close ---------------------------------------------------------------------

void frmLTLog::cmdPrint_Click()
{
    if (!claim())
        return;
    // The wait cursor covers the building of the table, and is released before the report opens so
    // that the report does not appear under it.
    platform::BusyCursor busy;
    const bool ret = cboType->currentIndex() == 1;
    SpreadSheet *g = currentGrid();
    const int cols = g->maxCols();
    const QString title = ret ? QStringLiteral("还书日志") : QStringLiteral("书刊借阅日志");
    // the lending log leaves its hidden rows out; the last column's record number keys each row
    basLibCommon::PrtTable table = printing::GridTable({.lastRow = g->maxRows(),
                                                         .cols = cols,
                                                         .text = [g](int r, int c) { return g->text(c, r); },
                                                         .key = [g, cols](int r) { return g->text(cols, r); },
                                                         .keep = [g, ret](int r) { return ret || !g->rowHidden(r); }});
    // an empty log opens nothing, so it asks the server nothing either
    if (table.rowBound() < 1)
        return;
    // The counter's text goes into the captions as it stands, so the printed total agrees with the
    // view on screen, open loans only or all.
    const printing::Report report{
        .table = std::move(table),
        .name = title,
        .captions = {printing::LibraryTitle(title), QString(), QString(), printing::DateLine(), printing::WorkerLine(),
                     QString(), lblNum[ret ? 1 : 0]->text()},
        .simple = false};
    busy.release();
    printing::ShowReport(report);
}

void frmLTLog::cmdExport_Click()
{
    if (!claim())
        return;
    // The grid follows the type box, not the last search: after a change of type the other log's
    // rows are exported.
    basExport::SaveSpreadToFile(currentGrid(), this);
}

void frmLTLog::cmdExit_Click()
{
    QApplication::restoreOverrideCursor();
    frmLTLog *self = this;
    UnloadForm(self);
}

// Sends a dialog reject through close(), so the window's close event handles it as it would any
// other closing.
void frmLTLog::reject() { close(); }
