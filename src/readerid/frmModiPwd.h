#pragma once
// "读者密码修改": staff set a reader's new password from the reader detail window. The dialog reads
// and writes its opener (basLibCommon::gfrmCaller) by name: the texts of txtRedrField0 (cert_id),
// txtRedrCertField0 (card barcode) and txtRedrField20 (receives the digest), and the properties
// blnModiPwd and newBase64. It writes nothing to the database.
#include "runtime/forms.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class frmModiPwd : public QDialog, public basLibCommon::OneInstance<frmModiPwd>
{
    Q_OBJECT
    friend class basLibCommon::OneInstance<frmModiPwd>;

public:
    QLineEdit *txtPwd;
    QLineEdit *txtPwd2;
    QLabel *lblInfo;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    // The close box and Escape end the dialog as 取消 does: unloaded, so the next opening starts empty.
    void reject() override;

private:
    frmModiPwd();
};
