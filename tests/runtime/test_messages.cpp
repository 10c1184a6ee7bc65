// Messages by id, box kinds, and system parameters read from hand-filled caches.
#include "modalscript.h"
#include "platform/sound.h"
#include "runtime/basLibCommon.h"

#include <gtest/gtest.h>

using namespace basLibCommon;

namespace {
// Builds a cache table by hand in the layout the lookups expect: column names in row 0 and data
// from row 2 on. Entry k of the list therefore lands in row k + 2, which the tests that change
// single cells rely on.
QueryResult cacheOf(const QList<QPair<QString, QString>> &rows)
{
    QueryResult r(rows.size(), 2);
    r.set(0, 0, QStringLiteral("MSG_ID"));
    r.set(0, 1, QStringLiteral("MSG_CONTENT"));
    for (int i = 0; i < rows.size(); ++i) {
        r.set(i + 2, 0, rows[i].first);
        r.set(i + 2, 1, rows[i].second);
    }
    return r;
}

// Fills the global message and parameter caches, so texts and box titles can be checked without a
// database. The caches, the box script and the sound log are shared by the whole program: SetUp
// resets the last two, and TearDown empties the caches again.
class Messages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gvarMsgCache = cacheOf({{"QCM500", "确定要退出吗?"},
                                {"ELT101", "读者%S不存在\\N请核对%S"},
                                {"ELT102", "第一行\\n第二行\\N第三行"},
                                {"ELT103", "%s在前"}});
        // Parameter 1 holds the library's name, which ShowMsg uses as the title of each box.
        gvarSysPara = cacheOf({{"1", "演示图书馆"}});
        platform::seam::clear();
        platform::resetSoundLog();
    }
    void TearDown() override
    {
        gvarMsgCache = QueryResult();
        gvarSysPara = QueryResult();
    }
};
}

TEST_F(Messages, TextTakesTheTailAtTheFirstPlaceholderAndOneLineBreak)
{
    // The first six characters are the id and the rest, "A001", is the tail. It replaces only the
    // first %S, so the second stays as typed, and the \N marker becomes a carriage return.
    EXPECT_EQ(GetMsgText(QStringLiteral("ELT101A001")), QStringLiteral("读者A001不存在\r请核对%S"));
    // The marker is found in either case, but only the first is replaced: \n turns into a break
    // and the later \N stays in the text.
    EXPECT_EQ(GetMsgText(QStringLiteral("ELT102")), QStringLiteral("第一行\r第二行\\N第三行"));
    // the marker is searched after the replacement, so one brought in by the tail comes first
    EXPECT_EQ(GetMsgText(QStringLiteral("ELT103x\\Ny")), QStringLiteral("x\ry在前"));
    // An id that is not in the cache comes back as its own text.
    EXPECT_EQ(GetMsgText(QStringLiteral("ELT999")), QStringLiteral("ELT999"));
    EXPECT_EQ(GetMsgText(QStringLiteral("elt101")), QStringLiteral("elt101"));  // ids are case-sensitive
}

TEST_F(Messages, BoxKindsButtonsAndBeeps)
{
    struct Case {
        const char *request;
        platform::BoxIcon icon;
        bool okCancel, defaultOk, beeps;
        const char *text;
        // 1 stands for OK and 2 for Cancel. A box closed without a scripted answer gives its
        // default button, so the Q and W rows yield 2 while S, with OK as default, yields 1.
        int answerWhenClosed;
    } cases[] = {
        {"QCM500", platform::BoxIcon::Question, true, false, true, "确定要退出吗?", 2},
        {"E该记录已经被锁定!", platform::BoxIcon::Error, false, true, true, "该记录已经被锁定!", 1},
        {"I数据库连接成功！", platform::BoxIcon::Information, false, true, false, "数据库连接成功！", 1},
        {"W注意", platform::BoxIcon::Warning, true, false, true, "注意", 2},
        {"S网络非正常中断，重新连接数据库？", platform::BoxIcon::Question, true, true, true, "网络非正常中断，重新连接数据库？", 1},
        {"读者不存在", platform::BoxIcon::Error, false, true, false, "读者不存在", 1},
        {"ELT999", platform::BoxIcon::Error, false, true, true, "LT999", 1},
    };
    for (const auto &c : cases) {
        // Reset for each row, because the checks below count exactly one box and at most one beep.
        platform::seam::clear();
        platform::resetSoundLog();
        const int answer = ShowMsg(QString::fromUtf8(c.request));
        ASSERT_EQ(platform::seam::shownBoxes().size(), 1) << c.request;
        const auto &box = platform::seam::shownBoxes().front();
        EXPECT_EQ(box.icon, c.icon) << c.request;
        EXPECT_EQ(box.okCancel, c.okCancel) << c.request;
        EXPECT_EQ(box.defaultOk, c.defaultOk) << c.request;
        EXPECT_EQ(box.text, QString::fromUtf8(c.text)) << c.request;
        EXPECT_EQ(box.title, QStringLiteral("演示图书馆"));
        EXPECT_EQ(platform::beepCount(), c.beeps ? 1 : 0) << c.request;
        EXPECT_EQ(answer, c.answerWhenClosed) << c.request;
    }
    platform::seam::clear();
    // A queued answer takes precedence over the default, which for this question would be 2.
    platform::seam::queueBoxAnswer(1);
    EXPECT_EQ(ShowMsg(QStringLiteral("QCM500")), 1);
}

TEST_F(Messages, MessageSoundPlaysAlsoWithoutABox)
{
    gstrPath[3] = QStringLiteral("/nowhere/CFG/");
    // Row 2 is QCM500, the first entry, and column 2 names its sound file. cacheOf fills only
    // columns 0 and 1, so it is added here.
    gvarMsgCache.set(2, 2, QStringLiteral("quit.wav"));
    // The returned text is not used: looking up the message is enough to play the sound, without
    // ShowMsg.
    GetMsgText(QStringLiteral("QCM500"));
    ASSERT_EQ(platform::playedSounds().size(), 1);
    EXPECT_EQ(platform::playedSounds().front(), QStringLiteral("/nowhere/CFG/sound/quit.wav"));
    // TearDown does not reset this global path, so the test clears it itself.
    gstrPath[3].clear();
}

TEST(SysPara, ConversionsByCode)
{
    gvarSysPara = cacheOf({{"05", "12abc"},
                           {"1", "演示图书馆"},
                           {"11", ""},
                           {"14", "A,B,C"},
                           {"20", "a_b"},
                           {"22", "  8888  "},
                           {"29", " 1"},
                           {"3", "1"},
                           {"4", " 1"},
                           {"5", "99"},
                           {"QR_ADDR  ", "http://127.0.0.1/qr"}});
    struct Case {
        // The code decides the conversion: " 1" is true for 29 but false for 4. Code 5 also
        // matches the stored "05" and reads the leading number of "12abc" as 12. 14 and 142 give
        // the first and second part of "A,B,C". Codes without a row answer by type: false, 0.0, -1
        // or an empty text.
        int code;
        QVariant expected;
    } cases[] = {
        {3, true}, {4, false}, {29, true}, {11, false}, {39, false},
        {5, 12.0},  // 05 comes first in text order
        {6, 0.0}, {14, QStringLiteral("A")}, {142, QStringLiteral("B")}, {20, QStringLiteral("a b")},
        {22, QStringLiteral("8888")}, {28, -1}, {1, QStringLiteral("演示图书馆")}, {77, QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetSysPara(c.code), c.expected) << "code " << c.code;
    // a table changed in place answers as changed: row 9 holds code 3
    gvarSysPara.set(9, 1, QStringLiteral("0"));
    EXPECT_EQ(GetSysPara(3), false);
    gvarSysPara.set(9, 0, QStringLiteral("33"));
    // Row 2 held "05" and now takes over code 3, while the old row 9 has become code 33. A
    // remembered row number for code 3 would now give the wrong value.
    gvarSysPara.set(2, 0, QStringLiteral("3"));
    gvarSysPara.set(2, 1, QStringLiteral("1"));
    EXPECT_EQ(GetSysPara(3), true) << "code 3 moved to the first row";
    EXPECT_EQ(GetSysPara(33), QStringLiteral("0"));

    gvarSysPara = cacheOf({{"14", "A"}, {"20", ""}, {"28", " x "}});
    // The list has no second part, so 142 is empty.
    EXPECT_EQ(GetSysPara(142), QString());
    EXPECT_EQ(GetSysPara(20), QStringLiteral(" "));
    // A stored value is returned trimmed; the -1 seen above is only for a missing row.
    EXPECT_EQ(GetSysPara(28), QStringLiteral("x"));

    gvarSysPara = cacheOf({{"QR_ADDR  ", "http://127.0.0.1/qr"}});
    EXPECT_EQ(basLTMore::GetParaValue(QStringLiteral("QR_ADDR")), QStringLiteral("http://127.0.0.1/qr"));
    // Blanks after the stored name are ignored, but blanks in the requested name are not.
    EXPECT_EQ(basLTMore::GetParaValue(QStringLiteral("QR_ADDR ")), QString());
    EXPECT_EQ(basLTMore::GetParaValue(QStringLiteral("qr_addr")), QString());
    gvarSysPara = QueryResult();
    // With no table loaded at all the lookup still answers an empty text.
    EXPECT_EQ(GetSysPara(1), QString());
}

TEST(SqlLiteral, QuotesAndNull)
{
    EXPECT_EQ(SqlStr(QStringLiteral("O'Brien")), QStringLiteral("'O''Brien'"));
    // A null string, an empty string and an invalid variant all become the bare word NULL, without
    // quotes, so an empty text cannot be written as ''.
    EXPECT_EQ(SqlStr(QString()), QStringLiteral("NULL"));
    EXPECT_EQ(SqlStr(QStringLiteral("")), QStringLiteral("NULL"));
    EXPECT_EQ(SqlStr(QVariant()), QStringLiteral("NULL"));
    // Numbers are quoted like texts, and a whole double loses its decimals: 12.0 gives '12'.
    EXPECT_EQ(SqlStr(12), QStringLiteral("'12'"));
    EXPECT_EQ(SqlStr(12.0), QStringLiteral("'12'"));
    EXPECT_EQ(SqlStr(0.5), QStringLiteral("'0.5'"));
    // a text quotes the same given as itself or in a variant
    const struct {
        QString text, quoted;
    } texts[] = {
        {QStringLiteral("'"), QStringLiteral("''''")},
        {QStringLiteral("''a'"), QStringLiteral("'''''a'''")},
        {QStringLiteral("张'三"), QStringLiteral("'张''三'")},
        {QStringLiteral("𠀀x"), QStringLiteral("'𠀀x'")},
        {QStringLiteral(" "), QStringLiteral("' '")},
    };
    // Each inner quote is doubled and one is put at either end, so a lone quote becomes four. The
    // character 𠀀 takes two UTF-16 units, which must stay together.
    for (const auto &t : texts) {
        EXPECT_EQ(SqlStr(t.text), t.quoted) << qPrintable(t.text);
        EXPECT_EQ(SqlStr(QVariant(t.text)), t.quoted) << qPrintable(t.text);
    }
}

TEST(Version, ClientVersionText)
{
    // From a long third number the last two digits are dropped, so 1012 shows as 10, while 7 and
    // 12 are shown as they are.
    EXPECT_EQ(ClientVersionText(5, 6, 1012), QStringLiteral("5.6.10"));
    EXPECT_EQ(ClientVersionText(5, 6, 7), QStringLiteral("5.6.7"));
    EXPECT_EQ(ClientVersionText(5, 6, 12), QStringLiteral("5.6.12"));
}

TEST(OraErrorNo, ReadFromServerText)
{
    EXPECT_EQ(OraErrorNoOf(QStringLiteral("ORA-00054: resource busy")), 54);
    // The code may stand anywhere in the text, and its leading zeros are dropped. Text without one
    // gives -1.
    EXPECT_EQ(OraErrorNoOf(QStringLiteral("x ORA-02292: child")), 2292);
    EXPECT_EQ(OraErrorNoOf(QStringLiteral("syntax error")), -1);
}
