#pragma once
// The supervisor override dialog "越权处理": a supervisor's number and password lift one refusal.
// The dialog is hidden, never unloaded, after use, so its two flags keep their values between uses.
#include "runtime/forms.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class frmAdmAuth : public QDialog, public basLibCommon::OneInstance<frmAdmAuth>
{
    Q_OBJECT
    friend class basLibCommon::OneInstance<frmAdmAuth>;

public:
    // A supervisor has authorised an override (until the desk clears it).
    bool m_blnAdmAuth = false;
    // Override mode is on.
    bool m_blnCheckAdmAuth = false;

    QLineEdit *txtUserID;
    QLineEdit *txtPassword;
    QLabel *lblMessage;  // the refusal's text, the reason for the override
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    void cmdOK_Click();
    void cmdCancel_Click();
    // Escape and the close box cancel too, so they clear both flags as the Cancel button does.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    frmAdmAuth();
    // 0 when the worker in txtUserID may authorise with the password typed, else -1 after telling why.
    int CheckAdmAuth();
};
