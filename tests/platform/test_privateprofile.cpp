// INI files read and written with the private-profile rules.
#include "platform/gbk.h"
#include "platform/privateprofile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {
// Each test puts an INI file into a fresh temporary folder, runs platform's profile reader or
// writer on it, and checks the value, the byte count or the file's raw bytes. Literals in the
// source are UTF-8, so u() decodes them for the calls and toGbk() encodes them for the file. Reads
// go through get(), which turns the out parameter into a return value. Writes are checked with
// readBytes(), because reading a value back would not show changed line ends, spelling or
// neighbouring lines.
QString u(const char *utf8) { return QString::fromUtf8(utf8); }

// A file that cannot be opened gives an empty array, the same as an empty file, so a comparison
// with expected content fails without a separate check.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs it; a failed open ends this helper only, not the calling
// test. The file is closed on return, so the bytes are on hand for the call that follows.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// buffer is a size in GBK bytes with one kept for the terminator, so the default 256 lets 255
// bytes through. count, if given, receives the length the call returned.
QString get(const QString &file, const QString &section, const QString &key, const QString &def = {},
            int buffer = 256, int *count = nullptr)
{
    QString v;
    const int n = getPrivateProfileString(section, key, def, &v, buffer, file);
    if (count)
        *count = n;
    return v;
}
}

TEST(PrivateProfile, ReadsGbkFilesWithoutRegardToCase)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("tarvex.ini"));
    // Line ends are mixed on purpose, [LIB-DATA] comes twice in different case, and the last line
    // has no end, so one file covers the parsing rules below.
    writeBytes(file, toGbk(u("; comment\r\n"
                             "[LIB-DATA]\r\n"
                             "LIB_SERVER = ORA1 \r\n"
                             "[读者]\r\n"
                             "R000=证号\r\n"
                             "R001=\r\n"
                             "quoted=\"  a b \"\r\n"
                             "single='x'\r\n"
                             "half=\"x\r\n"
                             "eq=a=b\n"
                             "[lib-data]\r\n"
                             "LIB_SERVER=second\r\n"
                             "other=only in the second\r\n"
                             "[ora1]\n"
                             "\tDSN\t=\tlib\n"
                             "last=no line end")));
    // Starts at -1, so a returned length of 0 can be told from a count that was never set.
    int n = -1;
    // The blanks around the value are dropped: " ORA1 " comes back as 4 bytes.
    EXPECT_EQ(get(file, u("lib-data"), u("lib_server"), {}, 256, &n), u("ORA1"));
    EXPECT_EQ(n, 4);
    EXPECT_EQ(get(file, u("读者"), u("r000"), {}, 256, &n), u("证号"));
    EXPECT_EQ(n, 4);  // GBK bytes
    EXPECT_EQ(get(file, u("读者"), u("R001"), u("dflt"), 256, &n), QString());  // present but empty
    EXPECT_EQ(n, 0);
    // One matching pair of quotes is taken off and the blanks inside it stay; a quote without its
    // partner, as in half, is part of the value.
    EXPECT_EQ(get(file, u("读者"), u("quoted")), u("  a b "));
    EXPECT_EQ(get(file, u("读者"), u("single")), u("x"));
    EXPECT_EQ(get(file, u("读者"), u("half")), u("\"x"));
    // Only the first equals sign separates key from value.
    EXPECT_EQ(get(file, u("读者"), u("eq")), u("a=b"));
    EXPECT_EQ(get(file, u("LIB-DATA"), u("other"), u("none")), u("none"));  // the first section wins
    EXPECT_EQ(get(file, u("ORA1"), u("dsn")), u("lib"));
    EXPECT_EQ(get(file, u("ORA1"), u("last")), u("no line end"));
}

TEST(PrivateProfile, MissingFileSectionOrKeyGiveTheDefault)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("a.ini"));
    writeBytes(file, "[s]\r\nk=v\r\n");
    int n = -1;
    // Trailing blanks of the default are cut too, so "def  " comes back as 3 bytes.
    EXPECT_EQ(get(dir.filePath(QStringLiteral("none.ini")), u("s"), u("k"), u("def  "), 256, &n), u("def"));
    EXPECT_EQ(n, 3);
    EXPECT_EQ(get(file, u("t"), u("k"), u("d")), u("d"));
    EXPECT_EQ(get(file, u("s"), u("x"), QString(), 256, &n), QString());
    EXPECT_EQ(n, 0);
    EXPECT_EQ(get(dir.path(), u("s"), u("k"), u("d")), u("d"));  // a folder is no INI file
}

TEST(PrivateProfile, ValuesAreCutToTheBufferWithoutSplittingACharacter)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("a.ini"));
    const QString latin(300, u'x');
    // 200 characters of two bytes each make 400 bytes, well past the buffer.
    const QString chinese = u("图").repeated(200);
    writeBytes(file, toGbk(u("[s]\r\nlatin=") + latin + u("\r\nchinese=") + chinese + u("\r\n")));
    int n = -1;
    EXPECT_EQ(get(file, u("s"), u("latin"), {}, 256, &n), latin.left(255));
    EXPECT_EQ(n, 255);
    // 255 bytes would fit, but 127 characters take 254 and the 255th byte would be the first half
    // of the next one.
    EXPECT_EQ(get(file, u("s"), u("chinese"), {}, 256, &n), chinese.left(127));  // 254 bytes: no half character
    EXPECT_EQ(n, 254);
    // A buffer of 1 has room for the terminator alone.
    EXPECT_EQ(get(file, u("s"), u("latin"), {}, 1, &n), QString());
    EXPECT_EQ(n, 0);
}

TEST(PrivateProfile, WritingCreatesFileSectionAndKeyWithCrLf)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("new.ini"));
    ASSERT_TRUE(writePrivateProfileString(u("读者"), u("R000"), u("证号"), file));
    EXPECT_EQ(readBytes(file), toGbk(u("[读者]\r\nR000=证号\r\n")));

    ASSERT_TRUE(writePrivateProfileString(u("读者"), u("R001"), u("姓名"), file));
    ASSERT_TRUE(writePrivateProfileString(u("NewsChannel"), u("CheckCycle"), u("30"), file));
    // The line keeps its place and the spelling R000 already in the file; the r000 passed here
    // only finds it.
    ASSERT_TRUE(writePrivateProfileString(u("读者"), u("r000"), u("卡号"), file));  // replaced, case ignored
    EXPECT_EQ(readBytes(file), toGbk(u("[读者]\r\nR000=卡号\r\nR001=姓名\r\n[NewsChannel]\r\nCheckCycle=30\r\n")));
    EXPECT_EQ(get(file, u("newschannel"), u("checkcycle")), u("30"));

    // The file is created when absent, but its parent folders are not.
    EXPECT_FALSE(writePrivateProfileString(u("s"), u("k"), u("v"), dir.filePath(QStringLiteral("no/such/dir.ini"))));
}

TEST(PrivateProfile, WritingKeepsEveryOtherLineByteForByte)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("old.ini"));
    // LF-only lines, a comment, a blank line, bytes that are not GBK, and no final line end
    const QByteArray before = "; keep me\n[A]\nx = 1\n\n[B]\ny=\xff\xff raw\n[A]\nx=dup\nz=9";
    writeBytes(file, before);

    // The rewritten line loses the blanks around its equals sign but keeps its bare LF, and x=dup
    // in the second [A] stays.
    ASSERT_TRUE(writePrivateProfileString(u("a"), u("X"), u("2"), file));
    EXPECT_EQ(readBytes(file), QByteArray("; keep me\n[A]\nx=2\n\n[B]\ny=\xff\xff raw\n[A]\nx=dup\nz=9"));

    // An added line gets CRLF even among LF lines, and goes before the blank line that closes the
    // section, hence "new=n\r\n\n[B]".
    ASSERT_TRUE(writePrivateProfileString(u("A"), u("new"), u("n"), file));  // after the last key of the first [A]
    EXPECT_EQ(readBytes(file), QByteArray("; keep me\n[A]\nx=2\nnew=n\r\n\n[B]\ny=\xff\xff raw\n[A]\nx=dup\nz=9"));

    // The last line z=9 has no end, so it must get one first, or the new header would be joined to
    // it.
    ASSERT_TRUE(writePrivateProfileString(u("C"), u("c"), u("3"), file));
    EXPECT_TRUE(readBytes(file).endsWith("z=9\r\n[C]\r\nc=3\r\n"));
}

TEST(PrivateProfile, RewritingAKeyKeepsNameBytesThatAreNotGbk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("bad.ini"));
    // a lead byte without its second byte
    writeBytes(file, "[S]\r\n k\xdd = old\r\nz=1\r\n");
    // Decoded from the same bytes the file holds, blank included, so that the key matches what a
    // reader makes of that line.
    const QString key = fromGbk("k\xdd ").trimmed();
    ASSERT_EQ(get(file, u("S"), key), u("old"));

    // Only the value is encoded anew; the name's lone byte 0xdd must come out as it went in, while
    // the blanks around the name go.
    ASSERT_TRUE(writePrivateProfileString(u("S"), key, u("新"), file));
    EXPECT_EQ(readBytes(file), QByteArray("[S]\r\nk\xdd=") + toGbk(u("新")) + "\r\nz=1\r\n");
    EXPECT_EQ(get(file, u("S"), key), u("新"));
}

// Files whose bytes GBK cannot read: a key written reads back as written.
TEST(PrivateProfile, AWrittenKeyReadsBackInFilesThatAreNotGbk)
{
    struct Case {
        const char *what;
        QByteArray bytes;
        const char *section, *key;
    };
    // The lengths are given explicitly, 8 and 6 bytes. A GBK lead byte claims the byte after it,
    // so a line end following 0xe9 must not be swallowed as its second half.
    const Case cases[] = {
        // a line "s" ending in a lone lead byte, then the key s: the line is not the key s
        {"lead byte ending a line", QByteArray("[L\ns\xe9\ns=", 8), "L", "s"},
        // the same as the file's last line: s is a new key
        {"lead byte ending the file", QByteArray("[L\r\ns\xe9", 6), "L", "s"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("odd.ini"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(file, c.bytes);
        // The value holds an equals sign itself, so reading it back also relies on the split at
        // the first one.
        ASSERT_TRUE(writePrivateProfileString(u(c.section), u(c.key), u("值=v1"), file));
        EXPECT_EQ(get(file, u(c.section), u(c.key)), u("值=v1"));
    }
}

TEST(PrivateProfile, RefusesTextThatWouldBreakTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("a.ini"));
    // A line break in the value would start a second line, an equals sign in the key would move
    // the split, and a bracket would end the section name early.
    EXPECT_FALSE(writePrivateProfileString(u("s"), u("k"), u("two\r\nlines"), file));
    EXPECT_FALSE(writePrivateProfileString(u("s"), u("k=v"), u("x"), file));
    EXPECT_FALSE(writePrivateProfileString(u("s]"), u("k"), u("x"), file));
    // The Win32 call deletes a whole section when the key is null; here a null section or key is
    // refused.
    EXPECT_FALSE(writePrivateProfileString(QString(), u("k"), u("x"), file));
    EXPECT_FALSE(writePrivateProfileString(u("s"), QString(), u("x"), file));
    // Checked after all the refusals above: none of them may leave even an empty file behind.
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(writePrivateProfileString(u("s"), u("k"), u("x"), dir.path()));  // a folder
}
