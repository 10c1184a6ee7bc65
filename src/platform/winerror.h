#pragma once
#include <QString>

// Windows system error codes, which the program's error numbers and texts are built from.
namespace platform {
// The Windows code that stands for a POSIX errno value.
int windowsErrorFromErrno(int err);
// The system's message text for a Windows code, with its trailing CR LF; empty for a code it has none for.
QString windowsErrorText(int code);
}
