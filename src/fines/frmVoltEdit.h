#pragma once
// The violation form: a new violation of the reader in the violation list, or a change of one of his
// violations, with its penalty, suspension, payment at once, points deducted and stopped reservations
// or fetch requests. It takes no locks and opens no transaction until 确认 saves.
#include "runtime/QueryResult.h"
#include "runtime/forms.h"
#include "runtime/money.h"

#include <QDialog>
#include <QVector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmVoltEdit : public QDialog, public basLibCommon::OneInstance<frmVoltEdit>
{
    Q_OBJECT
public:
    // txtRedrVolt[i] carries column i of reader_volt_lst (i = 4, the location, is cboLocation).
    QLineEdit *txtRedrVolt[13] = {};
    QLabel *lblRedrVolt8;  // the end date's caption
    QComboBox *cboVoltType;
    QComboBox *cboLocation;
    QComboBox *cboFineType;
    QCheckBox *chkOverFine;
    QCheckBox *chkCredit;
    QCheckBox *chkPreg;
    QCheckBox *chkCard;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    // Set by the violation list before Form_Load.
    int m_meVoltDeal = 0;          // 0 new, 1 change
    Money meObligate;              // the prepayment as the list shows it
    QueryResult m_meVoltData;      // change: the list's rows
    int m_meVoltIndex = 0;         // change: the row, counted from 0
    QVector<QVariant> m_varVoltArray;  // change: that row's fields

    // Sets the form up from the members; -1 when it could not be filled (reported, the form unloaded).
    int Form_Load();
    int intFillForm();
    int intFillCbo();
    // The handling state the contents stand for, "0" to "7".
    QString strGetOperResult() const;
    // 0 when the contents may be stored; -1 after the refusal was shown.
    int intCheckValidity();

    void cboVoltType_Click();
    void cboFineType_Click();
    void chkOverFine_Click();
    void chkCredit_Click();
    void chkPreg_Click();
    // Saves in one transaction that takes a payment at once last; closes after the commit.
    void cmdOK_Click();
    void cmdCancel_Click();

    void reject() override;

private:
    friend class basLibCommon::OneInstance<frmVoltEdit>;
    explicit frmVoltEdit(QWidget *parent = nullptr);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void save();
    QString voltCode() const;
    void selectDefaultPayKind();

    QString m_strPayType;
    bool m_saving = false;
};
