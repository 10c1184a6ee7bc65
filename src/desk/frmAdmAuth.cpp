/*
 * Asks for a worker's number and password and records in m_blnAdmAuth whether that worker may
 * override a refusal. Each showing refills the boxes, OK runs CheckAdmAuth against LIB_WORKER, and
 * only a result of 0 sets the flag and closes the dialog as accepted. Cancelling goes through
 * reject, which clears both flags. Since the same dialog object is used again, a flag left set
 * stays set until reject or outside code clears it.
 */
#include "desk/frmAdmAuth.h"
#include "controls/inputhelpers.h"
#include "desk/login.h"
#include "dialogs/windowkit.h"
#include "platform/sound.h"
#include "runtime/basLibCommon.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <exception>

using namespace basLibCommon;

frmAdmAuth::frmAdmAuth() : QDialog(nullptr)
{
    setObjectName(QStringLiteral("frmAdmAuth"));
    setWindowTitle(QStringLiteral("越权处理"));
    setModal(true);
    auto *grid = new QGridLayout(this);
    auto *lblUser = new QLabel(QStringLiteral("工号："), this);
    auto *lblPwd = new QLabel(QStringLiteral("越权口令："), this);
    auto *lblReason = new QLabel(QStringLiteral("处理原因："), this);
    txtUserID = new QLineEdit(this);
    txtUserID->setObjectName(QStringLiteral("txtUserID"));
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    // a worker's number is a code, as in the login window; a password too
    basLibCommon::DeclareBox(txtUserID, basLibCommon::BoxTakes::Code);
    basLibCommon::DeclareBox(txtPassword, basLibCommon::BoxTakes::Code);
    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    // 3600 / 15 gives a width of 240 pixels, so a short reason does not shrink the dialog.
    lblMessage->setMinimumWidth(3600 / 15);
    cmdOK = new QPushButton(QStringLiteral("确认(&O)"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    grid->addWidget(lblUser, 0, 0);
    grid->addWidget(txtUserID, 0, 1);
    grid->addWidget(lblPwd, 1, 0);
    grid->addWidget(txtPassword, 1, 1);
    grid->addWidget(lblReason, 2, 0, Qt::AlignTop);
    grid->addWidget(lblMessage, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 3, 0, 1, 2);

    // OK follows the password box: it is enabled as soon as one character is present and disabled
    // when the box is emptied.
    connect(txtPassword, &QLineEdit::textChanged, this, [this](const QString &text) { cmdOK->setEnabled(!text.isEmpty()); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    // Both widgets report to eventFilter below, the first for leaving the box, the second for the
    // mouse. Mouse tracking lets the label receive moves with no button pressed.
    txtUserID->installEventFilter(this);
    lblMessage->installEventFilter(this);
    lblMessage->setMouseTracking(true);
    // each showing fills the boxes afresh; a later activation only brings the focus back, and not
    // after a refusal's box, whose handler chose the box to correct
    dialogs::focusOnEachActivation(this, txtPassword, dialogs::BoxReturn::Skipped);

    m_blnAdmAuth = false;
    m_blnCheckAdmAuth = false;
    adjustSize();
    CenterForm(this, 0);
}

// Starts each use with the logged-in worker's number and an empty password. A supervisor other
// than that worker has to replace the number.
void frmAdmAuth::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    txtUserID->setText(gstrWkrNo);
    txtPassword->clear();
    txtPassword->setFocus();
    // Needed although textChanged drives the button: clearing a box that is already empty sends no
    // signal, so on the first showing OK would stay enabled.
    cmdOK->setEnabled(false);
}

// Acts on the events in passing and hands them to the base class, so the widgets still process
// them. A number typed as " ab12 " becomes "AB12" on leaving the box.
bool frmAdmAuth::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtUserID && event->type() == QEvent::FocusOut)
        txtUserID->setText(txtUserID->text().trimmed().toUpper());
    else if (watched == lblMessage && (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter))
        lblMessage->setToolTip(lblMessage->text());
    return QDialog::eventFilter(watched, event);
}

void frmAdmAuth::cmdOK_Click()
{
    // The number is tidied when the box is left; a click on OK from the password box skips that.
    txtUserID->setText(txtUserID->text().trimmed().toUpper());
    // On failure the dialog stays open with the flag unchanged; CheckAdmAuth has already shown the
    // message and, for a refusal, put the focus in the box to correct.
    if (CheckAdmAuth() != 0) {
        platform::beep();
        return;
    }
    // Set before accept(), so code that resumes when the dialog closes finds the flag ready.
    // m_blnCheckAdmAuth keeps its value on this path.
    m_blnAdmAuth = true;
    accept();
}

void frmAdmAuth::cmdCancel_Click()
{
    reject();
}

void frmAdmAuth::reject()
{
    // Both flags are cleared before the dialog closes, so a cancelled request cannot leave an
    // earlier authorisation standing.
    m_blnAdmAuth = false;
    m_blnCheckAdmAuth = false;
    QDialog::reject();
}

// Checks in a fixed order and stops at the first failure: the worker exists, wkr_flag is not "0",
// the password matches, code2 is not "0". Each refusal has its own message.
int frmAdmAuth::CheckAdmAuth()
{
    try {
        QueryResult worker;
        gstrSql = QStringLiteral(" SELECT password, wkr_flag,code2 FROM LIB_WORKER WHERE wkr_no = ") + SqlStr(txtUserID->text());
        if (DbSelect(gstrSql, worker) < 0) {
            ShowDbError();
            return -1;
        }
        if (worker.recordCount() == 0) {
            ShowMsg(QStringLiteral("ECM500"));
            txtUserID->setFocus();
            return -1;
        }
        if (worker.text(2, 1) == QLatin1String("0")) {
            ShowMsg(QStringLiteral("ECM501"));
            txtUserID->setFocus();
            return -1;
        }
        const QString stored = worker.text(2, 0);
        const QString typed = txtPassword->text();
        // Letter case is ignored; with digests on, the login's digest of the typed password counts too.
        bool accepted = typed.toUpper() == stored.toUpper();
        if (!accepted && variantText(GetSysPara(74)) == QLatin1String("1"))
            accepted = LoginDigest(typed) == stored;
        if (!accepted) {
            ShowMsg(QStringLiteral("ECM502"));
            txtPassword->setFocus();
            return -1;
        }
        // Tested after the password, so this message appears only once the password has matched.
        // Only the exact text "0" refuses; an empty code2 passes.
        if (worker.text(2, 2) == QLatin1String("0")) {
            ShowMsg(QStringLiteral("ECM508"));
            txtUserID->setFocus();
            return -1;
        }
        return 0;
    } catch (const std::exception &e) {
        // An exception is turned into the shared error state and its description copied to
        // gudtDbError, so that ShowDbError can present it like a failed query. The result is then
        // -1, which cmdOK_Click treats as a refusal.
        RaiseRuntimeError(1000, QString::fromUtf8(e.what()), QStringLiteral("frmAdmAuth.CheckAdmAuth"));
        gudtDbError.ErrDesc = gErr.Description;
        ShowDbError();
        return -1;
    }
}
