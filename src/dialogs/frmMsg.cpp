#include "dialogs/frmMsg.h"
#include "controls/inputhelpers.h"

#include "runtime/basLibCommon.h"
#include "dialogs/dialogutil.h"
#include "dialogs/windowkit.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

frmMsg::frmMsg(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmMsg"));
    setWindowTitle(variantText(basLibCommon::GetSysPara(1)));
    imgInfo = new QLabel(this);
    imgInfo->setObjectName(QStringLiteral("imgInfo"));
    imgInfo->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    imgErr = new QLabel(this);
    imgErr->setObjectName(QStringLiteral("imgErr"));
    imgErr->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    imgErr->hide();
    lblMsg = new QLabel(QStringLiteral("这里是消息"), this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setWordWrap(true);
    OKButton = dialogs::plainButton(QStringLiteral("确定"), this, QStringLiteral("OKButton"));
    CancelButton = dialogs::plainButton(QStringLiteral("取消"), this, QStringLiteral("CancelButton"));
    // takes the keys typed while the dialog is up; it lies outside the visible area
    txtMsg = new QLineEdit(this);
    txtMsg->setObjectName(QStringLiteral("txtMsg"));
    // what lands here is a scan meant for the desk
    basLibCommon::DeclareBox(txtMsg, basLibCommon::BoxTakes::Code);

    auto *top = new QHBoxLayout;
    top->addWidget(imgInfo, 0, Qt::AlignTop);
    top->addWidget(lblMsg, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    txtMsg->setGeometry(0, 2000, 10, 10);

    connect(OKButton, &QPushButton::clicked, this, [this] { answer(1); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { answer(2); });
    dialogs::focusOnEachActivation(this, txtMsg);
}

int frmMsg::initForm(const QString &strMsgID, int iMode)
{
    Q_UNUSED(iMode);
    if (strMsgID.startsWith(u'E')) {
        imgInfo->setPixmap(imgErr->pixmap());
        m_errorPicture = true;
    }
    // as a message box shows it: a message's line break breaks the line
    lblMsg->setText(basLibCommon::MsgBoxText(strMsgID));
    return 0;
}

void frmMsg::showEvent(QShowEvent *event)
{
    // centred at the size this message gives it, not at the size before its first layout
    if (!event->spontaneous())
        basLibCommon::CenterForm(this, 0);
    QDialog::showEvent(event);
    txtMsg->setFocus();
}

void frmMsg::answer(int value)
{
    intMsg = value;
    setResult(value == 1 ? QDialog::Accepted : QDialog::Rejected);
    hide();
}

void frmMsg::closeEvent(QCloseEvent *event)
{
    if (basLibCommon::IsUnloading(this)) {
        event->accept();
        return;
    }
    // the operator closed the window: counts as Cancel, and the dialog goes away
    event->ignore();
    answer(2);
    dialogs::unloadSelf(this);
}
