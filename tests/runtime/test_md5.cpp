// MD5 digests of GBK texts and of files.
#include "runtime/clsMD5Chi.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Makes n bytes counting 0, 1, 2 and so on, starting over after 255. Shorter results are prefixes
// of longer ones, so rows differ only in length. The buffer starts uninitialised, and the loop
// writes each byte of it.
QByteArray pattern(int n)
{
    QByteArray b(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        b[i] = char(i % 256);
    return b;
}
}

TEST(MD5, RfcTestSuiteInUpperCase)
{
    // The lengths matter as well as the texts. MD5 adds at least nine bytes of padding to reach a
    // multiple of 64: the 62 letters and digits no longer leave room for that in one block, and
    // the 80 digits fill more than one block by themselves.
    struct Row {
        const char *text;
        const char *digest;
    } rows[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(clsMD5Chi().Md5_String_Calc(QString::fromUtf8(r.text)), QString::fromLatin1(r.digest));
    }
}

TEST(MD5, ChineseTextIsHashedOverItsGbkBytes)
{
    struct Row {
        const char *text;
        const char *digest;
    } rows[] = {
        {"中文", "BCCE109775E8E1972E9F5FCDA3E12895"},
        {"图书馆abc", "F09546024431D5616D0A125B4FD03B27"},
        {"读者密码123", "FCE03B2C59815636D8CCC213954AEE9C"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text);
        const QString text = QString::fromUtf8(r.text);
        EXPECT_EQ(clsMD5Chi().Md5_String_Calc(text), QString::fromLatin1(r.digest));
        const QString path = dir.filePath(QStringLiteral("gbk.txt"));
        QFile f(path);
        // All rows reuse one path, so the previous row's bytes have to be dropped first.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringEncoder("GBK").encode(text));
        // Closing flushes the buffered bytes to disk; the digest below opens the file by its path
        // and would otherwise miss them.
        f.close();
        // The file is hashed byte for byte, so GBK contents must give the same digest as the text,
        // which is converted to GBK first.
        EXPECT_EQ(clsMD5Chi().Md5_File_Calc(path), QString::fromLatin1(r.digest));
    }
}

TEST(MD5, LengthsAroundBlockBoundariesForFilesAndPiecewiseUpdates)
{
    struct Row {
        // With nine bytes of padding, 55 is the longest input that fits one 64-byte block (55 + 9
        // = 64), and 56 needs a second. The other lengths lie just below, at and just above one
        // and two full blocks.
        int length;
        const char *digest;
    } rows[] = {
        {55, "6912EE65FFF2D9F9CE2508CDDF8BCDA0"}, {56, "51FDD1ACDA72405DFDFA03FCB85896D7"},
        {63, "48A6295221902E8E0938F773A7185E72"}, {64, "B2D3F56BC197FD985D5965079B5E7148"},
        {65, "8BD7053801C768420FAF816FADBA971C"}, {127, "8402B21E7BC7906493BAE0DAC017F1F9"},
        {128, "37EFF01866BA3F538421B30B7CBEFCAC"}, {129, "46F986692847558FC38B0CECE591C20F"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Row &r : rows) {
        SCOPED_TRACE(r.length);
        const QByteArray bytes = pattern(r.length);
        const QString path = dir.filePath(QStringLiteral("bytes.bin"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        EXPECT_EQ(clsMD5Chi().Md5_File_Calc(path), QString::fromLatin1(r.digest));

        clsMD5Chi md5;
        md5.MD5Init();
        // Seven bytes leave a block partly filled, so the second update has to continue it: for
        // length 64 the remaining 57 bytes complete it exactly.
        md5.MD5Update(7, bytes.left(7));
        md5.MD5Update(r.length - 7, bytes.mid(7) + QByteArray("ignored"));  // only InputLen bytes count
        // Adds the padding and the length; before this call the words that GetValues prints are
        // not yet the digest.
        md5.MD5Final();
        EXPECT_EQ(md5.GetValues(), QString::fromLatin1(r.digest));
    }
}

TEST(MD5, MissingFileAndStateWords)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    clsMD5Chi md5;
    EXPECT_EQ(md5.Md5_File_Calc(dir.filePath(QStringLiteral("missing"))), QString());
    EXPECT_EQ(md5.Md5_File_Calc(dir.path()), QString());  // a folder is not a file

    md5.MD5Init();
    // Directly after MD5Init the four state words hold MD5's starting values, printed lowest byte
    // first: A is 0x67452301 and shows as 01234567. The register texts are signed decimals
    // instead, so B, 0xEFCDAB89, comes out negative.
    EXPECT_EQ(md5.GetValues(), QStringLiteral("0123456789ABCDEFFEDCBA9876543210"));
    EXPECT_EQ(md5.RegisterA(), QStringLiteral("1732584193"));
    EXPECT_EQ(md5.RegisterB(), QStringLiteral("-271733879"));

    md5.Md5_String_Calc(QStringLiteral("abc"));  // 900150983CD24FB0...: A is 0x98500190
    EXPECT_EQ(md5.RegisterA(), QString::number(qint32(0x98500190u)));

    qint32 value = qint32(0x80000001u);
    qint32 bits = 33;
    // Both arguments are changed in place. The count 33 is reduced to 1, and rotating 0x80000001
    // by one moves the top bit round to the bottom, giving 3.
    EXPECT_EQ(clsMD5Chi::LongLeftRotate(value, bits), 3);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(bits, 1);
}
