// Saving the violation form: the boxes read into a payment, the payment run with the buttons off, the
// form closed once it is stored.
#include "fines/frmVoltEdit.h"

#include "desk/deskglobals.h"
#include "desk/deskservices.h"
#include "dialogs/windowkit.h"
#include "fines/fineservices.h"
#include "fines/paychannels.h"
#include "fines/paymentjob.h"
#include "fines/voltrecords.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"
#include "runtime/raisederror.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using namespace basLibCommon;
using namespace basZE1Main;
using namespace fines;

namespace {
// Must equal the offset intFillCbo uses when it fills the lists; otherwise the location code is
// read from a neighbouring row.
constexpr int kRow = 2;
// The same positions in txtRedrVolt as in the form's main source; a change there has to be
// repeated here.
enum { BCert = 0, BProp = 3, BAmount = 5, BPayTime = 6, BBill = 7, BEnd = 8, BRemark = 11, BPoints = 12 };
}

// Runs one save at a time. The form may be destroyed while the save is running, so it is watched
// by a QPointer and asked about before it is touched again.
void frmVoltEdit::cmdOK_Click()
{
    if (dialogs::refuseWhenBusy(m_saving))
        return;
    QPointer<frmVoltEdit> self(this);
    try {
        // Declared inside the try block, so the guard has ended before the handler below reports
        // the error and unloads the form.
        dialogs::BusyGuard busy(this, m_saving);
        save();
    } catch (const RaisedError &e) {
        // The violation list must not go on to recount and commit after an error, so the flag is
        // cleared before the report.
        gblnVoltSaved = false;
        basLTMore::ReportTransactionError(e.error());
        if (self) {
            QWidget *w = this;
            UnloadForm(w);
        }
    }
}

void frmVoltEdit::save()
{
    const int kind = cboFineType->currentIndex();
    RecordOnlyNotice(kind);
    // intCheckValidity reads this to decide whether the prepayment has to cover the amount, so it
    // is set before the check.
    m_strPayType = QString::number(kind);
    if (intCheckValidity() < 0)
        return;

    // The boxes are read only now, because the check may have corrected them. The job works from
    // these values, not from the form.
    PaymentForm f;
    f.what = PaymentWhat::SaveViolation;
    f.kind = kind;
    f.kindText = cboFineType->currentText();
    // A tick set earlier survives when the box is hidden by a change of kind, so a hidden box
    // counts as unticked.
    f.qrCard = !chkCard->isHidden() && chkCard->isChecked();
    f.certId = txtRedrVolt[BCert]->text();
    f.bill = txtRedrVolt[BBill]->text();
    f.remark = txtRedrVolt[BRemark]->text();
    f.amount = txtRedrVolt[BAmount]->text();
    f.points = txtRedrVolt[BPoints]->text();
    f.deal = m_meVoltDeal;
    f.listed = m_varVoltArray;
    f.propText = txtRedrVolt[BProp]->text();
    f.voltTypeText = cboVoltType->currentText();
    f.endText = txtRedrVolt[BEnd]->text().trimmed();
    VoltForm &v = f.volt;
    // The listed punish date with its time, not the shortened text of the box. A new violation has
    // none yet.
    v.punishDate = m_meVoltDeal == 1 ? m_varVoltArray.value(VPunishDate).toString() : QString();
    v.voltCode = voltCode();
    v.propNo = f.propText.trimmed();
    const int loca = cboLocation->currentIndex();
    v.location = loca < 0 ? QString() : basCodeFunc::gvarLocation.text(loca + kRow, 0);
    v.amountText = f.amount.trimmed();
    v.payNow = chkOverFine->isChecked();
    v.payTime = txtRedrVolt[BPayTime]->text();
    // intCheckValidity has refused an unreadable date already, so this fallback is left with an
    // empty one.
    if (!ReadDate(f.endText, v.endDate))
        v.endDate = f.endText;
    v.state = strGetOperResult();
    v.worker = gstrWkrNo;
    v.credit = chkCredit->isChecked();
    v.points = f.points.toLongLong();
    // A box disabled on a change holds a penalty paid before: it is not paid again.
    f.paidNow = v.payNow && (m_meVoltDeal != 1 || chkOverFine->isEnabled());

    QPointer<frmVoltEdit> self(this);
    PaymentJob job(f, PaymentDesk::fromGlobals());
    job.screen.gone = [self] { return self.isNull(); };
    {
        // The scope keeps the buttons off just for the run of the job.
        ButtonsOff off{cmdOK, cmdCancel};
        job.run();
    }
    // If nothing was stored, the form stays open with its contents and gblnVoltSaved stays false.
    if (!job.stored)
        return;
    // Set before asking whether the form still exists: what has been stored counts even if the
    // window has gone.
    gblnVoltSaved = true;
    if (!self)
        return;
    QWidget *w = this;
    UnloadForm(w);
}
