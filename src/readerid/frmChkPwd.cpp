/*
 * Asks for a password in a modal dialog and closes on a match, on cancel or after the fifth wrong
 * entry. The constructor sets the try count and plays the reminder sound, so both happen once for
 * an instance and not at each showing. The result is left in blnPass, which has to be read before
 * the instance is unloaded.
 */
#include "readerid/frmChkPwd.h"
#include "controls/inputhelpers.h"

#include "platform/sound.h"
#include "circ/deskconfig.h"
#include "readerid/readerpwd.h"
#include "runtime/basLibCommon.h"
#include "dialogs/dialogutil.h"
#include "dialogs/windowkit.h"
#include "runtime/fileutil.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

frmChkPwd::frmChkPwd() : QDialog(nullptr, Qt::Dialog | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmChkPwd"));
    setWindowTitle(QStringLiteral("密码验证"));
    for (int i = 0; i < 2; ++i) {
        lblNotice[i] = new QLabel(this);
        lblNotice[i]->setObjectName(QStringLiteral("lblNotice%1").arg(i));
    }
    txtPwd = new QLineEdit(this);
    txtPwd->setObjectName(QStringLiteral("txtPwd"));
    txtPwd->setEchoMode(QLineEdit::Password);
    basLibCommon::DeclareBox(txtPwd, basLibCommon::BoxTakes::Code);
    cmdOK = dialogs::plainButton(QStringLiteral("确定"), this, QStringLiteral("cmdOK"));
    cmdCancel = dialogs::plainButton(QStringLiteral("取消"), this, QStringLiteral("cmdCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblNotice[0]);
    layout->addWidget(txtPwd);
    layout->addWidget(lblNotice[1]);
    layout->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, &frmChkPwd::cmdOK_Click);
    connect(txtPwd, &QLineEdit::returnPressed, this, &frmChkPwd::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmChkPwd::cmdCancel_Click);
    // a wrong password's box is followed by the focus its handler chose
    dialogs::focusOnEachActivation(this, txtPwd, dialogs::BoxReturn::Skipped);

    basLibCommon::CenterForm(this, 0);
    // Counts the try now being made, not the failures, so the first notice reads 1.
    iErr = 1;
    txtPwd->clear();
    lblNotice[0]->setText(QStringLiteral("为保证您的借阅安全\r\n请输入密码："));
    lblNotice[1]->setText(QStringLiteral("请注意密码安全，您有 5 次机会当前第 %1 次").arg(iErr));
    const auto &sound = basLTFunc::gstrOtherLocaSound[basLTFunc::SoundPasswordReminder];
    const QString wave = sound.flag == QLatin1String("1") ? sound.file : QString();
    // An empty name means silence: the sound's flag is not "1" or no file is set.
    if (!wave.isEmpty())
        platform::playSoundAsync(mUtility::SetPathSlash(
                                     basLibCommon::LocalPath(basLibCommon::GetSysInfo(14).toString()), true)
                                 + QStringLiteral("sound/") + wave);
}

void frmChkPwd::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The zero timer sets the focus once control is back in the event loop, after the showing is
    // done. With txtPwd as context, the call is dropped if the box is gone by then.
    QTimer::singleShot(0, txtPwd, [this] { txtPwd->setFocus(); });
}

void frmChkPwd::cmdOK_Click()
{
    if (readerid::ReaderPasswordMatches(strPwd, txtPwd->text())) {
        blnPass = true;
        done(QDialog::Accepted);
        return;
    }
    basLibCommon::ShowMsg(QStringLiteral("E密码错误,请重输!"));
    // Four wrong entries take the count from 1 to 5; the fifth makes it 6, which closes the prompt
    // as failed.
    ++iErr;
    lblNotice[1]->setText(QStringLiteral("请注意密码安全，您有5次机会当前第%1次").arg(iErr));
    // The entry is selected, up to 40 characters, so that the next typing replaces it.
    txtPwd->setSelection(0, 40);
    txtPwd->setFocus();
    if (iErr == 6) {
        blnPass = false;
        done(QDialog::Rejected);
    }
}

void frmChkPwd::cmdCancel_Click()
{
    blnPass = false;
    done(QDialog::Rejected);
}
