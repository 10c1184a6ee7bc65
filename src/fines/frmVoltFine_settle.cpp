// The violation list's settlement: every penalty of the list paid under one bill number, run as a
// payment with the buttons off; the list closes once it is stored.
#include "fines/frmVoltFine.h"

#include "desk/deskglobals.h"
#include "desk/deskservices.h"
#include "dialogs/windowkit.h"
#include "fines/fineservices.h"
#include "fines/paychannels.h"
#include "fines/paymentjob.h"
#include "runtime/basLibCommon.h"
#include "runtime/raisederror.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using namespace basLibCommon;
using namespace basZE1Main;
using namespace fines;

void frmVoltFine::cmdHandOver_Click()
{
    if (dialogs::refuseWhenBusy(m_busy))
        return;
    dialogs::BusyGuard busy(this, m_busy);
    try {
        settle();
    } catch (const RaisedError &e) {
        basLTMore::ReportTransactionError(e.error());
        if (busy) {
            QWidget *w = this;
            UnloadForm(w);
        }
    }
}

void frmVoltFine::settle()
{
    const int kind = cboFineType->currentIndex();
    RecordOnlyNotice(kind);

    PaymentForm f;
    f.what = PaymentWhat::SettleViolations;
    f.kind = kind;
    f.kindText = cboFineType->currentText();
    f.qrCard = !chkCard->isHidden() && chkCard->isChecked();
    f.certId = gstrCurCertId;
    f.card = m_redr_cert_id;
    f.billCard = m_redr_cert_id;
    f.bill = txtBillNoVolt->text();
    f.remark = txtRemarkVolt->text();
    f.balanceShown = lblOB->text();
    f.violations = m_varVolt;
    f.totalText = txtTotalFine->text();

    QPointer<frmVoltFine> self(this);
    PaymentJob job(f, PaymentDesk::fromGlobals());
    job.screen.bill = [self](const QString &bill) {
        if (self)
            self->txtBillNoVolt->setText(bill);
    };
    job.screen.gone = [self] { return self.isNull(); };
    {
        // every button is off while it runs, each back to its own state after
        ButtonsOff off{cmdHandOver, cmdAdd, cmdFrozenEnd, cmdCancelVolt, cmdCancel};
        job.run();
    }
    if (!self)
        return;
    if (job.focus == PayBox::Bill)
        txtBillNoVolt->setFocus();
    if (job.clearBill)
        txtBillNoVolt->clear();
    if (job.reload)
        initShowForm();
    if (job.stored) {
        QWidget *w = this;
        UnloadForm(w);
    }
}
