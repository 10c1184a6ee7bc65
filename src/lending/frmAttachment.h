#pragma once
// "附件判断": asks at a lend whether the copy's attachments go with it. The answer is written into
// the text the dialog was shown for: the (possibly corrected) attachment text, "" for none, or
// "ExitLend" to give the lend up. Closed without a button, the text stays as it was handed in; Escape
// does not close it, as it would lend with the text the operator was correcting.
#include "runtime/forms.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class frmAttachment : public QDialog, public basLibCommon::OneInstance<frmAttachment>
{
    Q_OBJECT
    friend class basLibCommon::OneInstance<frmAttachment>;

public:
    // Loads the dialog for strAttachment, shows it modally and leaves the answer in strAttachment.
    static void Ask(QString &strAttachment);

    QLabel *lblTitle;
    QLineEdit *txtAttachment;
    QPushButton *cmdOK;        // 包含(&O): lend with the text as typed
    QPushButton *cmdCancel;    // 不包含(&C): lend without attachments
    QPushButton *cmdExitLend;  // 取消借阅(&E): do not lend

    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdExitLend_Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    frmAttachment();
    void Form_Load(QString *target);
    void answer(const QString &text);

    QString *m_target = nullptr;  // the lend's attachment text; not owned
};
