// The INI file object of the reader-panel chooser and the news centre.
#include "platform/gbk.h"
#include "runtime/cProfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Decodes the UTF-8 bytes of a narrow literal, so the Chinese sections, keys and values below can
// be written as plain text.
QString u(const char *utf8) { return QString::fromUtf8(utf8); }
}

TEST(cProfile, ReadsValuesWithTheirDefaultsAndLimit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("setting.ini"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is stored as GBK while the expectations are Unicode, so the Chinese name
        // compares equal only if reading decodes GBK.
        f.write(platform::toGbk(u("[NewsChannel]\r\nempty=\r\nlong=") + QString(300, u'x')
                                + u("\r\nname=新闻中心\r\n")));
    }
    cProfile ini;
    ASSERT_TRUE(ini.ReadFile(path));
    EXPECT_TRUE(ini.Read());
    EXPECT_EQ(ini.GetValues(u("NewsChannel"), u("missing"), u("dflt")), u("dflt"));
    // A key that is present but has nothing after the equals sign answers the default, just like a
    // missing key.
    EXPECT_EQ(ini.GetValues(u("NewsChannel"), u("empty"), u("dflt")), u("dflt"));
    // Section and key are looked up in another case than they were written. Of the 300 characters
    // stored, 254 come back.
    EXPECT_EQ(ini.GetValues(u("newschannel"), u("LONG"), u("dflt")), QString(254, u'x'));
    EXPECT_EQ(ini.GetValues(u("NewsChannel"), u("name"), QString()), u("新闻中心"));
    EXPECT_EQ(ini.GetValues(u("Other"), u("name"), u("d")), u("d"));
}

TEST(cProfile, IntegerValues)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("setting.ini"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[s]\r\nletters=abc\r\nhalf=12.5\r\nhalfup=13.5\r\nneg=-7\r\nbig=40000\r\nmax=32767\r\nspace= 42 \r\n"
                "min=-32768.4\r\n");
    }
    cProfile ini;
    // Only the path is set here, without ReadFile, so the integer lookup has to work from File
    // alone.
    ini.File = path;
    // A half rounds to the even neighbour: 12.5 gives 12 and 13.5 gives 14. 40000 lies outside the
    // qint16 range and gives 0, while -32768.4 rounds back into it. The default 5 answers only for
    // the missing key; text without a number gives 0.
    struct Row {
        const char *key;
        qint16 expected;
    } rows[] = {
        {"letters", 0}, {"half", 12}, {"halfup", 14}, {"neg", -7}, {"big", 0},
        {"max", 32767}, {"space", 42}, {"min", -32768}, {"missing", 5},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(ini.GetValueI(u("s"), u(r.key), 5), r.expected);
    }
}

TEST(cProfile, AFileThatDoesNotExistIsCreatedByTheFirstWrite)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("ze1_readershow.ini"));
    cProfile ini;
    // The path is kept in File although the call answers false, and the SetValue below depends on
    // that to know which file to create.
    EXPECT_FALSE(ini.ReadFile(path));
    EXPECT_EQ(ini.File, path);
    EXPECT_FALSE(ini.Read());
    EXPECT_EQ(ini.GetValues(u("读者"), u("R000"), u("无")), u("无"));

    EXPECT_NE(ini.SetValue(u("读者"), u("R000"), u("读者证号"), true), 0);
    EXPECT_TRUE(ini.Read());
    EXPECT_EQ(ini.GetValues(u("读者"), u("r000"), QString()), u("读者证号"));

    EXPECT_FALSE(cProfile().ReadFile(dir.path()));  // a folder does not count
    cProfile nowhere;
    nowhere.File = dir.filePath(QStringLiteral("no/such/folder.ini"));
    // Zero reports a failed write: the parent folders are absent and are not created for the file.
    EXPECT_EQ(nowhere.SetValue(u("s"), u("k"), u("v")), 0);
}
