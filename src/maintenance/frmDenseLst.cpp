/*
 * Shows the requests in job_queue for a period and cancels, deletes or clears them. A search turns
 * kind and status codes into words; cancel and delete later read those words and the id back from
 * the cells, so the wording in the sheet is part of the logic. They change one row per transaction
 * through changeRow, and most of their statements test the status again, as it may have changed
 * since the search. Clearing a period goes straight to the table and leaves the sheet as it is.
 * Callers share one instance, opened by ShowDenseLst and closed by UnloadDenseLst.
 */
#include "maintenance/frmDenseLst.h"

#include "controls/inputhelpers.h"
#include "controls/legacycontrol.h"
#include "controls/spreadsheet.h"
#include "maintenance/densequeue.h"
#include "platform/modal.h"
#include "platform/sound.h"
#include "runtime/basLibCommon.h"
#include "runtime/db.h"
#include "dialogs/dialogutil.h"
#include "dialogs/inputguard.h"
#include "dialogs/windowkit.h"
#include "runtime/textutil.h"

#include <QApplication>
#include <QCheckBox>
#include <QTableView>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimeEdit>
#include <QVBoxLayout>

using controls::SpreadSheet;
using namespace basLibCommon;

namespace {
constexpr controls::VbColor kNavy = 0x800000;  // red 0, green 0, blue 128
constexpr controls::VbColor kRed = 0x0000FF;

// Judges by the words in the sheet, not by the code, so the list must match the texts of
// QueueStatusText and the cancelled text written by cmdDel_Click letter for letter.
bool finishedText(const QString &statusText)
{
    static const QStringList done{QStringLiteral("回库完成"),     QStringLiteral("开架完成"),
                                  QStringLiteral("回库故障终止"), QStringLiteral("开架故障终止"),
                                  QStringLiteral("回库申请取消"), QStringLiteral("开架申请取消")};
    return done.contains(statusText);
}

// Answer 1 limits the delete to finished requests; any other answer widens it to all of those
// named.
const QString kOnlyFinished = QStringLiteral("Q是否仅删除已完成/已终止/已取消的指定队列?（否则删除全部指定队列）");
}

frmDenseLst::frmDenseLst(QWidget *parent) : QueryWindow(parent)
{
    setObjectName(QStringLiteral("frmDenseLst"));
    setWindowTitle(QStringLiteral("密集架队列"));
    makePeriod(this);
    cboType = new QComboBox(this);
    cboType->setObjectName(QStringLiteral("cboType"));
    chkActive = new QCheckBox(QStringLiteral("仅检索申请中队列"), this);
    chkActive->setObjectName(QStringLiteral("chkActive"));
    cmdSeek = dialogs::plainButton(QStringLiteral("检索"), this, QStringLiteral("cmdSeek"));

    spdLst = new SpreadSheet(this);
    spdLst->setObjectName(QStringLiteral("spdLst"));
    spdLst->setMaxCols(ColCount);
    spdLst->setMaxRows(0);
    const char *const titles[] = {"队列类型", "排架号", "条码号", "题名", "责任者", "索书号", "队列时间", "状态", "队列ID"};
    // A width of -1 leaves the column at its default.
    const double widths[] = {-1, 15, 15, 22, 13, 12, 15, 10, 10};
    for (int c = 1; c <= ColCount; ++c) {
        spdLst->setText(c, 0, QString::fromUtf8(titles[c - 1]));
        if (widths[c - 1] > 0)
            spdLst->setColWidth(c, widths[c - 1]);
    }
    spdLst->setOperationMode(SpreadSheet::ModeExtendedSelect);
    spdLst->setUserEditing(false);
    // the buttons below the list are made after it: Tab meets them in that order
    cmdDel = dialogs::plainButton(QStringLiteral("取消队列"), this, QStringLiteral("cmdDel"));
    cmdDrop = dialogs::plainButton(QStringLiteral("删除队列"), this, QStringLiteral("cmdDrop"));
    cmdDelAll = dialogs::plainButton(QStringLiteral("清理队列"), this, QStringLiteral("cmdDelAll"));
    cmdDelAll->setToolTip(QStringLiteral("清理对应时间段的队列信息"));
    cmdExit = dialogs::plainButton(QStringLiteral("退出"), this, QStringLiteral("cmdExit"));

    auto *filters = new QHBoxLayout;
    placePeriodLine(filters, QStringLiteral("队列时间："));
    filters->addWidget(new QLabel(QStringLiteral("队列类型："), this));
    filters->addWidget(cboType);
    filters->addWidget(chkActive);
    filters->addWidget(cmdSeek);
    filters->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdDel);
    buttons->addWidget(cmdDrop);
    buttons->addWidget(cmdDelAll);
    buttons->addStretch();
    buttons->addWidget(cmdExit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(spdLst, 1);
    layout->addLayout(buttons);
    setMinimumSize(controls::twipsToPx(14805), controls::twipsToPx(9765));
    resize(minimumSize());

    connect(cmdSeek, &QPushButton::clicked, this, &frmDenseLst::cmdSeek_Click);
    connect(cmdDel, &QPushButton::clicked, this, &frmDenseLst::cmdDel_Click);
    connect(cmdDrop, &QPushButton::clicked, this, &frmDenseLst::cmdDrop_Click);
    connect(cmdDelAll, &QPushButton::clicked, this, &frmDenseLst::cmdDelAll_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmDenseLst::cmdExit_Click);
    // enableButtons works only from the present selection, so it does no harm when one click sets
    // off both signals.
    connect(spdLst, &SpreadSheet::clicked, this, [this](int, int) { enableButtons(); });
    connect(spdLst, &SpreadSheet::selectionChanged, this, &frmDenseLst::enableButtons);
    // the cancel and the delete read the chosen rows as they go: the choice stays as it was meanwhile
    dialogs::refuseInputWhileBusy(spdLst->inputParts() + QList<QWidget *>{cboType, chkActive}, m_busy);

    Form_Load();
}

void frmDenseLst::Form_Load()
{
    // The period covers the whole of the server's day, or of this computer's when the server's
    // cannot be read.
    QDate today = basLibCommon::DayOfText(GetSysInfo(1).toString());
    if (!today.isValid())
        today = QDate::currentDate();
    dtpFrom->setDate(today);
    dtpTo->setDate(today);
    dtpFromTime->setTime(QTime(0, 0, 0));
    dtpToTime->setTime(QTime(23, 59, 59));
    spdLst->setMaxRows(0);
    cmdDel->setEnabled(false);
    cmdDrop->setEnabled(false);
    // The order matters: index 0 and 1 are the type numbers taken by ShowDenseLst and passed on to
    // QueueListSql.
    cboType->addItem(QStringLiteral("开架"));
    cboType->addItem(QStringLiteral("回库"));
    // No kind is chosen at first; the search then passes -1.
    cboType->setCurrentIndex(-1);
    SetCtlFont(spdLst);
}

void frmDenseLst::ShowDenseLst(int type, QWidget *owner)
{
    frmDenseLst *w = instance();
    // The instance is shared, so the kind is set on each opening and replaces the one left from
    // the last time.
    w->cboType->setCurrentIndex(type);
    dialogs::runOwned(w, owner);
}

void frmDenseLst::UnloadDenseLst()
{
    // Tested first because instance() would otherwise make a window just to close it.
    if (!exists())
        return;
    frmDenseLst *w = instance();
    // Lets a running loop end at its next test.
    w->m_stop = true;
    UnloadForm(w);
}

void frmDenseLst::enableButtons()
{
    const bool any = spdLst->selectedRowCount() > 0;
    cmdDel->setEnabled(any);
    cmdDrop->setEnabled(any);
}

void frmDenseLst::cmdSeek_Click()
{
    if (!claim())
        return;
    gstrSql = maintenance::QueueListSql({fromText(), toText()}, cboType->currentIndex(), chkActive->isChecked());
    QueryResult rows;
    // The sheet is still untouched here, so a failed query leaves the earlier list standing.
    if (DbSelect(gstrSql, rows) < 0) {
        ShowDbError();
        return;
    }
    dialogs::BusyGuard self(this, m_busy);
    // Handed over before drawing is switched off, so the return inside the loop also ends with
    // drawing on.
    self.atEnd([this] { spdLst->setRedraw(true); });
    spdLst->setRedraw(false);
    const int n = rows.recordCount();
    // Emptied before it is sized, so that the old rows go instead of being filled again; a delete
    // may have hidden some of them.
    spdLst->setMaxRows(0);
    spdLst->setMaxRows(n);
    for (int r = 0; r < n; ++r) {
        DoEvents();
        if (!self || m_stop)
            return;
        // Record 0 is row 2 of the result and row 1 of the sheet.
        const int row = r + 2, sheetRow = r + 1;
        // Column -1 stands for the whole row.
        spdLst->setForeColor(-1, sheetRow, controls::vbBlack);
        const QString type = rows.text(row, 0), status = rows.text(row, 7);
        // The result has the columns of the sheet in the same order, one lower in number. Only
        // kind and status are put into words; the id stays as it is, since cancel and delete look
        // the row up by it.
        const QString cells[] = {maintenance::QueueKindWord(type), rows.text(row, 1), rows.text(row, 2),
                                 rows.text(row, 3), rows.text(row, 4), rows.text(row, 5), rows.text(row, 6),
                                 maintenance::QueueStatusText(type, status), rows.text(row, 8)};
        for (int c = 1; c <= ColCount; ++c)
            spdLst->setText(c, sheetRow, cells[c - 1]);
        // Of the finished codes, 8 is shown in navy, while 9 and A, the code a cancel writes, are
        // shown in red.
        if (status == QLatin1String("8"))
            spdLst->setForeColor(-1, sheetRow, kNavy);
        else if (status == QLatin1String("9") || status == QLatin1String("A"))
            spdLst->setForeColor(-1, sheetRow, kRed);
    }
    enableButtons();
}

int frmDenseLst::changeRow(const QString &sql)
{
    gstrSql = sql;
    DbBeginTrans();
    QueryResult changed;
    // A change is run as a select because of its returning clause: each changed row comes back as
    // a record, so an empty result means that no row matched.
    if (DbSelect(gstrSql, changed) < 0) {
        // Rolled back before the message, so no transaction stays open while it waits for an
        // answer.
        DbRollback();
        ShowDbError();
        return -1;
    }
    if (changed.recordCount() == 0) {
        DbRollback();
        return 0;
    }
    if (DbCommitTrans() < 0) {
        RollbackAndReport();
        return -1;
    }
    return 1;
}

void frmDenseLst::doneMessage(int skipped)
{
    // Counts only rows whose statement matched nothing. A failed statement is not among them, as
    // changeRow has already reported it.
    if (skipped > 0)
        ShowMsg(QStringLiteral("I数据处理完成，未处理(条数):") + QString::number(skipped));
    else
        ShowMsg(QStringLiteral("I数据处理完成"));
}

void frmDenseLst::cmdDel_Click()
{
    if (!claim())
        return;
    if (ShowMsg(QStringLiteral("Q是否确定取消选中队列?")) != 1)
        return;
    dialogs::BusyGuard self(this, m_busy);
    int skipped = 0;
    for (int r = 1; r <= spdLst->maxRows(); ++r) {
        DoEvents();
        if (!self || m_stop)
            return;
        // Rows hidden by an earlier delete are still in the sheet and must be passed over.
        if (spdLst->rowHidden(r) || !spdLst->rowSelected(r))
            continue;
        const QString status = spdLst->text(ColStatus, r);
        // Selected rows in another state are left alone and not counted as skipped.
        if (status != u"回库申请中" && status != u"开架申请中")
            continue;
        // Only a request the controller has not taken meanwhile is cancelled.
        const int rc = changeRow(QStringLiteral(" update job_queue set status = 'A' where id = ")
                                 + SqlStr(spdLst->text(ColId, r)) + QStringLiteral(" and status = '3' returning id"));
        // Tested again because changeRow may have shown a message, and the window can be closed
        // while that is open.
        if (!self || m_stop)
            return;
        // Kind and ending make the new text, such as 回库 with 申请取消. It no longer reads as waiting,
        // so a second cancel passes the row by, and finishedText accepts it.
        if (rc > 0)
            spdLst->setText(ColStatus, r, spdLst->text(ColKind, r) + QStringLiteral("申请取消"));
        else if (rc == 0)
            ++skipped;
    }
    doneMessage(skipped);
}

void frmDenseLst::cmdDrop_Click()
{
    if (!claim())
        return;
    if (spdLst->selectedRowCount() == 0)
        return;
    if (ShowMsg(QStringLiteral("Q是否确定删除选中队列?")) != 1)
        return;
    // Both questions are answered before the run starts, so it is not held up by them.
    const bool onlyFinished = ShowMsg(kOnlyFinished) == 1;
    dialogs::BusyGuard self(this, m_busy);
    int skipped = 0;
    for (int r = 1; r <= spdLst->maxRows(); ++r) {
        DoEvents();
        if (!self || m_stop)
            return;
        if (spdLst->rowHidden(r) || !spdLst->rowSelected(r))
            continue;
        // A first sieve on the text in the sheet, which may be out of date; the statement below
        // tests the stored status as well.
        if (onlyFinished && !finishedText(spdLst->text(ColStatus, r)))
            continue;
        QString sql = QStringLiteral(" delete from job_queue where id = ") + SqlStr(spdLst->text(ColId, r));
        // Compared as text, where letters follow digits: 8, 9 and A pass, while 3, a waiting
        // request, does not.
        if (onlyFinished)
            sql += QStringLiteral(" and status >= '8'");
        const int rc = changeRow(sql + QStringLiteral(" returning id"));
        if (!self || m_stop)
            return;
        if (rc > 0) {
            // The row is hidden and not removed, so the row numbers of the loop stay valid. It is
            // deselected so that enableButtons does not count it.
            spdLst->setRowSelected(r, false);
            spdLst->setRowHidden(r, true);
        } else if (rc == 0) {
            ++skipped;
        }
    }
    enableButtons();
    doneMessage(skipped);
}

void frmDenseLst::cmdDelAll_Click()
{
    if (!claim())
        return;
    // Read once before the questions, so the statement uses the period that was set when the
    // button was pressed.
    const QString from = fromText(), to = toText();
    if (ShowMsg(QStringLiteral("Q是否确定删除指定时间段的队列?")) != 1)
        return;
    const bool onlyFinished = ShowMsg(kOnlyFinished) == 1;
    // Times are compared as text, which follows time order as the parts run from year to second.
    // The format has no blank between day and hour, and the bounds must have the same form. The
    // kind and the waiting-only box play no part: requests of both kinds in the period go.
    gstrSql = QStringLiteral(" delete from job_queue ")
        + QStringLiteral(" where to_char(op_time,'yyyy-mm-ddhh24:mi:ss') >= ") + SqlStr(from)
        + QStringLiteral(" and to_char(op_time,'yyyy-mm-ddhh24:mi:ss') <= ") + SqlStr(to);
    if (onlyFinished)
        gstrSql += QStringLiteral(" and status >= '8' ");
    DbBeginTrans();
    // One statement in one transaction: the whole period is deleted or nothing is.
    if (LIB_DB_Execute(gstrSql) < 0) {
        RollbackAndReport();
        return;
    }
    if (DbCommitTrans() < 0) {
        RollbackAndReport();
        return;
    }
    ShowMsg(QStringLiteral("I数据处理完成"));
}

void frmDenseLst::keyPressEvent(QKeyEvent *event)
{
    // QDialog would turn Escape into reject(), which closes this window; accepting the event here
    // keeps it from getting that far.
    if (event->matches(QKeySequence::Cancel) && m_busy) {
        platform::beep();
        event->accept();
        return;
    }
    QueryWindow::keyPressEvent(event);
}

void frmDenseLst::cmdExit_Click()
{
    // Goes through claim() like the other buttons, so it does not cut into a job that holds the
    // window.
    if (!claim())
        return;
    frmDenseLst *self = this;
    UnloadForm(self);
}
