#pragma once
// "密码验证": the reader types his password at the desk; five tries. The caller sets strPwd, shows the
// prompt modally, reads blnPass and unloads it, so every showing starts afresh.
#include "runtime/forms.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class frmChkPwd : public QDialog, public basLibCommon::OneInstance<frmChkPwd>
{
    Q_OBJECT
    friend class basLibCommon::OneInstance<frmChkPwd>;

public:
    QString strPwd;        // the reader's stored password (plain, or its digest when longer than 20)
    bool blnPass = false;  // true only after the right password
    int iErr = 1;          // the current try; the prompt closes when it reaches 6

    QLineEdit *txtPwd;
    QLabel *lblNotice[2];  // 0 the request, 1 the count of tries
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    frmChkPwd();
};
