/*
 * Queries the cash book by time, bill number or reader and shows the payments in one full list and
 * in a grid per payment page. cmdSeek_Click collects the choices into a Query, runs its SQL, and
 * then subShowAccountLst fills the grids before subShowTotals sums them and appends summary rows.
 * Marked rows of a page lead to detail windows, a reversal dialog or receipts. Grid rows are tied
 * to result records through m_pageRecords, and summary rows are told from payments by their empty
 * name column. Grid records start at row 1, result records at row 2.
 */
#include "cashbook/frmMoneyAccount.h"

#include "cashbook/frmAccountAmends.h"
#include "cashbook/frmAccountE.h"
#include "cashbook/frmAccountVolt.h"
#include "cashbook/frmChkBalance.h"
#include "cashbook/reversal.h"
#include "cashbook/seams.h"

#include "circ/circcheck.h"
#include "controls/inputhelpers.h"
#include "controls/spreadsheet.h"
#include "desk/frmCircMain.h"
#include "exports/basExport.h"
#include "platform/busycursor.h"
#include "platform/modal.h"
#include "printing/printwindows.h"
#include "runtime/basLibCommon.h"
#include "runtime/db.h"
#include "dialogs/gfrmCaller.h"
#include "runtime/printtable.h"
#include "runtime/textutil.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>

#include <memory>

using controls::SpreadSheet;
using namespace basLibCommon;

namespace cashbook {

namespace {
// These colours keep red in the lowest byte and blue in the highest, the reverse of the usual RGB
// notation.
constexpr controls::VbColor kRed = 0x0000FF;
constexpr controls::VbColor kDarkBlue = 0x800000;

// Column 2 is the reader name. subShowTotals leaves it empty in the summary rows, so this test
// keeps them out of details, reversals and receipts.
bool hasPayment(const SpreadSheet *g, int row) { return !g->text(2, row).isEmpty(); }

QVector<QStringList> dataRows(const SpreadSheet *g)
{
    QVector<QStringList> rows;
    rows.reserve(g->maxRows());
    for (int r = 1; r <= g->maxRows(); ++r) {
        QStringList cells;
        // Cell 0 is an empty filler, so that a cell's index equals its grid column.
        for (int c = 0; c <= kCols; ++c)
            cells << (c ? g->text(c, r) : QString());
        rows << cells;
    }
    return rows;
}

void writeRow(SpreadSheet *g, int r, const Row &row)
{
    for (int c = 1; c <= kCols; ++c) {
        g->setText(c, r, row.cells[c]);
        if (row.red)
            g->setForeColor(c, r, kRed);
    }
}
}

namespace {
// A fresh window at every opening, shown modally unless its loading failed (already reported).
template <class W, class... Args> void openDetail(frmMoneyAccount *caller, const QStringList &bills, Args... args)
{
    // The extra arguments go between the parent and the bills, as the detail constructors expect.
    // The window loads its data while being constructed, so loaded() can be asked right away, and
    // it is destroyed when this function returns.
    auto w = std::make_unique<W>(caller, args..., bills);
    if (w->loaded())
        platform::runModal(w.get());
}

void openPageDetail(frmMoneyAccount *caller, int k, const QStringList &bills)
{
    // Pages 0 and 1 have no detail window; spdAccountPage_DblClick stops at the same limit.
    switch (k) {
    case 2: openDetail<frmAccountVolt>(caller, bills); break;
    case 3: openDetail<frmAccountAmends>(caller, bills, QStringLiteral("Amends")); break;
    case 4: openDetail<frmAccountAmends>(caller, bills, QStringLiteral("Back")); break;
    case 5: openDetail<frmAccountE>(caller, bills, QStringLiteral("Ein")); break;
    case 6: openDetail<frmAccountE>(caller, bills, QStringLiteral("Ecancel")); break;
    case 7: openDetail<frmAccountAmends>(caller, bills, QStringLiteral("Rtn")); break;
    default: break;
    }
}

void saveList(SpreadSheet *g, QWidget *caller)
{
    // An export function set in Seams() replaces the normal file export.
    if (const auto &seam = Seams().ListExport)
        seam(g, caller);
    else
        basExport::SaveSpreadToFile(g, caller);
}
}

frmMoneyAccount::frmMoneyAccount(QWidget *parent) : QWidget(parent, Qt::Window)
{
    // The window deletes itself when closed, so it has to be created with new, and pointers to it
    // become invalid then.
    setAttribute(Qt::WA_DeleteOnClose);
    buildUi();

    for (int i = 0; i < 2; ++i)
        connect(optShow[i], &QRadioButton::clicked, this, &frmMoneyAccount::optShow_Click);
    for (int i = 0; i < 3; ++i)
        connect(optSel[i], &QRadioButton::clicked, this, [this, i] { optSel_Click(i); });
    for (int i = 0; i < 4; ++i)
        connect(optStatType[i], &QRadioButton::clicked, this, &frmMoneyAccount::optStatType_Click);
    // A new date changes the caption of the chosen period, so it runs the same handler as the
    // period options.
    connect(dtpYMD, &QDateEdit::dateChanged, this, &frmMoneyAccount::optStatType_Click);
    connect(chkWorker, &QCheckBox::clicked, this, &frmMoneyAccount::chkWorker_Click);
    connect(txtRedrCert, &QLineEdit::textChanged, this, &frmMoneyAccount::txt_Change);
    connect(txtBillNo, &QLineEdit::textChanged, this, &frmMoneyAccount::txt_Change);
    connect(cmdSeek, &QPushButton::clicked, this, &frmMoneyAccount::cmdSeek_Click);
    connect(cmdLstPrint, &QPushButton::clicked, this, &frmMoneyAccount::cmdLstPrint_Click);
    connect(cmdLstSave, &QPushButton::clicked, this, &frmMoneyAccount::cmdLstSave_Click);
    for (int k = 0; k < kPages; ++k) {
        connect(cmdBalance[k], &QPushButton::clicked, this, [this, k] { cmdBalance_Click(k); });
        connect(spdAccountPage[k], &SpreadSheet::clicked, this, [this, k](int c, int r) { spdAccountPage_Click(k, c, r); });
        connect(spdAccountPage[k], &SpreadSheet::doubleClicked, this,
                [this, k](int c, int r) { spdAccountPage_DblClick(k, c, r); });
        connect(cmdCheck[k], &QPushButton::clicked, this, [this, k] { cmdCheck_Click(k); });
        connect(cmdPagePrint[k], &QPushButton::clicked, this, [this, k] { cmdPagePrint_Click(k); });
        connect(cmdPageSave[k], &QPushButton::clicked, this, [this, k] { cmdPageSave_Click(k); });
    }
    connect(cmdAll, &QPushButton::clicked, lstWorker, &QListWidget::selectAll);
    connect(cmdNone, &QPushButton::clicked, lstWorker, &QListWidget::clearSelection);
    connect(cmdOK, &QPushButton::clicked, this, &frmMoneyAccount::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmMoneyAccount::cmdCancel_Click);
    // Escape acts as the chooser's cancel button as long as the focus is in picWorker or one of
    // its children.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), picWorker, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &frmMoneyAccount::cmdCancel_Click);

    Form_Load();
}

void frmMoneyAccount::place(QWidget *w, int x, int y, int wd, int ht, bool scaleHeight)
{
    w->setGeometry(x, y, wd, ht);
    // Keeps the design rectangle in units of 1/kTw pixel. Form_Resize computes from this stored
    // rectangle, so a widget placed by other means is not scaled.
    m_placed.append({w, QRect(x * kTw, y * kTw, wd * kTw, ht * kTw), scaleHeight});
}

void frmMoneyAccount::Form_Load()
{
    subInitForm();
    // setChecked() does not emit clicked(), so the handler has to be called by hand here and at
    // the similar places below.
    optSel[0]->setChecked(true);
    optSel_Click(0);
    for (QLabel *l : {lblAccountLstNum, lblAccountLstAmt})
        l->setVisible(false);
    for (int k = 0; k < kPages; ++k) {
        lblAccountPageNum[k]->setVisible(false);
        lblAccountPageAmt[k]->setVisible(false);
    }
    cboCert->addItem(QStringLiteral("证件号"));
    cboCert->addItem(QStringLiteral("条码号"));
    cboCert->setCurrentIndex(0);
    m_blnSelectAll = false;
    gfrmCaller = this;
}

void frmMoneyAccount::subInitForm()
{
    const QDate today = basLibCommon::DayOfText(GetSysInfo(1).toString());
    for (QDateEdit *d : {dtpYMD, dtpBgn, dtpEnd})
        d->setDate(today);
    optShow[0]->setChecked(true);
    optShow_Click();
    optStatType[2]->setChecked(true);
    optStatType_Click();
    stbAccountPage->setCurrentIndex(0);
    // Reaches the full list and the page grids in one pass, which means that they have to exist by
    // now. Row 0 holds the headings; the title list counts from 0 and the grid columns from 1.
    for (SpreadSheet *g : findChildren<SpreadSheet *>()) {
        g->setMaxRows(0);
        g->setOperationMode(SpreadSheet::ModeExtendedSelect);
        for (int c = 1; c <= kCols; ++c)
            g->setText(c, 0, GridTitles()[c - 1]);
    }
    spdAccountLst->setOperationMode(SpreadSheet::ModeExtendedSelect);

    gstrSql = QStringLiteral(" select wkr_name,") + QStringLiteral("        wkr_no ") + QStringLiteral(" from lib_worker ")
        + QStringLiteral(" where code1 like  ") + SqlStr(QStringLiteral("%4%")) + QStringLiteral(" order by wkr_no ");
    if (DbSelect(gstrSql, m_varWkrLst) < 0) {
        m_varWkrLst = QueryResult();
        ShowDbError();
        return;
    }
    if (m_varWkrLst.recordCount() == 0) {
        QApplication::restoreOverrideCursor();
        ShowMsg(QStringLiteral("ITJ008"));
    } else {
        lstWorker->clear();
        // List item i stands for result row i + 2, and cmdSeek_Click finds the worker number by
        // that position. Sorting the list or adding entries elsewhere would pick the wrong
        // workers.
        for (int r = 0; r < m_varWkrLst.recordCount(); ++r)
            lstWorker->addItem(m_varWkrLst.text(r + 2, 1) + QStringLiteral("  (") + m_varWkrLst.text(r + 2, 0) + u')');
    }
    cboPayType->clear();
    cboPayType->addItems(PayTypeNames());
    // This "no limit" entry has to stay last: cmdSeek_Click recognises it by its position and sets
    // no payment type for it.
    cboPayType->addItem(QStringLiteral("不限定"));
    cboPayType->setCurrentIndex(cboPayType->count() - 1);
}

// ---- query kinds and the worker chooser -------------------------------------------------------

void frmMoneyAccount::optSel_Click(int index)
{
    fraTime->setVisible(index == 0);
    fraTime->setEnabled(index == 0);
    fraBillNo->setVisible(index == 1);
    fraRedr->setVisible(index == 2);
    picWorker->setVisible(false);
    // Choosing the time query starts afresh with a single day and no worker filter; it needs no
    // typed text, so the search is available at once.
    if (index == 0) {
        optStatType[2]->setChecked(true);
        optStatType_Click();
        chkWorker->setChecked(false);
        chkWorker_Click(false);
        cmdSeek->setEnabled(true);
        return;
    }
    QLineEdit *box = index == 1 ? txtBillNo : txtRedrCert;
    (index == 1 ? optFront : optRedr)[0]->setChecked(true);
    box->clear();
    box->setFocus();
    // chosen with an arrow key, the option takes the focus after its click: the box takes it back
    QTimer::singleShot(0, box, [box] {
        if (box->isVisible())
            box->setFocus();
    });
    // clear() signals a change only if the box held text. Disabling the button here also covers a
    // box that was already empty; typing enables it again through txt_Change.
    cmdSeek->setEnabled(false);
}

void frmMoneyAccount::optStatType_Click()
{
    const bool range = optStatType[3]->isChecked();
    fraYMD->setVisible(!range);
    fraBgnEnd->setVisible(range);
    if (range)
        return;
    // The captions are cut from the full date text: from "2024年03月15日" the first 5 characters give
    // the year and the first 8 the year and month.
    const QString d = dtpYMD->date().toString(QStringLiteral("yyyy年MM月dd日"));
    if (optStatType[0]->isChecked())
        lblYMD->setText(QStringLiteral("当前选择:(年)") + d.left(5));
    else if (optStatType[1]->isChecked())
        lblYMD->setText(QStringLiteral("当前选择:(月)") + d.left(8));
    else
        lblYMD->setText(QStringLiteral("当前选择:(日)") + d);
}

void frmMoneyAccount::optShow_Click()
{
    const bool list = optShow[0]->isChecked();
    fraAccountLst->setVisible(list);
    stbAccountPage->setVisible(!list);
}

void frmMoneyAccount::chkWorker_Click(bool on)
{
    picWorker->setVisible(on);
    if (on) {
        picWorker->raise();
        lstWorker->setFocus();  // the choice goes on by keys where it is made
    }
    // No search can be started while the chooser is open; closeWorkerChooser enables the button
    // again.
    cmdSeek->setEnabled(!on);
}

void frmMoneyAccount::closeWorkerChooser()
{
    // Has to be asked before hiding, since a hidden widget loses the focus. The focus moves to the
    // check box only if it was inside the chooser, so a click into another box is not disturbed.
    const bool focusInside = picWorker->isAncestorOf(QApplication::focusWidget());
    picWorker->setVisible(false);
    cmdSeek->setEnabled(true);
    if (focusInside)
        chkWorker->setFocus();
}

void frmMoneyAccount::cmdOK_Click()
{
    // An empty choice is refused and the chooser stays open; leaving without a worker goes through
    // cancel, which clears the check box.
    if (lstWorker->selectedItems().isEmpty()) {
        ShowMsg(QStringLiteral("E尚未选择工作人员!"));
        return;
    }
    closeWorkerChooser();
}

void frmMoneyAccount::cmdCancel_Click()
{
    // The selected names may stay marked in the list: the query looks at them only while this box
    // is checked.
    chkWorker->setChecked(false);
    closeWorkerChooser();
}

void frmMoneyAccount::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    // A click beside the open chooser confirms the choice. With the box checked and no worker
    // selected the chooser stays open, so the filter cannot be left on but empty this way.
    if (picWorker->isHidden() || (chkWorker->isChecked() && lstWorker->selectedItems().isEmpty()))
        return;
    closeWorkerChooser();
}

void frmMoneyAccount::txt_Change(const QString &text) { cmdSeek->setEnabled(!text.trimmed().isEmpty()); }

// ---- the query --------------------------------------------------------------------------------

void frmMoneyAccount::cmdSeek_Click()
{
    for (QLineEdit *box : {txtRedrCert, txtBillNo}) {
        const QString t = box->text().trimmed().toUpper();
        if (box->text() != t) {
            const QSignalBlocker quiet(box);  // keeps 查询 as the text decided it
            box->setText(t);
        }
    }
    Query q;
    q.kind = optSel[0]->isChecked() ? Query::Time : optSel[1]->isChecked() ? Query::Bill : Query::Reader;
    // The option's index is used directly as the Period value, so the buttons and the enumeration
    // have to keep the same order.
    for (int i = 0; i < 4; ++i)
        if (optStatType[i]->isChecked())
            q.period = Query::Period(i);
    q.date = dtpYMD->date();
    q.begin = dtpBgn->date();
    q.end = dtpEnd->date();
    if (!RangeValid(q)) {
        ShowMsg(QStringLiteral("时间区间选择错误!"));
        return;
    }
    // Without the check box, or for a bill or reader query, the worker list of the query stays
    // empty.
    if (q.kind == Query::Time && chkWorker->isChecked())
        for (int i = 0; i < lstWorker->count(); ++i)
            if (lstWorker->item(i)->isSelected())
                q.workers << m_varWkrLst.text(i + 2, 1);
    // Bill and reader queries have their own three match options; the index of the checked one
    // becomes q.match.
    QRadioButton *const *match = q.kind == Query::Bill ? optFront : optRedr;
    for (int i = 0; i < 3; ++i)
        if (match[i]->isChecked())
            q.match = i;
    q.text = q.kind == Query::Bill ? txtBillNo->text() : txtRedrCert->text();
    q.byCardBarcode = cboCert->currentIndex() == 1;
    if (cboPayType->currentIndex() >= 0 && cboPayType->currentIndex() < cboPayType->count() - 1)
        q.payType = cboPayType->currentIndex();

    gstrSql = QuerySql(q);
    platform::BusyCursor busy;
    QueryResult result;
    if (DbSelect(gstrSql, result) < 0) {
        // The busy cursor is taken back first, so that the error message does not appear under it.
        busy.release();
        ShowDbError();
        return;
    }
    // The stored result is replaced only after success. A failed query thus leaves the grids and
    // the records they refer to in step.
    m_varAccountLst = result;
    // The order matters: the totals are summed from the grid rows written here. Running
    // subShowTotals twice without refilling would count its own summary rows as data.
    subShowAccountLst();
    subShowTotals();
    cmdLstPrint->setEnabled(spdAccountLst->maxRows() > 0);
    cmdLstSave->setEnabled(spdAccountLst->maxRows() > 0);
    for (int k = 0; k < kPages; ++k) {
        cmdPagePrint[k]->setEnabled(spdAccountPage[k]->maxRows() > 0);
        cmdPageSave[k]->setEnabled(spdAccountPage[k]->maxRows() > 0);
    }
}

void frmMoneyAccount::subShowAccountLst()
{
    QVector<SpreadSheet *> grids{spdAccountLst};
    for (SpreadSheet *g : spdAccountPage)
        grids << g;
    for (SpreadSheet *g : grids) {
        // Drawing is held back while the grids are filled, and switched on again at the end.
        g->setRedraw(false);
        g->setMaxRows(0);
    }
    const int n = m_varAccountLst.recordCount();
    QVector<Row> rows;
    rows.reserve(n);
    std::array<QVector<int>, kPages> onPage;
    for (int r = 0; r < n; ++r) {
        rows << PaymentRow(m_varAccountLst, r + 2);
        // A negative page means that the payment belongs to no page grid; it then appears in the
        // full list alone.
        const int k = ItemPage(m_varAccountLst.text(r + 2, 3));
        if (k >= 0)
            onPage[k] << r;
    }
    spdAccountLst->setMaxRows(n);
    for (int r = 0; r < n; ++r)
        writeRow(spdAccountLst, r + 1, rows[r]);
    // Remembers which record each page row shows. If a page holds records 0, 3 and 7, its grid row
    // 2 is record 3, which is row 5 of the result. cmdBalance_Click needs this to find the entry's
    // key.
    m_pageRecords = onPage;
    for (int k = 0; k < kPages; ++k) {
        spdAccountPage[k]->setMaxRows(int(onPage[k].size()));
        for (int i = 0; i < onPage[k].size(); ++i)
            writeRow(spdAccountPage[k], i + 1, rows[onPage[k][i]]);
    }
    for (SpreadSheet *g : grids)
        g->setRedraw(true);
}

void frmMoneyAccount::subShowTotals()
{
    const auto total = [](SpreadSheet *g, QLabel *count, QLabel *amount, bool list) {
        count->setVisible(true);
        amount->setVisible(true);
        // The sum is taken before the summary rows are added, so t.rows counts data rows.
        const Totals t = Sum(dataRows(g));
        if (t.rows == 0) {
            // an empty grid shows no totals of an earlier query
            count->setText(kCountCaption);
            amount->setText(kAmountCaption);
            amount->setToolTip(QString());
            return;
        }
        count->setText(CountLabel(t, list));
        amount->setText(AmountLabel(t, list));
        amount->setToolTip(amount->text());  // the whole equation where the label shows only its start
        g->setRedraw(false);
        // The summary goes directly below the data: after 10 payments it starts in row 11.
        // kSummaryRows has to cover the rows that SummaryRows() returns. Columns other than 1, 5,
        // 6 and 7 stay empty, which is what hasPayment relies on.
        g->setMaxRows(t.rows + kSummaryRows);
        int r = t.rows;
        for (const SummaryRow &s : SummaryRows(t)) {
            ++r;
            g->setText(1, r, s.c1);
            g->setText(5, r, s.c5);
            g->setText(6, r, s.c6);
            g->setText(7, r, s.c7);
            for (int c : {1, 5, 7})
                g->setForeColor(c, r, kDarkBlue);
            g->setForeColor(6, r, kRed);
        }
        g->setRedraw(true);
    };
    total(spdAccountLst, lblAccountLstNum, lblAccountLstAmt, true);
    for (int k = 0; k < kPages; ++k)
        total(spdAccountPage[k], lblAccountPageNum[k], lblAccountPageAmt[k], false);
}

// ---- page marks and details -------------------------------------------------------------------

void frmMoneyAccount::spdAccountPage_Click(int k, int col, int row)
{
    SpreadSheet *g = spdAccountPage[k];
    // A click on a summary row takes its mark away again.
    if (row > 0 && !hasPayment(g, row))
        g->setRowSelected(row, false);
    // The corner cell marks or unmarks the whole page. The state is one flag shared by the page
    // grids, so after a change of page the first click may unmark instead of mark.
    if (col == 0 && row == 0) {
        m_blnSelectAll = !m_blnSelectAll;
        g->selectAllRows(m_blnSelectAll);
    }
    if (g->maxRows() > 0) {
        cmdCheck[k]->setEnabled(g->selectedRowCount() > 0);
        cmdBalance[k]->setEnabled(g->selectedRowCount() > 0);
    }
}

void frmMoneyAccount::spdAccountPage_DblClick(int k, int col, int row)
{
    Q_UNUSED(col);
    SpreadSheet *g = spdAccountPage[k];
    // Earlier marks are dropped, so that the details opened are those of the double-clicked row
    // alone.
    g->selectAllRows(false);
    if (k <= 1 || g->maxRows() == 0 || row < 1)
        return;
    if (hasPayment(g, row)) {
        g->setRowSelected(row, true);
        cmdCheck_Click(k);
    }
}

void frmMoneyAccount::cmdCheck_Click(int k)
{
    SpreadSheet *g = spdAccountPage[k];
    QStringList bills;
    for (int r = 1; r <= g->maxRows(); ++r) {
        if (!g->rowSelected(r))
            continue;
        // Select-all marks the summary rows too. They are unmarked here and add no bill; for a
        // payment row column 8 gives the bill number.
        if (!hasPayment(g, r))
            g->setRowSelected(r, false);
        else
            bills << g->text(8, r);
    }
    if (const DetailOpener &open = Seams().DetailOpeners[k])
        open(this, bills);
    else
        openPageDetail(this, k, bills);
}

void frmMoneyAccount::cmdBalance_Click(int k)
{
    SpreadSheet *g = spdAccountPage[k];
    // A reversal concerns exactly one entry, so the number of marks is checked before the user's
    // right and before the row is searched.
    const int marked = g->selectedRowCount();
    if (marked > 1) {
        ShowMsg(QStringLiteral("E只允许选择一条需红冲记录"));
        return;
    }
    if (marked == 0) {
        ShowMsg(QStringLiteral("E请选择一条需红冲记录"));
        return;
    }
    if (!CheckModuleRight(QStringLiteral("4038"), 0, true))
        return;
    int row = 1;
    while (row <= g->maxRows() && !g->rowSelected(row))
        ++row;
    if (row > g->maxRows())
        return;
    // Column 5 is the amount paid. An empty, zero or negative amount is refused, as is a bill
    // number that BillReversible rejects.
    const QString debit = g->text(5, row);
    // a summary row (no reader name) is no payment, however it got marked
    if (!BillReversible(g->text(8, row)) || !hasPayment(g, row) || debit.isEmpty()
        || Money::parse(debit) <= Money()) {
        ShowMsg(QStringLiteral("E该账目不能做红冲处理"));
        return;
    }
    frmChkBalance dlg(this);
    // Grid columns 1 to 10 fill boxes 0 to 9, including the hidden box 5, which gets column 6.
    for (int c = 1; c <= 10; ++c)
        dlg.txtChk[c - 1]->setText(g->text(c, row));
    dlg.txtBalance[0]->clear();
    dlg.txtBalance[1]->setText(ProposedBill(g->text(8, row)));
    // The proposed number is derived from the entry's own bill number, so finding it in use is
    // taken as a sign of an earlier reversal, and the dialog is not opened.
    if (basLTFunc::IsBillNoUsed(dlg.txtBalance[1]->text()) > 0) {
        ShowMsg(QStringLiteral("E该账目已存在红冲处理记录"));
        return;
    }
    // Grid row 1 is index 0 of the page's records, and the result's first record is row 2. The key
    // is read from result column 11, because it is not among the columns copied into the dialog.
    dlg.entryKey = m_varAccountLst.text(m_pageRecords[k].value(row - 1) + 2, 11);
    dlg.txtBalance[2]->setText(gstrWkrNo);
    dlg.txtBalance[3]->clear();
    platform::runModal(&dlg);
}

// ---- printing and export ----------------------------------------------------------------------

void frmMoneyAccount::printList(SpreadSheet *grid, const QString &report, const QString &title, const QString &count,
                                const QString &amount)
{
    platform::BusyCursor busy;
    // Row 0 supplies the print headings, which may differ from the grid's. The table runs to the
    // last grid row, so the summary rows are printed with the payments.
    const printing::Report list{
        .table = printing::GridTable({.lastRow = grid->maxRows(),
                                      .cols = kCols,
                                      .text = [grid](int r, int c) { return r == 0 ? PrintTitles()[c - 1] : grid->text(c, r); }}),
        .name = report,
        .captions = {printing::LibraryTitle(title), QString(), QString(), printing::DateLine(), printing::WorkerLine(),
                     count, amount},
        .emptyOpens = true};
    busy.release();
    printing::ShowReport(list);
}

void frmMoneyAccount::cmdLstPrint_Click()
{
    printList(spdAccountLst, QStringLiteral("账目清单_列表"), QStringLiteral("流水账目清单"), lblAccountLstNum->text(),
              lblAccountLstAmt->text());
}

void frmMoneyAccount::cmdPagePrint_Click(int k)
{
    SpreadSheet *g = spdAccountPage[k];
    // The question is asked only when rows are marked. Declining it does not cancel the printing
    // but goes on to the list of the whole page.
    if (g->selectedRowCount() >= 1 && ShowMsg(QStringLiteral("Q是否打印选中记录交款单据(取消则打印全部列表)?")) == 1) {
        PrtTable receipts;
        {
            // The inner block ends the busy cursor before a message or the slip window opens.
            platform::BusyCursor busy;
            // the grid's columns are the receipt's, in their order
            static_assert(kCols + 1 == printing::PrintCol::Kind);
            receipts = printing::GridTable(
                {.lastRow = g->maxRows(),
                 .cols = printing::PrintCol::Kind,
                 .text = [g](int r, int c) {
                     // The Kind column lies one past the grid's columns, so its heading is fetched
                     // with value(), which returns an empty text where the title list is shorter.
                     // In the other rows it carries the slip kind instead of grid text.
                     return r == 0 ? PrintTitles().value(c - 1)
                            : c == printing::PrintCol::Kind ? printing::SlipKind::Print
                                                            : g->text(c, r);
                 },
                 .keep = [g](int r) { return g->rowSelected(r) && hasPayment(g, r); }});
        }
        // Happens when the marks are on summary rows alone, since the filter above keeps none of
        // them.
        if (receipts.rowBound() < 1) {
            ShowMsg(QStringLiteral("W请选中需要打印的记录"));
            return;
        }
        printing::ShowSlip(receipts, QStringLiteral("读者交款单"));
        return;
    }
    printList(g, QStringLiteral("账目清单_分类") + QString::number(k), FrameCaption(k) + QStringLiteral("账目清单"),
              lblAccountPageNum[k]->text(), lblAccountPageAmt[k]->text());
}

void frmMoneyAccount::cmdLstSave_Click() { saveList(spdAccountLst, this); }

void frmMoneyAccount::cmdPageSave_Click(int k)
{
    saveList(spdAccountPage[k], this);
}

// ---- layout -----------------------------------------------------------------------------------

void frmMoneyAccount::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmMoneyAccount::Form_Resize()
{
    // The size of a minimised window is no basis for a layout, so the last one is kept.
    if (isMinimized() || (frmCircMain::exists() && frmCircMain::instance()->isMinimized()))
        return;
    // The window size is converted to design units before the margins are taken off, and held at 0
    // for a very small window.
    const int cw = qMax(0, width() * kTw - 150), ch = qMax(0, height() * kTw - 400);
    if (cw == 0 || ch == 0)
        return;  // nothing to scale against; the next real size lays the window out again
    setUpdatesEnabled(false);
    hcMoneyAccount->setGeometry(0, 0, cw / kTw, ch / kTw);
    const double rw = double(cw) / kBaseWidth, rh = double(ch) / kBaseHeight;
    // Scaling starts from the design rectangle and not from the current one, so rounding errors do
    // not add up over many resizes. With rw = 1.5 a design x of 3000 becomes 4500, divided by kTw
    // for pixels. Widgets without scaleHeight keep their design height, though their top edge
    // still moves with rh.
    for (const Placed &p : m_placed) {
        const QRect &d = p.design;
        const int h = p.scaleHeight ? int(d.height() * rh) : d.height();
        p.w->setGeometry(int(d.x() * rw) / kTw, int(d.y() * rh) / kTw, int(d.width() * rw) / kTw, h / kTw);
    }
    setUpdatesEnabled(true);
    update();
}

}
