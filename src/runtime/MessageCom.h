#pragma once
#include "runtime/CSharedString.h"

#include <QString>

// The mailbox shared with the virtual-card decoder, and the small error and message helpers of the
// shared-memory text.
namespace MessageCom {

// The mailbox; it has no area until the desk opens it (name "RedrCardFine").
extern CSharedString gobjCardMailbox;

// A box "BugAssert failed: " + text with only OK, when the condition is false.
void BugAssert(bool condition, const QString &text);
// A box with the text and only OK.
void ShowMessage(const QString &text);
// The system's text for a Windows error code, with its trailing CR LF; "" when it has none.
QString GetApiErrorText(long code);
// Raises the object-error base + code, source program name + ".Windows", the code's system text.
[[noreturn]] void RaiseApiError(long code);
// The code with the bits of the object-error base (hexadecimal 80040000) set.
long ToObjectError(long code);
}
