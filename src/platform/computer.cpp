/*
 * Reads the host name and an environment variable through Qt.
 */
#include "platform/computer.h"

#include <QSysInfo>

namespace platform {

QString computerName() { return QSysInfo::machineHostName(); }

QString terminalClientName() { return qEnvironmentVariable("ZOVI_CLIENTNAME"); }
}
