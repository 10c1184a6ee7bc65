#pragma once
// The compact store's device settings, shelfno.ini in the program folder, section SHELFNO. Nothing at
// the desk uses the values yet; the put-back window reads them when it opens.
#include <QString>

namespace basLTMore {

extern QString gstrShelfIp, gstrShelfIpDis, gstrShelfTcpPort, gstrShelfUdpLocaPort, gstrShelfUdpRemotePort;

// 0 when the file was read (a missing key gives ""); -1 when there is no file, or, after a beep, when
// reading it failed.
int ReadShelfNoIni();
// The file's full path.
QString ShelfNoIniFile();
}
