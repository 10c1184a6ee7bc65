#pragma once
// The message dialog with OK and Cancel. It stays loaded between uses: initForm may be called again,
// and intMsg keeps its last answer (0 not answered, 1 OK, 2 Cancel or closed) until the next press.
// No button is a default button, so a scanner's Enter while it is up answers nothing.
#include "runtime/forms.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class frmMsg : public QDialog, public basLibCommon::OneInstance<frmMsg>
{
    Q_OBJECT
public:
    int intMsg = 0;

    QLabel *imgInfo;
    QLabel *imgErr;
    QLabel *lblMsg;
    QPushButton *OKButton;
    QPushButton *CancelButton;
    QLineEdit *txtMsg;

    // The text of the message id (its "%S" filled with what follows the id); an id not in the
    // message table shows the literal text without its type letter. iMode has no effect. Answers 0.
    int initForm(const QString &strMsgID, int iMode);
    bool showsErrorPicture() const { return m_errorPicture; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override {}

private:
    friend class basLibCommon::OneInstance<frmMsg>;
    explicit frmMsg(QWidget *parent = nullptr);
    void answer(int value);
    bool m_errorPicture = false;
};
