// The violation list's settlement: every penalty of the list paid under one bill number, the money
// taken last in the same transaction.
#include "fines/frmVoltFine.h"

#include "circ/circcheck.h"
#include "desk/deskglobals.h"
#include "desk/deskservices.h"
#include "desk/lockwait.h"
#include "fines/finecalc.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using namespace basLibCommon;
using namespace basZE1Main;
using namespace fines;

namespace {
constexpr int kRow = 2;
const QString kChanged = QStringLiteral("E违章记录已被其他操作修改,请重新处理!");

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

// The payable rows as a comparable text: punish_date, state and amount of each, in key order.
QStringList payableKeys(const QueryResult &rows, int dateField, int flagField, int amountField)
{
    QStringList keys;
    for (int r = kRow; r < rows.recordCount() + kRow; ++r) {
        const QString flag = rows.text(r, flagField);
        if (flag == QLatin1String("2") || flag == QLatin1String("3"))
            keys << rows.text(r, dateField) + u'|' + flag + u'|' + Money::of(rows.at(r, amountField)).text();
    }
    keys.sort();
    return keys;
}
}

void frmVoltFine::cmdHandOver_Click()
{
    if (m_busy)
        return;
    Busy busy(m_busy);
    QPointer<frmVoltFine> self(this);
    // Every button but the settlement's keeps its state: they are all off while it runs.
    QList<QPair<QPointer<QPushButton>, bool>> kept;
    for (QPushButton *b : {cmdAdd, cmdFrozenEnd, cmdCancelVolt, cmdCancel}) {
        kept.append({b, b->isEnabled()});
        b->setEnabled(false);
    }
    try {
        settle();
    } catch (const RaisedError &e) {
        basLTMore::ReportTransactionError(e.error());
        if (self) {
            cmdHandOver->setEnabled(true);
            QWidget *w = this;
            UnloadForm(w);
        }
    }
    for (const auto &k : kept)
        if (k.first)
            k.first->setEnabled(k.second);
}

void frmVoltFine::settle()
{
    const int kind = cboFineType->currentIndex();
    RecordOnlyNotice(kind);
    if (!CheckModuleRight(QStringLiteral("4048"), 0, true))
        return;
    const QString stamp = GetServerDate();
    if (stamp.isEmpty())
        return;
    const QString certId = gstrCurCertId;
    const QString bill = BillNumber(txtBillNoVolt->text(), certId, m_redr_cert_id, gstrWkrNo, stamp);
    txtBillNoVolt->setText(bill);
    const int used = basLTFunc::IsBillNoUsed(bill);
    if (used < 0)
        return;
    if (used > 0) {
        ShowMsg(QStringLiteral("ELT179"));
        txtBillNoVolt->setFocus();
        return;
    }
    if (ShowMsg(QStringLiteral("WLT284")) != 1) {
        txtBillNoVolt->clear();
        return;
    }
    const Money total = Money::leading(txtTotalFine->text());
    if (kind == PayPrepay && Money::leading(lblOB->text()) - total < Money()) {
        ShowMsg(QStringLiteral("ELT180"));
        return;
    }
    const QString remark = txtRemarkVolt->text().trimmed();

    QPointer<frmVoltFine> self(this);
    cmdHandOver->setEnabled(false);
    auto reenable = [&] {
        if (self)
            cmdHandOver->setEnabled(true);
    };
    DbBeginTrans();
    gstrSql = QStringLiteral(" SELECT reader_cert.redr_cert_id, reader.cert_id, reader.obligate FROM reader_cert, reader "
                             " WHERE reader_cert.redr_cert_id = ")
        + SqlStr(m_redr_cert_id) + QStringLiteral(" AND reader_cert.cert_id = reader.cert_id  FOR UPDATE nowait");
    QString lockSql = gstrSql;
    QueryResult locked;
    if (DbSelect(lockSql, locked) < 0) {
        lockRefused(lockSql);
        reenable();
        return;
    }
    if (locked.recordCount() == 0 || locked.text(kRow, 1) != certId) {
        // The card no longer names the reader listed: lock him by his own key.
        gstrSql = QStringLiteral(" SELECT cert_id, cert_id, obligate FROM reader WHERE cert_id = ") + SqlStr(certId)
            + QStringLiteral(" FOR UPDATE nowait");
        lockSql = gstrSql;
        if (DbSelect(lockSql, locked) < 0) {
            lockRefused(lockSql);
            reenable();
            return;
        }
    }
    // The rows to settle, locked: another desk may have settled or changed them since the list loaded.
    gstrSql = QStringLiteral(" SELECT punish_date, volt_deal_flag, real_fine_amt FROM reader_volt_lst WHERE cert_id = ")
        + SqlStr(certId) + QStringLiteral(" AND volt_deal_flag IN ('2','3') FOR UPDATE nowait");
    lockSql = gstrSql;
    QueryResult current;
    if (DbSelect(lockSql, current) < 0) {
        lockRefused(lockSql);
        reenable();
        return;
    }
    if (payableKeys(current, 0, 1, 2) != payableKeys(m_varVolt, VPunishDate, VDealFlag, VFineAmt)) {
        DbRollback();
        ShowMsg(kChanged);
        reenable();
        if (self)
            initShowForm();
        return;
    }
    QString newBalance;
    if (kind == PayPrepay) {
        const Money balance = Money::of(locked.at(kRow, 2));
        if (balance - total < Money()) {
            DbRollback();
            ShowMsg(QStringLiteral("ELT180"));
            reenable();
            return;
        }
        newBalance = (balance - total).text();
    }

    const QueryResult &v = m_varVolt;
    for (int i = kRow; i < v.recordCount() + kRow; ++i) {
        const QString flag = v.text(i, VDealFlag);
        if (flag != QLatin1String("2") && flag != QLatin1String("3"))
            continue;
        const bool suspended = flag == QLatin1String("3");
        gstrSql = QStringLiteral("LT_UPD_reader_volt_lst ") + SqlStr(v.text(i, VCertId)) + u',' + SqlStr(v.text(i, VPunishDate))
            + QStringLiteral(",null,null,null,null,") + SqlStr(stamp) + u',' + SqlStr(bill) + QStringLiteral(",null,")
            + SqlStr(suspended ? QStringLiteral("1") : QStringLiteral("0")) + u',' + SqlStr(gstrWkrNo) + u','
            + SqlStr(remark);
        if (LIB_DB_CallProc(gstrSql) < 0
            || WriteOperLog(QStringLiteral("42010"), QString(), v.text(i, VPropNo), v.text(i, VCertId),
                            basCodeFunc::GetVoltName(v.text(i, VCode)),
                            suspended ? QStringLiteral("停借") : QStringLiteral("已处理"), Money::of(v.at(i, VFineAmt)).text())
                < 0) {
            FailWrite();
            reenable();
            return;
        }
    }
    int count = 0;
    if (CountOpenViolations(certId, count) < 0) {
        FailWrite();
        reenable();
        return;
    }
    gstrSql = readerid::ReaderNewCall(certId, count, newBalance);
    if (LIB_DB_CallProc(gstrSql) < 0 || AddWorkQty(QStringLiteral("414"), 0, 0, total) < 0) {
        FailWrite();
        reenable();
        return;
    }
    gstrSql = DepositCall(certId, QStringLiteral("2"), QString::number(kind), stamp, bill, total, remark);
    if (LIB_DB_CallProc(gstrSql) < 0) {
        FailWrite();
        reenable();
        return;
    }

    PaymentCall call;
    call.kind = kind;
    call.qrCard = !chkCard->isHidden() && chkCard->isChecked();
    call.acctModeAmount = total;
    call.amount = total;
    call.payTime = stamp;
    call.cardRemark = gstrWkrNo + QStringLiteral(",违章处理");
    call.cardCertId = gstrSeekCertId;
    call.cardBarcode = gstrSeekRedrCertId;
    call.qr.billNo = bill;
    call.qr.totalAmount = txtTotalFine->text();
    call.qr.body = QStringLiteral("图书馆违章交款");
    if (kind == PayCard || kind >= PayAli)
        call.qr.userName = basLTMore::GetReaderCardInfo(gstrSeekCertId, 2);
    call.onlineCertId = gstrSeekCertId;
    const PayOutcome paid = TakePayment(call);
    if (!self)
        return;
    if (paid == PayOutcome::Failed) {
        DbRollback();
        reenable();
        return;
    }
    reenable();
    if (!CommitPayment(paid, QStringLiteral("违章结算"), QStringLiteral("违章结算"), bill, total.text(),
                       cboFineType->currentText()))
        return;
    QWidget *w = this;
    UnloadForm(w);
}
