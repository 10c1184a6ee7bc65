#pragma once
// The keep-days dialog of a reservation: how long it stays valid, where the reader collects the copy,
// or whether it is delivered to his address instead.
#include "runtime/forms.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class frmPregKeepDays : public QDialog, public basLibCommon::OneInstance<frmPregKeepDays>
{
    Q_OBJECT
public:
    QLabel *lblToday;         // "yyyy-mm-dd", set by the caller
    QLineEdit *txtPregKeepDays;
    QLabel *lblEndDay;        // worked out here
    QLabel *lblMaxKeepDays;   // set by the caller
    QComboBox *cboLoca;       // pick-up places by name
    QLabel *lblNoLoca;        // shown when no pick-up place can be offered
    QCheckBox *chkSend;
    QPlainTextEdit *txtSendAddr;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    // In: the reservation's location; out (after OK): the chosen pick-up place, "" for none.
    QString strTackLoca;
    bool blnOK = false;
    // Builds the pick-up list from strTackLoca's transport flag, system parameter 41 and the campuses.
    int initForm();

    void cmdOK_Click();
    void cmdCancel_Click();
    void chkSend_Click();
    void txtPregKeepDays_Change();
    // The codes behind cboLoca's entries, in order.
    const QStringList &locationCodes() const { return m_codes; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class basLibCommon::OneInstance<frmPregKeepDays>;
    frmPregKeepDays();
    QStringList m_codes;
};
