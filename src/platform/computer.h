#pragma once
#include <QString>

namespace platform {
// The workstation's name: its host name.
QString computerName();
// The name of the client machine of a terminal session: the environment variable ZOVI_CLIENTNAME,
// empty when the program does not run in one.
QString terminalClientName();
}
