// tarvex.ini reading and the folder table.
#include "runtime/basLibCommon.h"
#include "runtime/workfolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <unistd.h>

using namespace basLibCommon;

namespace {
void writeGbk(const QString &path, const QString &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringEncoder("GBK").encode(text));
}

// Root writes into any folder whatever its mode: for as long as this lives, this thread meets the
// modes as an ordinary account does (a start under another account than the folder's owner).
struct MeetTheModes {
    const bool root = ::geteuid() == 0;
    MeetTheModes()
    {
        if (root) {
            ::setfsgid(65534);  // nobody's group too, or root's group bits would apply to root's folders
            ::setfsuid(65534);
        }
    }
    ~MeetTheModes()
    {
        if (root) {
            ::setfsuid(0);
            ::setfsgid(0);
        }
    }
};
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

// A folder there that takes no file is told as one that cannot be made: the logs written into it would
// fail without a word at every lend and return.
TEST(Config, TellsALogOrTempFolderThatTakesNoFile)
{
    struct Case {
        const char *name;
        QList<const char *> readOnly;  // made before the start, shut to writes; "." the program folder
        QStringList told;
    };
    const Case cases[] = {
        {"LOG read-only", {"LOG"}, {"LOG（没有写入权限）"}},
        {"LOG and TMP read-only", {"LOG", "TMP"}, {"LOG（没有写入权限）", "TMP（没有写入权限）"}},
        // DAT, DOC and BIN are only read from or written by other programs
        {"DOC read-only", {"DOC"}, {}},
        {"LOG missing in a read-only program folder", {"TMP", "DAT", "DOC", "BIN", "."},
         {"LOG（没有权限）", "TMP（没有写入权限）"}},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString home = dir.path() + "/home";
        ASSERT_TRUE(QDir().mkpath(home));
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                              | QFile::ExeOther);
        for (const char *made : c.readOnly)
            if (QLatin1String(made) != QLatin1String("."))
                ASSERT_TRUE(QDir(home).mkdir(made));
        for (const char *made : c.readOnly)
            QFile::setPermissions(home + '/' + made, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther
                                                         | QFile::ExeOther);
        if (!c.readOnly.contains(QLatin1String(".")))
            QFile::setPermissions(home, QFileDevice::Permissions(0x7777));
        qputenv("ZOVI_HOME", home.toUtf8());
        ASSERT_EQ(InitSysConfig(), 0);
        QStringList told;
        {
            MeetTheModes asAnotherAccount;
            told = MakeWorkFolders();
        }
        QStringList expected;
        for (const QString &line : c.told)
            expected << home + '/' + line;
        EXPECT_EQ(told.join(u'\n').toStdString(), expected.join(u'\n').toStdString()) << c.name;
        EXPECT_TRUE(QDir(home + "/LOG").entryList(QDir::Files | QDir::Hidden).isEmpty()) << c.name << ": no probe left";
        QFile::setPermissions(home, QFileDevice::Permissions(0x7777));
        for (const char *made : c.readOnly)
            QFile::setPermissions(home + '/' + made, QFileDevice::Permissions(0x7777));
    }
}
