/*
 * Reads the five shelf device settings from shelfno.ini into global texts, trimmed, and tells by 0
 * or -1 whether that worked.
 */
#include "desk/shelfnoini.h"

#include "platform/privateprofile.h"
#include "platform/sound.h"
#include "runtime/basLibCommon.h"

#include <QDir>
#include <QFileInfo>

namespace basLTMore {

QString gstrShelfIp, gstrShelfIpDis, gstrShelfTcpPort, gstrShelfUdpLocaPort, gstrShelfUdpRemotePort;

QString ShelfNoIniFile() { return QDir(basLibCommon::ProgramFolder()).filePath(QStringLiteral("shelfno.ini")); }

// Without a file the globals keep their earlier values. They are filled one key at a time, so
// after a failure part way the keys already read hold new values and the others their old ones.
int ReadShelfNoIni()
{
    const QString file = ShelfNoIniFile();
    if (!QFileInfo(file).isFile())
        return -1;
    try {
        const struct {
            const char *key;
            QString *target;
        } keys[] = {{"IP", &gstrShelfIp},
                    {"IP_DIS", &gstrShelfIpDis},
                    {"TCP_PORT", &gstrShelfTcpPort},
                    {"UDP_LOCA_PORT", &gstrShelfUdpLocaPort},
                    {"UDP_REMOTE_PORT", &gstrShelfUdpRemotePort}};
        for (const auto &k : keys) {
            QString value;
            platform::getPrivateProfileString(QStringLiteral("SHELFNO"), QString::fromLatin1(k.key), QString(), &value,
                                              256, file);
            *k.target = value.trimmed();
        }
    } catch (const std::exception &) {
        platform::beep();
        return -1;
    }
    return 0;
}
}
