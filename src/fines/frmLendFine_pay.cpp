// The overdue-fine dialog's money buttons: settling the selected fines, waiving them, and the small
// handlers of the pay-kind box, the points box and Cancel.
#include "fines/frmLendFine.h"

#include "circ/circcheck.h"
#include "controls/spreadsheet.h"
#include "desk/deskglobals.h"
#include "desk/deskservices.h"
#include "desk/lockwait.h"
#include "desk/upcalls.h"
#include "fines/finecalc.h"
#include "fines/fineservices.h"
#include "fines/paychannels.h"
#include "printing/printwindows.h"
#include "readerid/readerrecord.h"
#include "readerid/universalcard.h"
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

namespace {
constexpr int kRow = 2;
const QString kNoDebt = QStringLiteral("E读者无未处理超期违约金记录,请检查!");

QString fineCall(const QString &propNo, const QString &certId, const QString &lendDate, const QString &paid,
                 const QString &bill, const QString &stamp, const QString &remark)
{
    QString call = QStringLiteral("LT_UPD_exceed_fine_lst ") + SqlStr(propNo) + u',' + SqlStr(certId) + u','
        + SqlStr(lendDate);
    for (int i = 0; i < 8; ++i)
        call += QStringLiteral(", null");
    return call + u',' + paid + u',' + SqlStr(bill) + u',' + SqlStr(stamp) + u',' + SqlStr(QStringLiteral("1")) + u','
        + SqlStr(GetSysInfo(4)) + u',' + SqlStr(remark) + QStringLiteral(",NULL,NULL");
}

// The reader's fines still open, read in the paying transaction: the debt it leaves.
int openDebt(const QString &certId, Money &debt)
{
    QueryResult sum;
    gstrSql = QStringLiteral(" SELECT COALESCE(SUM(fine_amt), 0) FROM exceed_fine_lst WHERE cert_id = ") + SqlStr(certId)
        + QStringLiteral(" AND debt_deal_flag = '0' ");
    if (DbSelect(gstrSql, sum) < 0)
        return -1;
    debt = Money::of(sum.at(kRow, 0));
    return 0;
}

}

QVector<int> frmLendFine::selectedRows() const
{
    QVector<int> rows;
    for (int r = 1; r <= spdFine->maxRows(); ++r)
        if (spdFine->rowSelected(r))
            rows << r;
    return rows;
}

void frmLendFine::cboFineType_Click()
{
    if (cboFineType->currentText() == QStringLiteral("积分抵扣")) {
        ShowMsg(QStringLiteral("I请直接勾选左下角积分抵扣处理!"));
        const int back = gintPayMode >= 0 && gintPayMode < cboFineType->count() && gintPayMode != fines::PayPoints
            ? gintPayMode
            : 0;
        cboFineType->setCurrentIndex(back);
    }
    chkCard->setVisible(!gstrCardPay.isEmpty() && cboFineType->currentIndex() == fines::PayCard && gintCard == 1);
}

void frmLendFine::chkCredit_Click()
{
    txtCredit->setEnabled(chkCredit->isChecked());
    if (chkCredit->isChecked()) {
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
    if (m_settling)
        return;
    fines::Busy busy(m_settling);
    QPointer<frmLendFine> self(this);
    try {
        settle();
    } catch (const RaisedError &e) {
        basLTMore::ReportTransactionError(e.error());
        if (self) {
            cmdOK->setEnabled(true);
            QWidget *w = this;
            UnloadForm(w);
        }
    }
}

void frmLendFine::settle()
{
    const int kind = cboFineType->currentIndex();
    fines::RecordOnlyNotice(kind);
    if (!CheckModuleRight(QStringLiteral("4051"), 0, true))
        return;
    Money entered;
    if (!fines::ParsePayText(txtTrueFineExceed->text().trimmed(), entered)) {
        ShowMsg(QStringLiteral("E实交款额输入错误!"));
        txtTrueFineExceed->setFocus();
        return;
    }
    txtTrueFineExceed->setText(entered.text());
    const QString stamp = GetServerDate();
    if (stamp.isEmpty())
        return;
    const bool credit = chkCredit->isChecked();
    if (credit && txtCredit->text().toLongLong() == 0) {
        ShowMsg(QStringLiteral("E未输入抵扣积分值!"));
        txtCredit->setFocus();
        return;
    }
    const QString certId = gstrCurCertId;
    const QString bill = fines::BillNumber(txtBillNo->text(), certId, gstrSeekRedrCertId, gstrWkrNo, stamp);
    txtBillNo->setText(bill);
    const int used = basLTFunc::IsBillNoUsed(bill);
    if (used < 0)
        return;
    if (used > 0) {
        ShowMsg(QStringLiteral("ELT179"));
        txtBillNo->setFocus();
        return;
    }
    if (ShowMsg(QStringLiteral("W已选择") + QString::number(m_intCount)
                + QStringLiteral("条记录,即将进行交款操作,是否继续?")) != 1)
        return;

    const Money payable = m_payable;
    const Money pointsValue = Money::leading(lblRemark->text());
    const Money waived = payable - entered;
    const Money nonCash = waived + pointsValue;
    // A settlement of nothing would close the fines without the waiver's right.
    if (entered == Money() || payable - Money::fromFen(10) >= entered) {
        if (entered == Money()) {
            ShowMsg(QStringLiteral("E实际交款额为0,请使用“免交”!"));
            txtTrueFineExceed->setFocus();
            return;
        }
    } else if (entered > m_maxPay) {
        ShowMsg(QStringLiteral("E实际交款额过大!"));
        txtTrueFineExceed->setFocus();
        return;
    } else if (entered > payable && ShowMsg(QStringLiteral("Q实际交款额超过最大可交款额,是否继续?")) != 1) {
        txtTrueFineExceed->setFocus();
        return;
    }
    const Money cash = entered - pointsValue;
    const qint64 points = credit ? txtCredit->text().toLongLong() : 0;
    if (kind == fines::PayPrepay && Money::leading(lblOB->text()) - cash < Money()) {
        ShowMsg(QStringLiteral("E读者预付款不足(") + lblOB->text() + QStringLiteral("),不能交款!"));
        return;
    }

    cmdOK->setEnabled(false);
    QPointer<frmLendFine> self(this);
    auto reenable = [&] {
        if (self)
            cmdOK->setEnabled(true);
    };
    DbRollback();
    DbBeginTrans();
    gstrSql = QStringLiteral(" SELECT debt_flag,credit_num,obligate    FROM reader   WHERE cert_id = ") + SqlStr(certId)
        + QStringLiteral(" FOR UPDATE nowait ");
    const QString lockSql = gstrSql;
    QueryResult locked;
    if (DbSelect(lockSql, locked) < 0) {
        const long oraErr = gudtDbError.OraErrNo;
        fines::FailWrite();
        if (oraErr == 54)
            basLTMore::WaitForLock(lockSql);
        reenable();
        return;
    }
    if (locked.recordCount() == 0 || Money::of(locked.at(kRow, 0)) <= Money()) {
        ShowMsg(kNoDebt);
        DbRollback();
        gdblCurDebt = Money();
        reenable();
        QWidget *w = this;
        UnloadForm(w);
        return;
    }
    gdblCurDebt = Money::of(locked.at(kRow, 0));
    // The balance as it stands now, not as the dialog read it: another desk may have paid in or out.
    const Money balance = Money::of(locked.at(kRow, 2));
    if (kind == fines::PayPrepay && balance - cash < Money()) {
        DbRollback();
        ShowMsg(QStringLiteral("E读者预付款不足(") + balance.text() + QStringLiteral("),不能交款!"));
        reenable();
        return;
    }

    const QVector<int> rows = selectedRows();
    QVector<Money> fineAmts;
    for (int r : rows)
        fineAmts << Money::of(m_varFine.at(resultRowOf(r), FFineAmt));
    const QVector<fines::FineShare> shares = fines::SpreadPayment(fineAmts, payable, nonCash, cash, points);

    upcalls::PrintTable slip(rows.size() + 1, QVector<QVariant>(ColCount + 8));
    QStringList uploads;
    const bool general = gintGeneralRedr != 0 && gintGeneralState == 3;
    for (int n = 0; n < rows.size(); ++n) {
        const int r = rows[n];
        const int i = resultRowOf(r);
        const QString pointsNote = credit
            ? QStringLiteral("～使用") + QString::number(shares[n].points) + QStringLiteral("积分抵扣")
            : QString();
        const QString remark = (txtRemark->text() + QStringLiteral("～") + m_varFine.text(i, FRemark) + pointsNote).trimmed();
        gstrSql = fineCall(m_varFine.text(i, FPropNo), certId, m_varFine.text(i, FLendDate), shares[n].paid.text(), bill,
                           stamp, remark);
        if (LIB_DB_CallProc(gstrSql) < 0) {
            fines::FailWrite();
            reenable();
            return;
        }
        if (general)
            uploads << basLTFunc::GeneralMsg({m_varFine.text(i, FPropNo), certId, gstrGeneralLibCode,
                                              gstrWkrNo + u'-' + gstrGeneralLibCode,
                                              basLTFunc::GeneralValueText(m_varFine.at(i, FFineAmt))});
        if (WriteOperLog(QStringLiteral("42012"), m_varFine.text(i, FMarcRecNo), m_varFine.text(i, FPropNo), certId,
                         spdFine->text(ColLocation, r), bill,
                         QStringLiteral("应交:") + fineAmts[n].text() + QStringLiteral(",实交:") + shares[n].paid.text()
                             + pointsNote)
            < 0) {
            fines::FailWrite();
            reenable();
            return;
        }
        fillSlipRow(slip[n + 1], r, shares[n].paid.text(), bill);
    }

    Money newDebt;
    if (openDebt(certId, newDebt) < 0) {
        fines::FailWrite();
        reenable();
        return;
    }
    gstrSql = QStringLiteral(" update reader set debt_flag = ") + SqlStr(newDebt.text());
    if (kind == fines::PayPrepay)
        gstrSql += QStringLiteral(",obligate = ") + SqlStr((balance - cash).text());
    gstrSql += QStringLiteral(" where cert_id = ") + SqlStr(certId);
    if (LIB_DB_Execute(gstrSql) < 0) {
        fines::FailWrite();
        reenable();
        return;
    }
    if (credit
        && basLTMore::UpdateReaderCredit(certId, QStringLiteral("900002"), -qint32(points),
                                         QStringLiteral("积分抵扣超期违约金") + lblRemark->text(), stamp)
            < 0) {
        fines::FailWrite();
        reenable();
        return;
    }
    const QString payRemark = txtRemark->text()
        + (credit ? QStringLiteral("～使用") + txtCredit->text() + QStringLiteral("积分抵扣") + lblRemark->text() : QString());
    QStringList deposits{fines::DepositCall(certId, QStringLiteral("5"), QString::number(kind), stamp, bill, cash, payRemark)};
    if (waived > Money())
        deposits << fines::DepositCall(certId, QStringLiteral("6"), QStringLiteral("0"), stamp, bill + u'C', waived,
                                txtRemark->text());
    if (pointsValue > Money())
        deposits << fines::DepositCall(certId, QStringLiteral("6"), QStringLiteral("3"), stamp, bill + u'F', pointsValue,
                                payRemark);
    for (const QString &call : deposits) {
        gstrSql = call;
        if (LIB_DB_CallProc(gstrSql) < 0) {
            fines::FailWrite();
            reenable();
            return;
        }
    }
    const long count = rows.size();
    if (AddWorkQty(QStringLiteral("415"), count, count, entered) < 0
        || (nonCash > Money() && AddWorkQty(QStringLiteral("419"), count, count, nonCash) < 0)) {
        fines::FailWrite();
        reenable();
        return;
    }

    fines::PaymentCall call;
    call.kind = kind;
    call.qrCard = chkCard->isVisible() && chkCard->isChecked();
    call.acctModeAmount = payable;
    call.amount = cash;
    call.noRequestAtZero = true;
    call.payTime = stamp;
    call.cardRemark = gstrWkrNo + QStringLiteral(",超期违约金");
    call.cardCertId = gstrSeekCertId;
    call.cardBarcode = gstrSeekRedrCertId;
    call.qr.billNo = bill;
    call.qr.totalAmount = cash.shortText();
    call.qr.body = QStringLiteral("图书馆超期违约金");
    call.qr.userName = m_strRedrName;
    call.onlineCertId = certId;
    const fines::PayOutcome paid = fines::TakePayment(call);
    if (!self)
        return;
    if (paid == fines::PayOutcome::Failed) {
        DbRollback();
        reenable();
        return;
    }

    gdblCurDebt = newDebt;
    if (!fines::CommitPayment(paid, QStringLiteral("结算"), QStringLiteral("超期违约金结算"), bill, cash.text(),
                              cboFineType->currentText())) {
        reenable();
        return;
    }

    if (general) {
        try {
            for (const QString &message : uploads)
                basLTFunc::SendGeneralFine(message, *inetGeneral);
        } catch (const std::exception &e) {
            basLTFunc::InetControl::ReportError(e);
        }
    }
    if (gintPrtExceed == 1)
        printing::ShowSlip(slip, QStringLiteral("超期违约金收款单"));
    reenable();
    if (self) {
        QWidget *w = this;
        UnloadForm(w);
    }
}

void frmLendFine::fillSlipRow(QVector<QVariant> &row, int gridRow, const QString &paid, const QString &bill) const
{
    for (int c = 1; c <= ColCount; ++c)
        row[c] = spdFine->text(c, gridRow);
    row[ColCount + 1] = paid;
    row[ColCount + 2] = m_strRedrName;
    row[ColCount + 3] = gstrCurCertId;
    row[ColCount + 4] = bill;
    row[ColCount + 5] = gstrWkrNo;
    row[ColCount + 6] = m_redr_cert_id;
    row[ColCount + 7] = QStringLiteral("ExceedFine");
}

void frmLendFine::cmdCancelExceed_Click()
{
    if (m_settling)
        return;
    fines::Busy busy(m_settling);
    QPointer<frmLendFine> self(this);
    try {
        waive();
    } catch (const RaisedError &e) {
        basLTMore::ReportTransactionError(e.error());
        if (self) {
            QWidget *w = this;
            UnloadForm(w);
        }
    }
}

void frmLendFine::waive()
{
    fines::RecordOnlyNotice(cboFineType->currentIndex());
    if (!CheckModuleRight(QStringLiteral("4024"), 0, true))
        return;
    const QString stamp = GetServerDate();
    if (stamp.isEmpty())
        return;
    const QString certId = gstrCurCertId;
    const QString bill = fines::BillNumber(txtBillNo->text(), certId, gstrSeekRedrCertId, gstrWkrNo, stamp);
    txtBillNo->setText(bill);
    if (basLTFunc::IsBillNoUsed(bill) > 0) {
        ShowMsg(QStringLiteral("ELT179"));
        txtBillNo->setFocus();
        return;
    }
    if (ShowMsg(QStringLiteral("WLT285")) != 1) {
        txtBillNo->clear();
        return;
    }
    QPointer<frmLendFine> self(this);
    DbRollback();
    DbBeginTrans();
    gstrSql = QStringLiteral(" SELECT debt_flag FROM reader WHERE cert_id = ") + SqlStr(certId)
        + QStringLiteral(" FOR UPDATE nowait ");
    const QString lockSql = gstrSql;
    QueryResult locked;
    if (DbSelect(lockSql, locked) < 0) {
        const long oraErr = gudtDbError.OraErrNo;
        fines::FailWrite();
        if (oraErr == 54)
            basLTMore::WaitForLock(lockSql);
        return;
    }
    if (locked.recordCount() == 0 || Money::of(locked.at(kRow, 0)) <= Money()) {
        ShowMsg(kNoDebt);
        DbRollback();
        gdblCurDebt = Money();
        QWidget *w = this;
        UnloadForm(w);
        return;
    }
    gdblCurDebt = Money::of(locked.at(kRow, 0));

    const QVector<int> rows = selectedRows();
    upcalls::PrintTable slip(rows.size() + 1, QVector<QVariant>(ColCount + 8));
    QStringList uploads;
    const bool general = gintGeneralRedr != 0 && gintGeneralState == 3;
    Money sum;
    for (int n = 0; n < rows.size(); ++n) {
        const int r = rows[n];
        const int i = resultRowOf(r);
        const Money fine = Money::of(m_varFine.at(i, FFineAmt));
        sum += fine;
        gstrSql = fineCall(m_varFine.text(i, FPropNo), certId, m_varFine.text(i, FLendDate), QStringLiteral("0.00"),
                           bill, stamp, txtRemark->text());
        if (LIB_DB_CallProc(gstrSql) < 0
            || WriteOperLog(QStringLiteral("42012"), m_varFine.text(i, FMarcRecNo), m_varFine.text(i, FPropNo), certId,
                            spdFine->text(ColLocation, r), bill,
                            QStringLiteral("应交:") + fine.text() + QStringLiteral(",实交:0"))
                < 0) {
            fines::FailWrite();
            return;
        }
        if (general)
            uploads << basLTFunc::GeneralMsg({m_varFine.text(i, FPropNo), certId, gstrGeneralLibCode,
                                              gstrWkrNo + u'-' + gstrGeneralLibCode,
                                              basLTFunc::GeneralValueText(m_varFine.at(i, FFineAmt))});
        fillSlipRow(slip[n + 1], r, QStringLiteral("0"), bill);
    }
    Money newDebt;
    if (openDebt(certId, newDebt) < 0) {
        fines::FailWrite();
        return;
    }
    gstrSql = QStringLiteral(" update reader set debt_flag = ") + SqlStr(newDebt.text()) + QStringLiteral(" where cert_id = ")
        + SqlStr(certId);
    if (LIB_DB_Execute(gstrSql) < 0) {
        fines::FailWrite();
        return;
    }
    gstrSql = fines::DepositCall(certId, QStringLiteral("6"), QStringLiteral("0"), stamp, bill, sum, txtRemark->text());
    if (LIB_DB_CallProc(gstrSql) < 0 || AddWorkQty(QStringLiteral("419"), rows.size(), rows.size(), sum) < 0) {
        fines::FailWrite();
        return;
    }
    if (DbCommitTrans() != 0) {
        ShowDbError();
        return;
    }
    gdblCurDebt = newDebt;
    cmdCancelExceed->setEnabled(false);
    txtRemark->clear();
    if (general) {
        try {
            for (const QString &message : uploads)
                basLTFunc::SendGeneralFine(message, *inetGeneral);
        } catch (const std::exception &e) {
            basLTFunc::InetControl::ReportError(e);
        }
    }
    if (!self)
        return;
    if (gintPrtExceed == 1)
        printing::ShowSlip(slip, QStringLiteral("超期违约金免交单"));
    if (!self)
        return;
    bool flag = true;
    initShowForm(flag);
}
