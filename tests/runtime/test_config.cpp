// tarvex.ini reading and the folder table.
#include "runtime/basLibCommon.h"
#include "runtime/workfolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace basLibCommon;

namespace {
void writeGbk(const QString &path, const QString &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringEncoder("GBK").encode(text));
}
}

TEST(Config, ReadsTheLogonSectionAndFolders)
{
    QTemporaryDir dir;
    const QString longValue = QString(300, u'x');
    writeGbk(dir.path() + "/tarvex.ini",
             QStringLiteral("[lib-data]\r\nlib_server = 图书馆\r\n[图书馆]\r\nDSN=%1\r\nuid=流通\r\nPWD=%2\r\n")
                 .arg(longValue, ScramblePwd(QStringLiteral("口令pw"))));
    qputenv("ZOVI_HOME", dir.path().toUtf8());
    ASSERT_EQ(InitSysConfig(), 0);
    EXPECT_EQ(gstrDbDsn, QString(255, u'x'));
    EXPECT_EQ(gstrDbUid, QStringLiteral("流通"));
    EXPECT_EQ(gstrDbPwd, QStringLiteral("口令pw"));
    EXPECT_EQ(gstrPath[0], dir.path() + "/");
    EXPECT_EQ(gstrPath[4], dir.path() + "/LOG/");
    EXPECT_EQ(gstrPath[10], dir.path() + "/CFG/BM/Z3950/");
}

TEST(Config, MissingOrBrokenFileGivesEmptySettings)
{
    QTemporaryDir dir;
    qputenv("ZOVI_HOME", dir.path().toUtf8());
    EXPECT_EQ(InitSysConfig(), 0);
    EXPECT_TRUE(gstrDbDsn.isEmpty());
    QByteArray bad("[LIB-DATA]\r\nLIB_SERVER=X\r\n[X]\r\nDSN=\xff\xfe\x80\r\n");
    QFile f(dir.path() + "/tarvex.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bad);
    f.close();
    EXPECT_EQ(InitSysConfig(), 0);
    EXPECT_TRUE(gstrDbUid.isEmpty());
    // a connect with such settings fails with the connect error, no hang
    EXPECT_EQ(LIB_DB_Connect(), -1);
    EXPECT_EQ(gudtDbError.ErrKind, 1001);
    ClearDbError();
}

// The installation ships none of the folders the program writes into: they are made where they are
// missing, and one that cannot be made is answered by its path and why, with nothing made in its place.
TEST(Config, MakesTheFoldersTheProgramWritesInto)
{
    QTemporaryDir dir;
    qputenv("ZOVI_HOME", dir.path().toUtf8());
    ASSERT_EQ(InitSysConfig(), 0);
    {
        QFile inTheWay(dir.path() + "/TMP");
        ASSERT_TRUE(inTheWay.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir("DAT"));
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(MakeWorkFolders(), QStringList{dir.path() + QStringLiteral("/TMP（同名文件已存在）")});
        for (const char *folder : {"LOG", "DAT", "DOC", "BIN"})
            EXPECT_TRUE(QFileInfo(dir.path() + '/' + folder).isDir()) << folder;
        EXPECT_TRUE(QFileInfo(dir.path() + "/TMP").isFile());
    }

    // a program folder nobody may write into, not even this test's root account
    const QString readOnly = QStringLiteral("/sys/kernel");
    ASSERT_TRUE(QFileInfo(readOnly).isDir());
    qputenv("ZOVI_HOME", readOnly.toUtf8());
    ASSERT_EQ(InitSysConfig(), 0);
    QStringList expected;
    for (const char *folder : {"LOG", "TMP", "DAT", "DOC", "BIN"})
        expected << readOnly + '/' + folder + QStringLiteral("（没有权限）");
    EXPECT_EQ(MakeWorkFolders(), expected);
    EXPECT_EQ(MakeFolder(readOnly + "/LOG/sub"), QStringLiteral("没有权限"));
    EXPECT_EQ(MakeFolder(dir.path() + "/TMP/sub"), QStringLiteral("路径未找到"));
    EXPECT_EQ(MakeFolder(dir.path() + "/new/sub"), QString());
    EXPECT_TRUE(QFileInfo(dir.path() + "/new/sub").isDir());
}
