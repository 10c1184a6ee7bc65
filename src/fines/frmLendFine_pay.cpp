// The overdue-fine dialog's money buttons: settling the selected fines, waiving them, and the small
// handlers of the pay-kind box, the points box and Cancel.
#include "fines/frmLendFine.h"

#include "controls/spreadsheet.h"
#include "desk/deskglobals.h"
#include "desk/deskservices.h"
#include "desk/upcalls.h"
#include "dialogs/windowkit.h"
#include "fines/finecalc.h"
#include "fines/fineservices.h"
#include "fines/paychannels.h"
#include "runtime/basLibCommon.h"
#include "runtime/raisederror.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

using namespace basLibCommon;
using namespace basZE1Main;

QVector<int> frmLendFine::selectedRows() const
{
    QVector<int> rows;
    // Grid rows count from 1, so the result is in list order, and it is empty when nothing is
    // selected.
    for (int r = 1; r <= spdFine->maxRows(); ++r)
        if (spdFine->rowSelected(r))
            rows << r;
    return rows;
}

// Points are not a pay kind of their own here: choosing them only shows a hint and puts the box
// back, because they are taken through chkCredit next to another kind.
void frmLendFine::cboFineType_Click()
{
    const bool pointsRefused = cboFineType->currentText() == QStringLiteral("积分抵扣");
    if (pointsRefused) {
        ShowMsg(QStringLiteral("I请直接勾选左下角积分抵扣处理!"));
        // The desk's own pay mode is restored only if it is a valid index and not points itself.
        // In a box of four kinds, mode 2 (if that is not points) gives 2, while -1 or 4 gives 0.
        const int back = gintPayMode >= 0 && gintPayMode < cboFineType->count() && gintPayMode != fines::PayPoints
            ? gintPayMode
            : 0;
        cboFineType->setCurrentIndex(back);
    }
    // Reads the index after a possible set-back, so the box matches the kind that really stays
    // chosen.
    chkCard->setVisible(!gstrCardPay.isEmpty() && cboFineType->currentIndex() == fines::PayCard && gintCard == 1);
    // the kind set back above has said so already
    if (!pointsRefused)
        fines::NoCardAgentNoticeOnChoice(cboFineType->currentIndex());
}

void frmLendFine::chkCredit_Click()
{
    txtCredit->setEnabled(chkCredit->isChecked());
    if (chkCredit->isChecked()) {
        // The rate is added, so a negative rate acts as the least balance needed: 80 points with a
        // rate of -100 give -20 and are refused, 100 points give 0 and pass. The initial -99999999
        // refuses practically everyone, and a label that is not a number counts as 0.
        if (lblCredit->text().toLongLong() + m_lngPointRate < 0) {
            ShowMsg(QStringLiteral("E积分不足"));
            txtCredit->setEnabled(false);
            chkCredit->setChecked(false);  // runs the cleared branch
            return;
        }
        tmrCredit->start();
        txtCredit->setText(QStringLiteral("0"));
        txtCredit->selectAll();
        txtCredit->setFocus();
        return;
    }
    // Without points the full amount last proposed or entered is due again. The points' value in
    // lblRemark must return to 0 as well, since paymentForm reads it from there.
    txtTrueFineExceed->setText(m_payIn.text());
    lblRemark->setText(QStringLiteral("0"));
    lblPrint->setText(QStringLiteral("本次实际支付(元)： ") + txtTrueFineExceed->text());
    tmrCredit->stop();
}

void frmLendFine::cmdCancel_Click()
{
    reject();
}

void frmLendFine::cmdOK_Click()
{
    if (dialogs::refuseWhenBusy(m_settling))
        return;
    // Set before matchPoints, whose message box keeps handling events, so a second click meanwhile
    // is turned away above.
    dialogs::BusyGuard busy(this, m_settling);
    // points typed since the timer last looked are valued now, or the reader would give up points the
    // booked value does not match
    if (chkCredit->isChecked() && !matchPoints(true)) {
        if (busy)
            txtCredit->setFocus();
        return;
    }
    pay(fines::PaymentWhat::SettleFines);
}

void frmLendFine::cmdCancelExceed_Click()
{
    if (dialogs::refuseWhenBusy(m_settling))
        return;
    dialogs::BusyGuard busy(this, m_settling);
    pay(fines::PaymentWhat::WaiveFines);
}

fines::PaymentForm frmLendFine::paymentForm(fines::PaymentWhat what) const
{
    fines::PaymentForm f;
    f.what = what;
    f.kind = cboFineType->currentIndex();
    f.kindText = cboFineType->currentText();
    // A tick left on the box after it was hidden by another pay kind does not count.
    f.qrCard = chkCard->isVisible() && chkCard->isChecked();
    f.certId = gstrCurCertId;
    f.card = m_redr_cert_id;
    f.billCard = gstrSeekRedrCertId;
    f.name = m_strRedrName;
    f.bill = txtBillNo->text();
    f.remark = txtRemark->text();
    f.balanceShown = lblOB->text();
    f.amount = txtTrueFineExceed->text();
    f.payable = m_payable;
    f.maxPay = m_maxPay;
    f.chosenCount = m_intCount;
    f.credit = chkCredit->isChecked();
    f.points = txtCredit->text();
    f.pointsValue = lblRemark->text();
    for (int r : selectedRows()) {
        // Grid row and result row are numbered differently, so m_varFine must be read with i and
        // the grid with r.
        const int i = resultRowOf(r);
        fines::ChosenFine c;
        c.propNo = m_varFine.text(i, FPropNo);
        c.lendDate = m_varFine.text(i, FLendDate);
        c.marcRecNo = m_varFine.text(i, FMarcRecNo);
        c.location = spdFine->text(ColLocation, r);
        c.remark = m_varFine.text(i, FRemark);
        c.fineAmt = m_varFine.at(i, FFineAmt);
        // One entry more than there are columns, so cells is indexed by grid column: 11 entries
        // for 10 columns, with cells[0] left empty.
        c.cells.resize(ColCount + 1);
        for (int col = 1; col <= ColCount; ++col)
            c.cells[col] = spdFine->text(col, r);
        f.fines << c;
    }
    return f;
}

// Runs a settlement or waiver on a copy of the form's values. The dialog may be destroyed while
// the job runs, so everything after that, the callbacks included, goes through the QPointer, which
// is then null.
void frmLendFine::pay(fines::PaymentWhat what)
{
    QPointer<frmLendFine> self(this);
    const bool settling = what == fines::PaymentWhat::SettleFines;
    try {
        fines::RecordOnlyNotice(cboFineType->currentIndex());
        fines::PaymentJob job(paymentForm(what), fines::PaymentDesk::fromGlobals());
        job.setInet(inetGeneral);
        job.screen.bill = [self](const QString &bill) {
            if (self)
                self->txtBillNo->setText(bill);
        };
        if (settling)
            job.screen.amount = [self](const QString &amount) {
                if (self)
                    self->txtTrueFineExceed->setText(amount);
            };
        job.screen.gone = [self] { return self.isNull(); };
        {
            // The inner block ends this guard before showPayment, which sets the waive button's
            // state itself and may unload the window.
            fines::ButtonsOff off{settling ? cmdOK : cmdCancelExceed, cmdCancel};
            job.run();
        }
        if (self)
            showPayment(job);
    } catch (const RaisedError &e) {
        basLTMore::ReportTransactionError(e.error());
        if (self) {
            QWidget *w = this;
            UnloadForm(w);
        }
    }
}

void frmLendFine::showPayment(const fines::PaymentJob &job)
{
    switch (job.focus) {
    case fines::PayBox::Amount:
        txtTrueFineExceed->setFocus();
        break;
    case fines::PayBox::Points:
        txtCredit->setFocus();
        break;
    case fines::PayBox::Bill:
        txtBillNo->setFocus();
        break;
    case fines::PayBox::None:
        break;
    }
    if (job.clearBill)
        txtBillNo->clear();
    // A stored settlement closes the window even if the job did not ask for it. Nothing of the
    // dialog may be used after the unload, hence the return.
    if (job.closeWindow || (job.stored && job.form.what == fines::PaymentWhat::SettleFines)) {
        QWidget *w = this;
        UnloadForm(w);
        return;
    }
    if (job.stored) {
        // the waiver: the list again, without the rows it closed
        cmdCancelExceed->setEnabled(false);
        txtRemark->clear();
        bool flag = true;
        // The reload may find no open fine and leave no window, so the instance is checked before
        // the focus is set.
        initShowForm(flag);
        // back from the waiver and its slip the next scan goes into the bill box, not onto a button,
        // also when nothing is left to list
        if (frmLendFine::exists())
            txtBillNo->setFocus();
    }
}
