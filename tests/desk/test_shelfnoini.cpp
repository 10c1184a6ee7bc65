// The compact store's device file read from the program folder.
#include "desk/shelfnoini.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ShelfNoIni, ReadsTheFiveKeysTrimmedAndGivesMinusOneWithoutTheFile)
{
    QTemporaryDir home;
    const QByteArray before = qgetenv("ZOVI_HOME");
    qputenv("ZOVI_HOME", home.path().toLocal8Bit());
    basLTMore::gstrShelfIp = "stale";
    EXPECT_EQ(basLTMore::ReadShelfNoIni(), -1);

    QFile ini(home.filePath("shelfno.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // IP_DIS missing, a value with blanks around it, a second section with the same keys
    ini.write("[OTHER]\r\nIP=9.9.9.9\r\n[SHELFNO]\r\nIP =  192.168.1.20  \r\nTCP_PORT=4001\r\nUDP_LOCA_PORT=5001\r\n"
              "UDP_REMOTE_PORT=5002\r\n");
    ini.close();
    EXPECT_EQ(basLTMore::ReadShelfNoIni(), 0);
    EXPECT_EQ(basLTMore::gstrShelfIp, "192.168.1.20");
    EXPECT_EQ(basLTMore::gstrShelfIpDis, "");
    EXPECT_EQ(basLTMore::gstrShelfTcpPort, "4001");
    EXPECT_EQ(basLTMore::gstrShelfUdpLocaPort, "5001");
    EXPECT_EQ(basLTMore::gstrShelfUdpRemotePort, "5002");
    if (before.isNull())
        qunsetenv("ZOVI_HOME");
    else
        qputenv("ZOVI_HOME", before);
}
