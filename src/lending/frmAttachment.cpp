#include "lending/frmAttachment.h"
#include "controls/inputhelpers.h"

#include "platform/modal.h"
#include "dialogs/dialogutil.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace basLibCommon;

frmAttachment::frmAttachment() : QDialog(nullptr)
{
    setObjectName(QStringLiteral("frmAttachment"));
    setWindowTitle(QStringLiteral("附件判断"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    lblTitle = new QLabel(QStringLiteral("是否包含以下附件（可以修改）"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    txtAttachment = new QLineEdit(this);
    txtAttachment->setObjectName(QStringLiteral("txtAttachment"));
    basLibCommon::DeclareBox(txtAttachment, basLibCommon::BoxTakes::Text);
    txtAttachment->setMinimumWidth(4800 / 15);
    // No default: the next scan may land in the box, and its Enter must not lend with a barcode for
    // the attachments.
    cmdOK = dialogs::plainButton(QStringLiteral("包含(&O)"), this, QStringLiteral("cmdOK"));
    cmdCancel = dialogs::plainButton(QStringLiteral("不包含(&C)"), this, QStringLiteral("cmdCancel"));
    cmdExitLend = dialogs::plainButton(QStringLiteral("取消借阅(&E)"), this, QStringLiteral("cmdExitLend"));
    layout->addWidget(lblTitle);
    layout->addWidget(txtAttachment);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdExitLend);
    layout->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdExitLend, &QPushButton::clicked, this, [this] { cmdExitLend_Click(); });
    adjustSize();
}

void frmAttachment::Ask(QString &strAttachment)
{
    frmAttachment *dialog = instance();
    dialog->Form_Load(&strAttachment);
    platform::runModal(dialog);
    // Every button unloads the dialog; closed another way it is unloaded here, so the next lend gets
    // a fresh one.
    if (exists() && instance() == dialog) {
        dialog->m_target = nullptr;
        UnloadForm(dialog);
    }
}

void frmAttachment::Form_Load(QString *target)
{
    m_target = target;
    CenterForm(this, 0);
    txtAttachment->setText(*target);
}

void frmAttachment::keyPressEvent(QKeyEvent *event)
{
    // none of the three answers is "cancel": closing lends the copy with its whole attachment text
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmAttachment::answer(const QString &text)
{
    if (m_target)
        *m_target = text;
    m_target = nullptr;
    done(QDialog::Accepted);
    frmAttachment *self = this;
    UnloadForm(self);
}

void frmAttachment::cmdOK_Click()
{
    answer(txtAttachment->text());
}

void frmAttachment::cmdCancel_Click()
{
    answer(QString());
}

void frmAttachment::cmdExitLend_Click()
{
    answer(QStringLiteral("ExitLend"));
}
