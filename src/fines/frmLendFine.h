#pragma once
// The overdue-fine dialog: the reader's open overdue fines, locked for as long as the dialog is open,
// with their totals, the rows chosen for settling, the amount proposed to pay, credit points as part
// payment and the recompute of every open fine from today's rules and closed days.
//
// The dialog keeps one database transaction while it is shown; closing it rolls that transaction back
// (which also undoes a debt correction made while loading).
#include "desk/upcalls.h"
#include "fines/paymentjob.h"
#include "runtime/QueryResult.h"
#include "runtime/forms.h"
#include "runtime/money.h"

#include <QDialog>
#include <QVector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
namespace controls {
class SpreadSheet;
}
namespace basLTFunc {
class InetControl;
}

class frmLendFine : public QDialog, public basLibCommon::OneInstance<frmLendFine>
{
    Q_OBJECT
public:
    // Grid columns.
    enum { ColPropNo = 1, ColBarCode, ColTitle, ColLendDate, ColRetDate, ColExcd, ColFine, ColLocation, ColDue,
           ColRemark, ColCount = ColRemark };
    // Fields of m_varFine; the recompute reads two more.
    enum { FPropNo, FBarCode, FMarcRecNo, FLendDate, FRetDate, FFineAmt, FLocation, FNormRet, FRemark, FTimeUnit,
           FExcdDays, FRuleNo, FRowId };

    QGroupBox *fraFine;
    controls::SpreadSheet *spdFine;
    QLabel *lblOB;
    QLabel *lblCredit;
    QLineEdit *txtTotalFine;
    QLineEdit *txtAllowFine;
    QLineEdit *txtTrueFineExceed;
    QComboBox *cboFineType;
    QLineEdit *txtBillNo;
    QLineEdit *txtRemark;
    QCheckBox *chkCredit;
    QLineEdit *txtCredit;
    QLabel *lblCreditInfo;
    QLabel *lblRemark;
    QLabel *lblPrint;
    QCheckBox *chkCard;
    QPushButton *cmdOK;
    QPushButton *cmdCancelExceed;
    QPushButton *cmdCancel;
    QTimer *tmrCredit;
    basLTFunc::InetControl *inetGeneral;  // the universal-card uploads of a settlement or waiver

    QueryResult m_varFine;     // the listed fine rows
    int m_intCount = 0;        // grid rows selected for settling
    QString m_redr_cert_id;    // the reader's card barcode (reader.code08)

    // Prepares the dialog for basZE1Main::gstrCurCertId. flag comes back false when the dialog is
    // filled and must be shown (its transaction open, the fines locked); true when there is nothing to
    // show: the reader query failed, the fines are locked by another desk, the stored debt was stale
    // and there is no open fine (the debt is then set to 0 and committed), or an error was reported.
    void initShowForm(bool &flag);

    // Grid events, the credit timer and the text boxes.
    void spdFine_Click(int col, int row);
    void spdFine_DblClick(int col, int row);
    void tmrCredit_Timer();
    void txtBillNo_Change();
    bool txtTrueFineExceed_LostFocus();  // false when the text was refused

    // Settles the selected fines in one transaction that takes the money last, then uploads, prints the
    // receipt and closes the dialog. A refusal leaves the dialog open.
    void cmdOK_Click();
    // Waives the selected fines under one bill number, prints the waiver slip and reloads the list.
    void cmdCancelExceed_Click();
    void cboFineType_Click();
    void chkCredit_Click();
    void cmdCancel_Click();
    // The grid rows selected, in list order.
    QVector<int> selectedRows() const;

    // The grid row's result row in m_varFine (2-based), -1 outside the list.
    int resultRowOf(int gridRow) const;
    bool isRedRow(int gridRow) const;
    Money payIn() const { return m_payIn; }
    Money maxPay() const { return m_maxPay; }
    long pointRate() const { return m_lngPointRate; }

    // 取消, the close box and Escape: the dialog transaction is rolled back and the window unloaded, so
    // the next opening starts from the desk's settings. Refused with a beep while a payment runs.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class basLibCommon::OneInstance<frmLendFine>;
    explicit frmLendFine(QWidget *parent = nullptr);

    void proposePay(Money payable);
    void failAndUnload();
    // The recompute inside the dialog transaction: 0 when every statement ran and was committed.
    int recompute();
    // A settlement or waiver: the boxes and chosen rows read, the payment run with the button off,
    // then what it leaves shown.
    fines::PaymentForm paymentForm(fines::PaymentWhat what) const;
    void pay(fines::PaymentWhat what);
    void showPayment(const fines::PaymentJob &job);
    // The points box brought within the reader's points and the amount, its value shown; false when
    // it held more than the amount needs (said in a box, the box emptied to 0), or, for a settlement
    // (beyondHeldRefused), more than the reader holds (said in a box, the box cut to his points).
    bool matchPoints(bool beyondHeldRefused = false);

    QString m_strRedrName;
    Money m_total;
    Money m_payable;
    Money m_maxPay;   // the payable amount plus 0.05: no payment above it
    Money m_payIn;    // the amount to pay as last proposed or entered
    long m_lngPointRate = -99999999;
    QVector<int> m_rowOf;      // per grid row: its result row
    QVector<bool> m_red;       // per grid row: a location this desk may not settle
    bool m_busy = false;
    bool m_checkingPay = false;
    bool m_closing = false;
    bool m_settling = false;  // a settlement or waiver is running (it may wait for a payment)
};

namespace fines {
// The entry the reader loading, the return and the renewal call: prepares the dialog and shows it
// modally over owner (the desk) unless it has nothing to show.
void ShowLendFine(QWidget *owner = nullptr);
}
