// Saving the violation form: the violation, its log entry and workload, and for a penalty paid at once
// the cash-book row, the prepayment and the payment itself, last, in one transaction.
#include "fines/frmVoltEdit.h"

#include "desk/deskglobals.h"
#include "desk/deskservices.h"
#include "desk/lockwait.h"
#include "fines/fineservices.h"
#include "fines/paychannels.h"
#include "fines/voltrecords.h"
#include "readerid/readerkeys.h"
#include "readerid/readerviolations.h"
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
constexpr int kRow = 2;
enum { BCert = 0, BProp = 3, BAmount = 5, BPayTime = 6, BBill = 7, BEnd = 8, BRemark = 11, BPoints = 12 };

// A refused lock: the transaction ended, the refusal reported, the other desk waited for.
void lockRefused(const QString &lockSql)
{
    const long oraErr = gudtDbError.OraErrNo;
    const DbErrorState pending = gudtDbError;
    DbRollback();
    gudtDbError = pending;
    ShowDbError();
    if (oraErr == 54)
        basLTMore::WaitForLock(lockSql);
}
}

void frmVoltEdit::cmdOK_Click()
{
    if (m_saving)
        return;
    QPointer<frmVoltEdit> self(this);
    try {
        Busy busy(m_saving);
        save();
    } catch (const RaisedError &e) {
        gblnVoltSaved = false;
        basLTMore::ReportTransactionError(e.error());
        if (self) {
            cmdOK->setEnabled(true);
            cmdCancel->setEnabled(true);
            QWidget *w = this;
            UnloadForm(w);
        }
    }
}

void frmVoltEdit::save()
{
    const int kind = cboFineType->currentIndex();
    RecordOnlyNotice(kind);
    m_strPayType = QString::number(kind);
    if (intCheckValidity() < 0)
        return;
    const QString state = strGetOperResult();
    const bool ticked = chkOverFine->isChecked();
    if (ticked) {
        if (!CheckModuleRight(QStringLiteral("4048"), 0, true))
            return;
        if (ShowMsg(QStringLiteral("WLT284")) != 1)
            return;
    }
    const bool change = m_meVoltDeal == 1;
    // A box disabled on a change holds a penalty paid before: it is not paid again.
    const bool paidNow = ticked && (!change || chkOverFine->isEnabled());
    Money amount;
    PlainAmount(txtRedrVolt[BAmount]->text().trimmed(), amount);
    const Money paid = paidNow ? amount : Money();

    QPointer<frmVoltEdit> self(this);
    cmdOK->setEnabled(false);
    cmdCancel->setEnabled(false);
    auto reenable = [&] {
        if (self) {
            cmdOK->setEnabled(true);
            cmdCancel->setEnabled(true);
        }
    };
    DbBeginTrans();
    if (m_meVoltDeal != 0 && m_meVoltDeal != 1) {
        reenable();
        if (DbCommitTrans() != 0) {
            ShowDbError();
            return;
        }
        gblnVoltSaved = true;
        QWidget *w = this;
        UnloadForm(w);
        return;
    }

    const QString certId = txtRedrVolt[BCert]->text();
    const QString bill = txtRedrVolt[BBill]->text().trimmed();
    const QString remark = txtRedrVolt[BRemark]->text().trimmed();
    QString newBalance;
    if (paidNow && kind == PayPrepay) {
        // The balance as it stands, under the reader's lock: another desk may have used it since.
        gstrSql = QStringLiteral(" SELECT obligate FROM reader WHERE cert_id = ") + SqlStr(certId)
            + QStringLiteral(" FOR UPDATE NOWAIT");
        const QString lockSql = gstrSql;
        QueryResult reader;
        if (DbSelect(lockSql, reader) < 0) {
            lockRefused(lockSql);
            reenable();
            return;
        }
        const Money balance = Money::of(reader.at(kRow, 0));
        if (balance - paid < Money()) {
            DbRollback();
            ShowMsg(QStringLiteral("ELT180"));
            reenable();
            return;
        }
        newBalance = (balance - paid).text();
    }
    if (change && paidNow) {
        // Paying a change of a row the list showed: another desk may have settled or changed it since.
        gstrSql = QStringLiteral(" SELECT volt_deal_flag, real_fine_amt, fine_date FROM reader_volt_lst WHERE cert_id = ")
            + SqlStr(m_varVoltArray.value(VCertId)) + QStringLiteral(" AND punish_date = ")
            + SqlStr(m_varVoltArray.value(VPunishDate))
            + QStringLiteral(" AND coalesce(bill_no, ' ') NOT LIKE 'HC%' FOR UPDATE NOWAIT");
        const QString lockSql = gstrSql;
        QueryResult row;
        if (DbSelect(lockSql, row) < 0) {
            lockRefused(lockSql);
            reenable();
            return;
        }
        if (row.recordCount() != 1 || row.text(kRow, 0) != m_varVoltArray.value(VDealFlag).toString()
            || Money::of(row.at(kRow, 1)) != Money::of(m_varVoltArray.value(VFineAmt))
            || row.text(kRow, 2) != m_varVoltArray.value(VFineDate).toString()) {
            DbRollback();
            ShowMsg(QStringLiteral("E违章记录已被其他操作修改,请重新处理!"));
            reenable();
            return;
        }
    }

    VoltForm f;
    f.certId = certId;
    f.punishDate = change ? m_varVoltArray.value(VPunishDate).toString() : GetServerDate();
    if (f.punishDate.isEmpty()) {
        DbRollback();
        reenable();
        return;
    }
    f.voltCode = voltCode();
    f.propNo = txtRedrVolt[BProp]->text().trimmed();
    const int loca = cboLocation->currentIndex();
    f.location = loca < 0 ? QString() : basCodeFunc::gvarLocation.text(loca + kRow, 0);
    f.amountText = txtRedrVolt[BAmount]->text().trimmed();
    f.payNow = ticked;
    f.payTime = txtRedrVolt[BPayTime]->text();
    f.billNo = bill;
    const QString end = txtRedrVolt[BEnd]->text().trimmed();
    if (!ReadDate(end, f.endDate))
        f.endDate = end;
    f.state = state;
    f.worker = gstrWkrNo;
    f.remark = remark;
    f.credit = chkCredit->isChecked();
    f.points = txtRedrVolt[BPoints]->text().toLongLong();
    gstrSql = change ? ChangeVoltCall(f) : NewVoltCall(f);
    if (LIB_DB_CallProc(gstrSql) < 0) {
        FailWrite();
        reenable();
        return;
    }

    QString payPart;
    if (!change && amount > Money())
        payPart = QStringLiteral("交款：") + txtRedrVolt[BAmount]->text();
    else if (change && paid > Money())
        payPart = QStringLiteral("交款：") + paid.shortText();
    const QString summary = VoltSummary(payPart, txtRedrVolt[BEnd]->text().trimmed(), txtRedrVolt[BPoints]->text(),
                                        chkCredit->isChecked());
    if (WriteOperLog(change ? QStringLiteral("42010") : QStringLiteral("42009"), QString(), txtRedrVolt[BProp]->text(),
                     certId, cboVoltType->currentText(), basCodeFunc::GetVoltDealName(state), summary)
            < 0
        || AddWorkQty(QStringLiteral("414"), 0, change ? 0 : 1, paid) < 0) {
        FailWrite();
        reenable();
        return;
    }

    PayOutcome outcome = PayOutcome::Recorded;
    if (paidNow) {
        gstrSql = DepositCall(certId, QStringLiteral("2"), m_strPayType, txtRedrVolt[BPayTime]->text(), bill, paid, remark);
        if (LIB_DB_CallProc(gstrSql) < 0) {
            FailWrite();
            reenable();
            return;
        }
        if (kind == PayPrepay) {
            gstrSql = readerid::ReaderNewCall(certId, -1, newBalance);
            if (LIB_DB_CallProc(gstrSql) < 0) {
                FailWrite();
                reenable();
                return;
            }
        }
        PaymentCall call;
        call.kind = kind;
        call.qrCard = !chkCard->isHidden() && chkCard->isChecked();
        call.acctModeAmount = paid;
        call.amount = paid;
        call.payTime = txtRedrVolt[BPayTime]->text();
        call.cardRemark = gstrWkrNo + QStringLiteral(",违章处理");
        call.cardCertId = gstrSeekCertId;
        call.cardBarcode = gstrSeekRedrCertId;
        call.qr.billNo = bill;
        call.qr.totalAmount = txtRedrVolt[BAmount]->text();
        call.qr.body = QStringLiteral("图书馆违章交款");
        if (kind == PayCard || kind >= PayAli)
            call.qr.userName = basLTMore::GetReaderCardInfo(gstrSeekCertId, 2);
        call.onlineCertId = gstrSeekCertId;
        call.onlineRule = PaidAnswer::ExactlyOne;
        outcome = TakePayment(call);
        if (!self)
            return;
        if (outcome == PayOutcome::Failed) {
            DbRollback();
            reenable();
            return;
        }
    }

    reenable();
    if (!CommitPayment(outcome, QStringLiteral("违章记录"), QStringLiteral("违章处理"), bill, paid.text(),
                       cboFineType->currentText()))
        return;
    gblnVoltSaved = true;
    QWidget *w = this;
    UnloadForm(w);
}
