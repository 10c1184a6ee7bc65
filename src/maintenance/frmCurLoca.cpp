/*
 * Lists returned copies and resets their current location in bulk. The period and the two optional
 * filter panels form a ReturnRange, cmdSeek_Click() turns it into a query and fills the grid, and
 * cmdCurLoca_Click() and cmdPrint_Click() then work from the grid's text, not from a new query.
 * Filling the grid runs events between rows, so m_busy and the disabled search button hold off
 * other actions, and the loop stops if the window closes. Both filter lists and the target box
 * keep the order of the query results behind them, because a selection is turned into a code by
 * its position.
 */
#include "maintenance/frmCurLoca.h"

#include "controls/inputhelpers.h"
#include "controls/legacycontrol.h"
#include "controls/spreadsheet.h"
#include "desk/deskalerts.h"
#include "desk/frmCircMain.h"
#include "maintenance/curlocarestore.h"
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

using controls::SpreadSheet;
using namespace basLibCommon;

namespace {
const QString kOwnLocationName = QStringLiteral("书刊当前馆藏地");
const QString kReport = QStringLiteral("还书上架恢复清单");

QString countText(int n) { return QStringLiteral("总计还书: %1 册").arg(n); }

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    return dialogs::plainButton(caption, parent, QString::fromLatin1(name));
}

}

frmCurLoca::frmCurLoca(QWidget *parent) : QueryWindow(parent)
{
    setObjectName(QStringLiteral("frmCurLoca"));
    setWindowTitle(QStringLiteral("还书上架书刊当前所在地恢复处理"));

    auto *fraRange = new QGroupBox(QStringLiteral("检索条件（还书时间）"), this);
    makePeriod(fraRange);
    // The end time starts at the last second of the day, so returns made during the final day are
    // included.
    dtpToTime->setTime(QTime(23, 59, 59));
    auto *range = new QGridLayout(fraRange);
    placePeriodRows(range, 0, new QLabel(QStringLiteral("起始时间："), fraRange),
                    new QLabel(QStringLiteral("截止时间："), fraRange));

    chkLocation = new QCheckBox(QStringLiteral("馆藏地选择"), this);
    chkLocation->setObjectName(QStringLiteral("chkLocation"));
    chkWkrno = new QCheckBox(QStringLiteral("工作人员选择"), this);
    chkWkrno->setObjectName(QStringLiteral("chkWkrno"));
    QPushButton *locButtons[4], *wkrButtons[4];
    // The names stand in the order in which the buttons are taken out of the arrays below: all,
    // none, OK, cancel. Changing one order without the other would wire a button to the wrong
    // action.
    const char *const locNames[4] = {"cmdAllL", "cmdNoneL", "cmdOKL", "cmdCancelL"};
    const char *const wkrNames[4] = {"cmdAllW", "cmdNoneW", "cmdOkW", "cmdCancelW"};
    picLocation = dialogs::choicePanel(this, "picLocation", lstLocation, locButtons, locNames);
    lstLocation->setObjectName(QStringLiteral("lstLocation"));
    picWorker = dialogs::choicePanel(this, "picWorker", lstWorker, wkrButtons, wkrNames);
    lstWorker->setObjectName(QStringLiteral("lstWorker"));
    cmdAllL = locButtons[0], cmdNoneL = locButtons[1], cmdOKL = locButtons[2], cmdCancelL = locButtons[3];
    cmdAllW = wkrButtons[0], cmdNoneW = wkrButtons[1], cmdOkW = wkrButtons[2], cmdCancelW = wkrButtons[3];
    cmdSeek = button(this, "cmdSeek", QStringLiteral("查询"));

    spdRet = new SpreadSheet(this);
    spdRet->setObjectName(QStringLiteral("spdRet"));
    spdRet->setMaxCols(ColCount);
    spdRet->setMaxRows(0);
    // Titles, widths and the cells array in cmdSeek_Click() all follow the column enum, with entry
    // c - 1 belonging to column c. The last title is blank because its column is hidden.
    const char *const titles[] = {"财产号", "条码号", "题名", "责任者", "ISBN", "出版社", "索书号", "馆藏地", "当前所在地", ""};
    const double widths[] = {10, 10, 24, 12, 13, 14, 12, 12, 12, 10};
    for (int c = 1; c <= ColCount; ++c) {
        spdRet->setText(c, 0, QString::fromUtf8(titles[c - 1]));
        spdRet->setColWidth(c, widths[c - 1]);
    }
    // Hidden but still filled: cmdCurLoca_Click() reads each copy's record number back from this
    // column.
    spdRet->setColHidden(ColMarcRecNo, true);
    spdRet->setOperationMode(SpreadSheet::ModeSingleSelect);
    spdRet->setUserEditing(false);

    lblNum = new QLabel(this);
    lblNum->setObjectName(QStringLiteral("lblNum"));
    controls::setControlIndex(lblNum, 1);
    cboCur_Dst = new QComboBox(this);
    cboCur_Dst->setObjectName(QStringLiteral("cboCur_Dst"));
    cmdCurLoca = button(this, "cmdCurLoca", QStringLiteral("恢复(&R)"));
    cmdPrint = button(this, "cmdPrint", QStringLiteral("打印(&P)"));
    cmdExit = button(this, "cmdExit", QStringLiteral("退出(&E)"));
    // There is nothing to restore before a listing; cmdSeek_Click() enables both controls when it
    // finds rows.
    cmdCurLoca->setEnabled(false);
    cboCur_Dst->setEnabled(false);

    auto *filtersRow = new QHBoxLayout;
    auto *locCol = new QVBoxLayout;
    locCol->addWidget(chkLocation);
    locCol->addWidget(picLocation);
    locCol->addStretch();
    auto *wkrCol = new QVBoxLayout;
    wkrCol->addWidget(chkWkrno);
    wkrCol->addWidget(picWorker);
    wkrCol->addStretch();
    filtersRow->addWidget(fraRange);
    filtersRow->addLayout(locCol);
    filtersRow->addLayout(wkrCol);
    filtersRow->addWidget(cmdSeek, 0, Qt::AlignBottom);
    filtersRow->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lblNum);
    bottom->addStretch();
    bottom->addWidget(new QLabel(QStringLiteral("新所在地："), this));
    bottom->addWidget(cboCur_Dst);
    bottom->addWidget(cmdCurLoca);
    bottom->addWidget(cmdPrint);
    bottom->addWidget(cmdExit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filtersRow);
    layout->addWidget(spdRet, 1);
    layout->addLayout(bottom);
    resize(12000 / 15, 7800 / 15);

    // clicked is emitted for the user's clicks but not for setChecked(), so the handlers can
    // untick a box without calling themselves again.
    connect(chkLocation, &QCheckBox::clicked, this, &frmCurLoca::chkLocation_Click);
    connect(chkWkrno, &QCheckBox::clicked, this, &frmCurLoca::chkWkrno_Click);
    connect(cmdAllL, &QPushButton::clicked, lstLocation, &QListWidget::selectAll);
    connect(cmdNoneL, &QPushButton::clicked, lstLocation, &QListWidget::clearSelection);
    connect(cmdAllW, &QPushButton::clicked, lstWorker, &QListWidget::selectAll);
    connect(cmdNoneW, &QPushButton::clicked, lstWorker, &QListWidget::clearSelection);
    connect(cmdOKL, &QPushButton::clicked, this,
            [this] { filterOk(chkLocation, picLocation, lstLocation, QStringLiteral("E尚未选择馆藏地!")); });
    connect(cmdOkW, &QPushButton::clicked, this,
            [this] { filterOk(chkWkrno, picWorker, lstWorker, QStringLiteral("E尚未选择工作人员!")); });
    connect(cmdCancelL, &QPushButton::clicked, this, [this] { filterCancel(chkLocation); });
    connect(cmdCancelW, &QPushButton::clicked, this, [this] { filterCancel(chkWkrno); });
    connect(cmdSeek, &QPushButton::clicked, this, &frmCurLoca::cmdSeek_Click);
    connect(cmdCurLoca, &QPushButton::clicked, this, &frmCurLoca::cmdCurLoca_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmCurLoca::cmdPrint_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmCurLoca::cmdExit_Click);
    // a choice made while the list fills would leave a panel open over an enabled 查询
    dialogs::refuseInputWhileBusy({chkLocation, chkWkrno, lstLocation, lstWorker, cmdAllL, cmdNoneL, cmdOKL, cmdCancelL,
                                   cmdAllW, cmdNoneW, cmdOkW, cmdCancelW, cboCur_Dst},
                                  m_busy);

    Form_Load();
}

void frmCurLoca::Form_Load()
{
    if (frmCircMain::exists())
        setWindowIcon(frmCircMain::instance()->windowIcon());
    SetCtlFont(spdRet);
    dialogs::periodFromLogin(dtpFrom, dtpFromTime, dtpTo);
    lblNum->setText(countText(0));

    // Record r is read at result row r + 2, so the first record is row 2. List and combo entries
    // are added in that same order, and chosen() and cmdCurLoca_Click() use the same offset to get
    // back from an entry to its code; sorting either widget would break this.
    const QueryResult &loca = basCodeFunc::gvarOperLoca;
    for (int r = 0; r < loca.recordCount(); ++r) {
        lstLocation->addItem(loca.text(r + 2, 1));
        cboCur_Dst->addItem(loca.text(r + 2, 1));
    }
    // The entry for each copy's own holding location goes last, since cmdCurLoca_Click()
    // recognises it by being the final index. It is also the default target.
    cboCur_Dst->addItem(kOwnLocationName);
    cboCur_Dst->setCurrentIndex(cboCur_Dst->count() - 1);

    dialogs::fillWorkerList(m_varWorker, lstWorker,
                            [](const QString &name, const QString &number) { return name + u'(' + number + u')'; });
}

// ---- filter panels ----------------------------------------------------------------------------

void frmCurLoca::chkLocation_Click(bool on)
{
    if (on) {
        // isHidden() tells whether the panel itself was hidden; isVisible() would also be false
        // whenever the window is not on screen.
        if (!picWorker->isHidden()) {
            chkLocation->setChecked(false);
            return;
        }
        picLocation->setVisible(true);
        cmdSeek->setEnabled(false);
    } else {
        picLocation->setVisible(false);
        // Unticking this box must not enable the search while the other panel is still waiting for
        // its OK or cancel.
        cmdSeek->setEnabled(picWorker->isHidden());
    }
}

void frmCurLoca::chkWkrno_Click(bool on)
{
    if (on) {
        if (!picLocation->isHidden()) {
            chkWkrno->setChecked(false);
            return;
        }
        picWorker->setVisible(true);
        cmdSeek->setEnabled(false);
    } else {
        picWorker->setVisible(false);
        cmdSeek->setEnabled(picLocation->isHidden());
    }
}

// OK with nothing selected keeps the panel open, so a ticked filter does not reach the query with
// an empty list by this route. The box stays ticked, and that tick is what makes cmdSeek_Click()
// read the list.
void frmCurLoca::filterOk(QCheckBox *box, QFrame *panel, QListWidget *list, const QString &refusal)
{
    Q_UNUSED(box);
    if (list->selectedItems().isEmpty()) {
        ShowMsg(refusal);
        return;
    }
    panel->setVisible(false);
    // The other panel needs no test here: the click handlers let one open only when the other is
    // hidden.
    cmdSeek->setEnabled(true);
}

// setChecked() emits no clicked signal, so the matching handler is called directly to hide the
// panel and settle the search button. The selection in the list remains, but it has no effect
// while the box is unticked.
void frmCurLoca::filterCancel(QCheckBox *box)
{
    box->setChecked(false);
    if (box == chkLocation)
        chkLocation_Click(false);
    else
        chkWkrno_Click(false);
}

// Turns selected entries into codes by position: entry 0 reads source row 2, entry 3 reads row 5.
// codeField is 0 for locations and 1 for workers, whose result holds the name in field 0 and the
// number in field 1.
QStringList frmCurLoca::chosen(const QListWidget *list, const QueryResult &source, int codeField) const
{
    QStringList codes;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            codes << source.text(i + 2, codeField);
    return codes;
}

// ---- the listing ------------------------------------------------------------------------------

void frmCurLoca::cmdSeek_Click()
{
    if (!claim())
        return;
    const QString from = dtpFrom->date().toString(QStringLiteral("yyyy-MM-dd")) + dtpFromTime->time().toString(QStringLiteral("HH:mm:ss"));
    const QString to = dtpTo->date().toString(QStringLiteral("yyyy-MM-dd")) + dtpToTime->time().toString(QStringLiteral("HH:mm:ss"));
    // Both strings have a fixed width and leading zeros, running from year to second, so comparing
    // them as text compares them in time: on the same day 09:30:00 sorts before 23:59:59. Equal
    // ends are accepted.
    if (from > to) {
        ShowMsg(QStringLiteral("E起止时间输入错误!"));
        dtpFrom->setFocus();
        return;
    }
    maintenance::ReturnRange range{from, to};
    if (chkLocation->isChecked()) {
        range.byLocation = true;
        range.locations = chosen(lstLocation, basCodeFunc::gvarOperLoca, 0);
    }
    if (chkWkrno->isChecked()) {
        range.byWorker = true;
        range.workers = chosen(lstWorker, m_varWorker, 1);
    }

    dialogs::BusyGuard self(this, m_busy);
    self.withCursor().withWaitBox(QStringLiteral("正在查询数据，请稍后……"));
    gstrSql = maintenance::ReturnListSql(range);
    QueryResult rows;
    if (DbSelect(gstrSql, rows) < 0) {
        // The wait cursor is released first, so that the error message does not appear under it.
        self.releaseCursor();
        ShowDbError();
        return;
    }
    // a failed listing leaves the rows and their count as they were
    lblNum->setText(countText(0));
    const int n = rows.recordCount();
    // Going through zero rows discards the former listing, so none of its cells can remain under
    // the new one.
    spdRet->setMaxRows(0);
    spdRet->setMaxRows(n);
    if (n > 0) {
        QStringList numbers;
        for (int r = 0; r < n; ++r)
            numbers << rows.text(r + 2, 9);
        const QString list = basBMFunc::RecordNumberList(numbers);
        if (!list.isEmpty())
            basBMFunc::GetBriefMarcInfo(list, 0);
    }
    // the desk may load other records while the rows are written
    const basBMFunc::MarcBriefCopy brief;
    // DoEvents() in the loop delivers clicks, so the search button is disabled until the last row
    // is written.
    cmdSeek->setEnabled(false);
    spdRet->setRedraw(false);
    for (int r = 0; r < n; ++r) {
        DoEvents();
        // The guard is tested before m_stop because the window, and m_stop with it, may already be
        // destroyed. Returning here also skips the calls after the loop, which would use its
        // widgets.
        if (!self || m_stop)
            return;  // the window is closing: leave it alone
        // The result and the grid have different offsets: for r = 0, result row 2 goes to grid row
        // 1, below the header.
        const int row = r + 2;
        const basBMFunc::MarcBrief &b = brief.value(rows.text(row, 2));
        const QString cells[] = {rows.text(row, 0), rows.text(row, 1), b.Title, b.Author, b.ISBN, b.Publisher,
                                 rows.text(row, 6), basCodeFunc::GetLocationName(rows.text(row, 7)),
                                 basCodeFunc::GetLocationName(rows.text(row, 8)), rows.text(row, 9)};
        for (int c = 1; c <= ColCount; ++c)
            spdRet->setText(c, r + 1, cells[c - 1]);
    }
    spdRet->setRedraw(true);
    cmdSeek->setEnabled(true);
    lblNum->setText(countText(n));
    // An empty result disables the restore again, even if an earlier listing had enabled it.
    cmdCurLoca->setEnabled(n > 0);
    cboCur_Dst->setEnabled(n > 0);
}

// ---- the restore ------------------------------------------------------------------------------

void frmCurLoca::cmdCurLoca_Click()
{
    if (!claim())
        return;
    // An index of -1 means that no entry is chosen; without this test it would read result row 1,
    // ahead of the first record.
    if (cboCur_Dst->currentIndex() < 0) {
        ShowMsg(QStringLiteral("E请选择正确的当前所在地"));
        return;
    }
    if (ShowMsg(QStringLiteral("Q恢复书刊所在地，是否继续？")) != 1)
        return;
    // With four locations the box has five entries: index 4 means each copy's own location, while
    // index 0 takes its code from result row 2.
    const bool own = cboCur_Dst->currentIndex() == cboCur_Dst->count() - 1;
    const QString code = own ? QString() : basCodeFunc::gvarOperLoca.text(cboCur_Dst->currentIndex() + 2, 0);
    QVector<maintenance::RestoreRow> restore;
    restore.reserve(spdRet->maxRows());
    for (int r = 1; r <= spdRet->maxRows(); ++r) {
        maintenance::RestoreRow row;
        row.propNo = spdRet->text(ColPropNo, r);
        row.marcRecNo = spdRet->text(ColMarcRecNo, r);
        row.oldName = spdRet->text(ColCurLoca, r);
        row.target = own ? maintenance::kOwnLocation : code;
        // The new name differs from row to row when copies go back to their own location, and is
        // the chosen entry's text otherwise.
        row.newName = own ? spdRet->text(ColLocation, r) : cboCur_Dst->currentText();
        restore << row;
    }
    m_busy = true;
    // Clears the flag on every way out, including an exception; if it stayed set, the window would
    // go on refusing input.
    auto done = qScopeGuard([this] { m_busy = false; });
    try {
        maintenance::RestoreCurLoca(restore);
    } catch (const std::exception &e) {
        // Undoes a transaction that the exception left open, before the error is reported.
        if (gblnInTrans)
            DbRollback();
        ReportRuntimeError({6, QString::fromUtf8(e.what()), QStringLiteral("frmCurLoca.cmdCurLoca_Click")});
    }
}

// ---- print and close --------------------------------------------------------------------------

void frmCurLoca::cmdPrint_Click()
{
    if (!claim())
        return;
    platform::BusyCursor busy;
    // The table is taken from the grid as shown, with row numbers as keys and an empty key for the
    // header. emptyOpens lets the report open without any rows, unlike PrintSheet(), which returns
    // on an empty list.
    const printing::Report report{
        .table = printing::GridTable({.lastRow = spdRet->maxRows(),
                                      .cols = spdRet->maxCols(),
                                      .text = [this](int r, int c) { return spdRet->text(c, r); },
                                      .key = [](int r) { return r > 0 ? QVariant(QString::number(r)) : QVariant(); }}),
        .name = kReport,
        .captions = {printing::LibraryTitle(kReport), QString(), QString(), printing::DateLine(), printing::WorkerLine(),
                     QString(), lblNum->text()},
        .emptyOpens = true};
    // The wait cursor ends before the report is shown, so the operator does not work in it under a
    // busy pointer.
    busy.release();
    printing::ShowReport(report);
}

void frmCurLoca::cmdExit_Click()
{
    // Takes off one override cursor if one is set, so that a wait cursor does not outlive the
    // window; Qt ignores the call when there is none.
    QApplication::restoreOverrideCursor();
    frmCurLoca *self = this;
    UnloadForm(self);
}

// QDialog::reject() would hide the dialog without a close event, whereas close() sends one, so any
// handling of that event also runs for Esc.
void frmCurLoca::reject() { close(); }
