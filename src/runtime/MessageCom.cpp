/*
 * Holds the mailbox object and turns texts into message boxes and Windows codes into raised
 * errors. RaiseApiError draws on the other helpers here: ToObjectError gives the number and
 * GetApiErrorText the description.
 */
#include "runtime/MessageCom.h"

#include "platform/modal.h"
#include "platform/winerror.h"
#include "runtime/raisederror.h"

namespace MessageCom {

CSharedString gobjCardMailbox;

void BugAssert(bool condition, const QString &text)
{
    if (condition)
        return;
    platform::MessageBoxRequest box;
    box.title = basLibCommon::ProgramName();
    box.text = QStringLiteral("BugAssert failed: ") + text;
    box.icon = platform::BoxIcon::Error;
    platform::messageBox(box);
}

void ShowMessage(const QString &text)
{
    platform::MessageBoxRequest box;
    box.title = basLibCommon::ProgramName();
    box.text = text;
    platform::messageBox(box);
}

QString GetApiErrorText(long code) { return platform::windowsErrorText(int(code)); }

void RaiseApiError(long code)
{
    // Code 160, for example, is raised as hexadecimal 800400A0, with the system's text for the
    // plain 160.
    basLibCommon::RaiseError(ToObjectError(code), basLibCommon::ProgramName() + QStringLiteral(".Windows"),
                             GetApiErrorText(code));
}

long ToObjectError(long code) { return basLibCommon::ObjectErrorNumber(code); }
}
