/*
 * Decides whether a supervisor lifts a refusal, using flags kept on the single override dialog and
 * running that dialog only when they do not settle the answer.
 */
#include "desk/adminauth.h"

#include "desk/frmAdmAuth.h"
#include "platform/modal.h"
#include "platform/waitsonpurpose.h"
#include "runtime/basLibCommon.h"

#include <QLabel>
#include <exception>

namespace basLTMore {

bool CheckAdmAuth(const QString &strMsg)
{
    // Declared outside the try so the handler can clear the flag; it is still null if instance()
    // itself threw.
    frmAdmAuth *dialog = nullptr;
    try {
        dialog = frmAdmAuth::instance();
        if (!dialog->m_blnCheckAdmAuth)
            return false;
        if (dialog->m_blnAdmAuth)
            return true;
        QString reason = basLibCommon::GetMsgText(strMsg);
        // a literal refusal comes back unchanged: its type letter is not part of the reason
        if (reason == strMsg && reason.size() > 1)
            reason = reason.mid(1);
        dialog->lblMessage->setText(reason);
        const platform::WaitingOnPurpose signing(platform::waits::SupervisorOverride);
        platform::runModal(dialog);
        // The flag stays on the dialog, so the next call can answer from it without asking.
        return dialog->m_blnAdmAuth;
    } catch (const std::exception &) {
        if (dialog)
            dialog->m_blnAdmAuth = false;
        return false;
    }
}
}
