// Base64 over GBK bytes.
#include "runtime/basEnc64.h"
#include "runtime/raisederror.h"

#include <gtest/gtest.h>

using namespace basEnc64;

// Checks Base64Encode and MyDecode against fixed strings and against each other, with text passing
// through GBK bytes. The tests cover known vectors in both directions, the line breaks that the
// encoder writes and the decoder skips, and faulty input. They share no state, so their order does
// not matter.
TEST(Base64, RfcVectorsEncodeAndDecode)
{
    // The Chinese rows pin the byte encoding: 图书馆abc is 9 bytes in GBK, so 12 characters without
    // padding, where UTF-8 would give 12 bytes and 16 characters.
    struct Row {
        const char *plain;
        const char *encoded;
    } rows[] = {
        {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
        {"中文", "1tDOxA=="}, {"图书馆abc", "zbzK6bndYWJj"}, {"读者密码123", "tsHV38PcwusxMjM="},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.plain);
        EXPECT_EQ(Base64Encode(QString::fromUtf8(r.plain)), QString::fromLatin1(r.encoded));
        EXPECT_EQ(MyDecode(QString::fromLatin1(r.encoded)), QString::fromUtf8(r.plain));
    }
    EXPECT_EQ(Base64Encode(QString()), QString());
    EXPECT_EQ(MyDecode(QString()), QString());
}

TEST(Base64, LineBreakAfterEvery72Characters)
{
    // 54 bytes fill exactly 72 characters, and the break is written even with nothing after it: 72
    // + 2 = 74.
    const QString b54(54, u'a');
    const QString e54 = Base64Encode(b54);
    EXPECT_EQ(e54.size(), 74);
    EXPECT_TRUE(e54.endsWith(QStringLiteral("\r\n")));
    EXPECT_EQ(e54.indexOf(u'\r'), 72);

    const QString e55 = Base64Encode(QString(55, u'a'));
    EXPECT_EQ(e55.size(), 72 + 2 + 4);
    EXPECT_EQ(e55.indexOf(QStringLiteral("\r\n")), 72);
    EXPECT_FALSE(e55.endsWith(u'\n'));

    const QString mixed = QString::fromUtf8("读者").repeated(30) + QStringLiteral("pass word 123");  // 133 bytes
    const QString e = Base64Encode(mixed);
    EXPECT_EQ(e.count(QStringLiteral("\r\n")), 2);
    EXPECT_EQ(MyDecode(e), mixed);
    QString scattered = e;
    scattered.remove(QStringLiteral("\r\n"));
    scattered.insert(5, u'\n');
    scattered.insert(17, QStringLiteral("\r\r"));
    EXPECT_EQ(MyDecode(scattered), mixed);
    EXPECT_EQ(MyDecode(Base64Encode(b54)), b54);
}

TEST(Base64, DecodeRefusesALengthNotAMultipleOfFourAndToleratesOtherFaults)
{
    try {
        // Without the line break 5 characters remain, which is no multiple of four.
        MyDecode(QStringLiteral("Zm9vY\r\n"));
        FAIL() << "no error raised";
    } catch (const basLibCommon::RaisedError &e) {
        EXPECT_EQ(e.number(), -2147221504L);
        EXPECT_EQ(e.error().Source, QStringLiteral("MyDecode"));
        EXPECT_EQ(e.error().Description, QStringLiteral("Input string is not valid Base64."));
    }
    // outside the alphabet counts as 0; "=" in the middle still drops the last byte
    EXPECT_EQ(MyDecode(QStringLiteral("Zm9v*A==")), QStringLiteral("foo") + QChar(0));
    // The "=" counts as 0 in its place, so the first group gives f, ` and /; the second gives bar,
    // less its last byte.
    EXPECT_EQ(MyDecode(QStringLiteral("Zm=vYmFy")), QStringLiteral("f`/ba"));
}
