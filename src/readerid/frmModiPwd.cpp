/*
 * Takes a new reader password twice, checks it and hands the result to the window in gfrmCaller.
 * cmdOK_Click runs the checks in order and returns at the first that fails, leaving the dialog
 * open. Once all pass, the digest goes into the opener's box and the base64 form into a property,
 * with blnModiPwd telling the opener that a change was made. Since the opener is reached through
 * object and property names, gfrmCaller must be set before the dialog is built and stay valid
 * until it ends.
 */
#include "readerid/frmModiPwd.h"
#include "controls/inputhelpers.h"

#include "desk/deskglobals.h"
#include "readerid/readerpwd.h"
#include "runtime/basLibCommon.h"
#include "runtime/textutil.h"
#include "dialogs/dialogutil.h"
#include "dialogs/gfrmCaller.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Searches the opener's whole child tree by object name. Renaming a box there breaks no build: the
// lookup just yields null.
QLineEdit *callerBox(const QString &name)
{
    QWidget *caller = basLibCommon::gfrmCaller;
    return caller ? caller->findChild<QLineEdit *>(name) : nullptr;
}

// A missing opener or box reads as empty text, which cannot equal the password, because empty
// passwords are turned away before the comparison.
QString callerText(const QString &name)
{
    QLineEdit *box = callerBox(name);
    return box ? box->text() : QString();
}

QLineEdit *passwordBox(QWidget *parent, const QString &name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setEchoMode(QLineEdit::Password);
    basLibCommon::DeclareBox(box, basLibCommon::BoxTakes::Code);
    box->setMaxLength(20);
    return box;
}
}

frmModiPwd::frmModiPwd() : QDialog(nullptr, Qt::Dialog | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmModiPwd"));
    setWindowTitle(QStringLiteral("读者密码修改"));
    txtPwd = passwordBox(this, QStringLiteral("txtPwd"));
    txtPwd2 = passwordBox(this, QStringLiteral("txtPwd2"));
    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    cmdOK = dialogs::plainButton(QStringLiteral("确认(&O)"), this, QStringLiteral("cmdOK"));
    cmdCancel = dialogs::plainButton(QStringLiteral("取消(&C)"), this, QStringLiteral("cmdCancel"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("新  密  码："), txtPwd);
    form->addRow(QStringLiteral("确认新密码："), txtPwd2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(lblInfo);
    layout->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, &frmModiPwd::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmModiPwd::cmdCancel_Click);

    if (QWidget *caller = basLibCommon::gfrmCaller)
        setWindowIcon(caller->windowIcon());
    txtPwd->clear();
    txtPwd2->clear();
    basLibCommon::CenterForm(this, 0);
    QString info = QStringLiteral("* 长度不能少于8位\r\n* 不能是空格或为空值\r\n* 不能与证件号或条码号相同\r\n");
    info += readerid::PasswordPolicyLine(basZE1Main::gstrPwdNum);
    lblInfo->setText(info);
}

void frmModiPwd::cmdOK_Click()
{
    // Only the ASCII space is a blank: an ideographic space typed here is typed at the desk's prompt too.
    const QString pwd = basLibCommon::TrimBlanks(txtPwd->text());
    const QString pwd2 = basLibCommon::TrimBlanks(txtPwd2->text());
    // The trimmed texts go back into the boxes, so what staff see is exactly what is compared and
    // encoded.
    txtPwd->setText(pwd);
    txtPwd2->setText(pwd2);
    if (pwd.isEmpty() || pwd2.isEmpty()) {
        basLibCommon::ShowMsg(QStringLiteral("E未输入新密码!"));
        return;
    }
    if (pwd != pwd2) {
        basLibCommon::ShowMsg(QStringLiteral("E两次新密码输入不一致误!"));
        return;
    }
    if (pwd == callerText(QStringLiteral("txtRedrField0")) || pwd == callerText(QStringLiteral("txtRedrCertField0"))) {
        basLibCommon::ShowMsg(QStringLiteral("E密码不能与证件号或条码号相同，请修改!"));
        return;
    }
    // Any result but 0 refuses the password; nothing has been handed to the opener yet.
    if (basLTMore::CheckReaderPwdPolicy(pwd) != 0)
        return;
    // Both forms are made from the same trimmed password, so they cannot disagree with each other.
    const QString base64 = readerid::ReaderPasswordBase64(pwd);
    const QString digest = readerid::ReaderPasswordDigest(pwd);
    if (QLineEdit *box = callerBox(QStringLiteral("txtRedrField20")))
        box->setText(digest);
    if (QWidget *caller = basLibCommon::gfrmCaller) {
        // The flag and the base64 text belong together: the opener can tell from blnModiPwd
        // whether newBase64 comes from a confirmed change.
        caller->setProperty("blnModiPwd", true);
        caller->setProperty("newBase64", base64);
    }
    setResult(QDialog::Accepted);
    dialogs::unloadSelf(this);
}

// Clears only the flag; the digest box and newBase64 of the opener are left as they were.
void frmModiPwd::cmdCancel_Click()
{
    if (QWidget *caller = basLibCommon::gfrmCaller)
        caller->setProperty("blnModiPwd", false);
    dialogs::unloadSelf(this);
}

// Escape and the close box arrive here and are treated as a cancel. A call that comes while the
// dialog is unloading goes to QDialog instead: otherwise it would start a second unload and, after
// a confirmed change, set blnModiPwd back to false.
void frmModiPwd::reject()
{
    if (basLibCommon::IsUnloading(this))
        QDialog::reject();
    else
        cmdCancel_Click();
}
