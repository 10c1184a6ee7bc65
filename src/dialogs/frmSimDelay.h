#pragma once
// The single temporary extension of one loan's due date, outside the renewal rules. The caller fills
// the six boxes (0 lend date, 1 current due date, 2 the new due date to edit, 3 cert_id, 4 name,
// 5 item barcode), shows it modally, and when blnOK is true writes box 2 into its grid and unloads it.
// After Cancel the dialog stays loaded and hidden.
#include "runtime/forms.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class frmSimDelay : public QDialog, public basLibCommon::OneInstance<frmSimDelay>
{
    Q_OBJECT
public:
    bool blnOK = false;

    QLabel *lblDelay[6];
    QLineEdit *txtDelay[6];
    QPushButton *cmdOK;
    QPushButton *cmdExit;

    // Checks the date, asks "QCF006", changes exactly this loan's due date with the log entry "41005"
    // in one transaction, shows "ISC103" and hides. A refusal or failure leaves the dialog open.
    void cmdOK_Click();
    void cmdExit_Click();
    // The lend-date text that selects the loan: the stored form of box 0 ("yyyy-mm-dd" when it holds
    // a date alone, else "yyyy-mm-ddhh:mm:ss").
    static QString LendDateKey(const QString &box0);

protected:
    // Escape is the cancel button
    void reject() override { cmdExit_Click(); }
    // Each showing puts the cursor into the new due date, its text selected for overtyping.
    void showEvent(QShowEvent *event) override;

private:
    friend class basLibCommon::OneInstance<frmSimDelay>;
    explicit frmSimDelay(QWidget *parent = nullptr);
    bool saveExtension(const QString &lendKey);
};
