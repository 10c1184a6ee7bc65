/*
 * Checks how a scanned item barcode is rewritten by the desk rules of book_config.ini. Some tests
 * write that file through CfgFolder, call InitItemBarcodeRules as a login would and then pass
 * codes to ApplyItemBarcodeRules; others fill the global settings directly and call the parser or
 * the loader alone. The settings are globals that outlive a login, so a failed read can leave
 * earlier values in force, and several tests depend on that.
 */
#include "../support/modalscript.h"
#include "cfgfolder.h"
#include "circ/barcoderules.h"
#include "desksettings.h"
#include "platform/modal.h"
#include "runtime/raisederror.h"

#include <gtest/gtest.h>

using namespace basLTMore;

namespace {
// Settings and recorded message boxes are shared by the whole process, so both are reset before
// each test; a leftover rule or box would change the next result.
class BarcodeRules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testsupport::resetDeskSettings();
        platform::seam::clear();
    }
    lendingtest::CfgFolder cfg;
};
}

TEST_F(BarcodeRules, lengthRuleEntries)
{
    // An entry reads length:prefix:keep:drop:kind. With 9:A:7:1:* the nine-character X12345678
    // loses one character for the prefix A, the next seven give 1234567, and dropping the last one
    // leaves 123456. Without a prefix the keep field has no effect, so 8::3:1:* turns 12345678
    // into 1234567.
    struct Case {
        const char *name, *rule;
        int parsed;
        const char *code, *expected;
    } cases[] = {
        {"two-character prefix skipped, six kept", "8:AB:6:0:*", 0, "XY345678", "345678"},
        {"prefix text is never compared", "8:AB:6:0:*", 0, "12345678", "345678"},
        {"other lengths pass", "8:AB:6:0:*", 0, "1234567", "1234567"},
        {"no prefix: keep unused, last dropped", "8::3:1:*", 0, "12345678", "1234567"},
        {"prefix and drop last", "9:A:7:1:*", 0, "X12345678", "123456"},
        {"first of two entries for a length", "8:AB:6:0:*,8::0:1:*", 0, "12345678", "345678"},
        {"kind empty counts as star", "8:AB:6:0:", 0, "12345678", "345678"},
        {"another kind never applies at the desk", "8:AB:6:0:X", 0, "12345678", "12345678"},
        {"trailing comma and empty entries skipped", "8:AB:6:0:*,,", 0, "12345678", "345678"},
        {"length counts characters", "3::0:1:*", 0, "借书证", "借书"},
    };
    for (const Case &c : cases) {
        gstrBarLengthRule = QString::fromUtf8(c.rule);
        // Applying works on the entries that parsing stored, not on the rule text, so this call
        // has to come first.
        EXPECT_EQ(ParseBarLengthRule(), c.parsed) << c.name;
        EXPECT_EQ(ApplyBarLengthRule(QString::fromUtf8(c.code), QString()), QString::fromUtf8(c.expected)) << c.name;
    }
}

TEST_F(BarcodeRules, lengthRuleThatDoesNotParse)
{
    // Entries are stored one by one: the first has five fields and is kept, the second has four
    // and ends the parse with -1, without a message box.
    gstrBarLengthRule = "8:AB:6:0:*,8:AB:6:0";
    EXPECT_EQ(ParseBarLengthRule(), -1) << "four fields";
    EXPECT_EQ(gudtBarLengthRule.size(), 1) << "entries before the bad one stay";
    EXPECT_TRUE(platform::seam::shownBoxes().isEmpty());

    gstrBarLengthRule = "X:AB:6:0:*";
    EXPECT_EQ(ParseBarLengthRule(), -1);
    EXPECT_EQ(testsupport::lastBoxText(), "类型不匹配");

    gstrBarLengthRule.clear();
    EXPECT_EQ(ParseBarLengthRule(), -1) << "an empty rule";
}

TEST_F(BarcodeRules, loginTurnsABadLengthRuleOffAndSaysSo)
{
    // The rule has three fields and does not parse; the login then sets the switch itself to 0, so
    // the eight-character scan passes unchanged.
    cfg.write("LT/book_config.ini", {"[BOOK-CONFIG]", "BAR_LENGTH=1", "BAR_LENGTH_RULE=8:AB:6", "BAR_ZJHU=0",
                                     "BAR_ZJHU_FROM=1", "BAR_ZJHU_LEN=1"});
    InitItemBarcodeRules();
    EXPECT_EQ(gintBarLength, 0);
    EXPECT_EQ(testsupport::lastBoxText(), "图书条码结构规则参数有错误,请检查!");
    EXPECT_EQ(ApplyItemBarcodeRules("12345678", 0), "12345678");
}

// BAR_LENGTH above 1 turns the rule on without reading its entries: every scan is told so, none passes
// as if the rule had none.
TEST_F(BarcodeRules, lengthRuleOnWithEntriesNeverReadTellsEachScan)
{
    cfg.write("LT/book_config.ini", {"[BOOK-CONFIG]", "BAR_LENGTH=2", "BAR_LENGTH_RULE=8:AB:6:0:*", "BAR_ZJHU=0",
                                     "BAR_ZJHU_FROM=1", "BAR_ZJHU_LEN=1"});
    InitItemBarcodeRules();
    EXPECT_EQ(gintBarLength, 2);
    EXPECT_TRUE(platform::seam::shownBoxes().isEmpty()) << "the login says nothing";
    for (const char *code : {"12345678", "1234567"}) {
        SCOPED_TRACE(code);
        platform::seam::clear();
        EXPECT_EQ(ApplyItemBarcodeRules(QString::fromLatin1(code), 0), QString::fromLatin1(code));
        EXPECT_EQ(testsupport::boxTexts(), QStringList{QStringLiteral("下标越界")});
    }

    // read at a login with BAR_LENGTH 1, the entries stay for a later login that turns the rule on otherwise
    cfg.write("LT/book_config.ini", {"[BOOK-CONFIG]", "BAR_LENGTH=1", "BAR_LENGTH_RULE=8:AB:6:0:*", "BAR_ZJHU=0",
                                     "BAR_ZJHU_FROM=1", "BAR_ZJHU_LEN=1"});
    InitItemBarcodeRules();
    // This file has no BAR_LENGTH_RULE, so 345678 comes from the entry parsed at the login before:
    // two characters skipped for AB, six kept.
    cfg.write("LT/book_config.ini", {"[BOOK-CONFIG]", "BAR_LENGTH=2", "BAR_ZJHU=0", "BAR_ZJHU_FROM=1", "BAR_ZJHU_LEN=1"});
    InitItemBarcodeRules();
    platform::seam::clear();
    EXPECT_EQ(ApplyItemBarcodeRules(QStringLiteral("12345678"), 0), QStringLiteral("345678"));
    EXPECT_TRUE(platform::seam::shownBoxes().isEmpty());
}

// The range test compares the number at the start of the code: 1234AB counts as 1234 and ABC as 0,
// so a range from 0 also takes in text codes.
TEST_F(BarcodeRules, theFourRulesInTheirOrder)
{
    // The last case passes through all four rules: 12345 lies in the range and becomes AB12345;
    // its seven characters fit the length entry, which skips one and keeps six, B12345; the cut
    // takes five from position 2, 12345; the check character goes and 1234 remains. The length
    // entry fits only because the prefix was added first.
    struct Case {
        const char *name;
        QStringList config;
        int bookBar;
        const char *code, *expected;
    } cases[] = {
        {"range gets prefix and suffix", {"BAR_USE=1", "BAR_MIN=1000", "BAR_MAX=1999", "BAR_PREFIX= LIB ", "BAR_SUFFIX=X"}, 0,
         "1500", "LIB1500X"},
        {"range bounds included", {"BAR_USE=1", "BAR_MIN=1000", "BAR_MAX=1999", "BAR_PREFIX=P"}, 0, "1999", "P1999"},
        {"outside the range", {"BAR_USE=1", "BAR_MIN=1000", "BAR_MAX=1999", "BAR_PREFIX=P"}, 0, "2000", "2000"},
        {"leading number of the code", {"BAR_USE=1", "BAR_MIN=1000", "BAR_MAX=1999", "BAR_PREFIX=P"}, 0, "1234AB", "P1234AB"},
        {"range with 0 takes non-numeric codes", {"BAR_USE=1", "BAR_MIN=0", "BAR_MAX=10", "BAR_PREFIX=P"}, 0, "ABC", "PABC"},
        {"BAR_USE 2 is off", {"BAR_USE=2", "BAR_MIN=0", "BAR_MAX=10", "BAR_PREFIX=P"}, 0, "5", "5"},
        {"cut", {"BAR_ZJHU=1", "BAR_ZJHU_FROM=3", "BAR_ZJHU_LEN=4"}, 0, "AB1234CD", "1234"},
        {"cut shorter code", {"BAR_ZJHU=1", "BAR_ZJHU_FROM=3", "BAR_ZJHU_LEN=9"}, 0, "AB12", "12"},
        {"cut beyond the end", {"BAR_ZJHU=1", "BAR_ZJHU_FROM=9", "BAR_ZJHU_LEN=2"}, 0, "AB12", ""},
        {"check character", {}, 1, "12345678X", "12345678"},
        {"range then length then cut then check",
         {"BAR_USE=1", "BAR_MIN=1", "BAR_MAX=99999", "BAR_PREFIX=AB", "BAR_LENGTH=1", "BAR_LENGTH_RULE=7:A:6:0:*",
          "BAR_ZJHU=1", "BAR_ZJHU_FROM=2", "BAR_ZJHU_LEN=5"},
         1, "12345", "1234"},
    };
    for (const Case &c : cases) {
        // One fixture object runs all cases, so the reset is repeated by hand; otherwise a setting
        // would carry over into a case whose file omits it.
        SetUp();
        QStringList lines{"[BOOK-CONFIG]"};
        lines << c.config;
        // Absent cut keys make the load fail, so they are added as 0. The search includes the
        // equals sign because BAR_ZJHU also begins the two longer keys.
        for (const char *key : {"BAR_ZJHU", "BAR_ZJHU_FROM", "BAR_ZJHU_LEN"})
            if (!c.config.join('\n').contains(QString::fromLatin1(key) + u'='))
                lines << QString::fromLatin1(key) + QStringLiteral("=0");
        cfg.write("LT/book_config.ini", lines);
        InitItemBarcodeRules();
        EXPECT_EQ(ApplyItemBarcodeRules(QString::fromUtf8(c.code), c.bookBar), QString::fromUtf8(c.expected)) << c.name;
    }
}

TEST_F(BarcodeRules, callerErrorsRaiseRunTimeErrors)
{
    gintBarZjhu = 1;
    gintBarZjhuFrom = 0;
    gintBarZjhuLen = 3;
    EXPECT_THROW(ApplyItemBarcodeRules("1234", 0), basLibCommon::RaisedError);
    // The cut is switched off so that the second error can come only from taking the check
    // character off an empty code.
    gintBarZjhu = 0;
    EXPECT_THROW(ApplyItemBarcodeRules("", 1), basLibCommon::RaisedError);
}

TEST_F(BarcodeRules, configFileWithoutTheCutKeys)
{
    gintBarZjhu = 1;  // left by an earlier login
    gintBarZjhuFrom = 2;
    gintBarZjhuLen = 2;
    cfg.write("LT/book_config.ini", {"[BOOK-CONFIG]", "BAR_USE=1", "BAR_MIN=10", "BAR_MAX=20", "BAR_PREFIX=P",
                                     "BAR_LENGTH=1", "BAR_LENGTH_RULE=3::0:1:*"});
    // The load fails at the cut keys, after the range and length settings have already been
    // stored; -1 does not mean that nothing changed.
    EXPECT_EQ(LoadBookConfig(), -1);
    EXPECT_EQ(glngBarUse, 1);
    EXPECT_EQ(gstrBarPrefix, "P");
    EXPECT_EQ(gintBarLength, 1);
    EXPECT_EQ(gstrBarLengthRule, "3::0:1:*");
    EXPECT_EQ(gintBarZjhu, 1) << "keeps its earlier state";
    EXPECT_TRUE(cfg.errorLog().contains("初始化文件[book_config.ini]出错，请与系统管理员联系，恢复正常的文件。"));

    cfg.write("LT/book_config.ini", {"[BOOK-CONFIG]", "BAR_USE=0", "BAR_ZJHU=x", "BAR_ZJHU_FROM=1", "BAR_ZJHU_LEN=1"});
    EXPECT_EQ(LoadBookConfig(), -1) << "a cut key that is no number";
    EXPECT_EQ(glngBarUse, 0);

    cfg.remove("LT/book_config.ini");
    glngBarUse = 7;
    EXPECT_EQ(LoadBookConfig(), 0) << "no file: nothing read";
    EXPECT_EQ(glngBarUse, 7);
}

TEST_F(BarcodeRules, unreadableConfigFileIsSaidAtLoginAndScansStayUsable)
{
    const QString message = QStringLiteral("初始化文件[book_config.ini]出错，请与系统管理员联系，恢复正常的文件。");
    const struct {
        const char *name;
        QStringList config;
    } cases[] = {
        {"every number non-numeric",
         {"BAR_USE=x", "BAR_MAX=y", "BAR_MIN=z", "BAR_LENGTH=w", "BAR_LENGTH_RULE=8:AB:6:0:*", "BAR_ZJHU=v",
          "BAR_ZJHU_FROM=u", "BAR_ZJHU_LEN=t"}},
        {"cut on, its start unreadable", {"BAR_USE=0", "BAR_LENGTH=0", "BAR_ZJHU=1", "BAR_ZJHU_FROM=a", "BAR_ZJHU_LEN=3"}},
        {"cut on, its length unreadable", {"BAR_USE=0", "BAR_LENGTH=0", "BAR_ZJHU=1", "BAR_ZJHU_FROM=1", "BAR_ZJHU_LEN=b"}},
    };
    for (const auto &c : cases) {
        SetUp();
        cfg.write("LT/book_config.ini", QStringList{"[BOOK-CONFIG]"} + c.config);
        InitItemBarcodeRules();
        EXPECT_EQ(testsupport::boxTexts(), QStringList{message}) << c.name;
        // BAR_ZJHU=1 is readable in the last two cases, yet it is not stored: the switch, start
        // and length take effect together or not at all.
        EXPECT_EQ(gintBarZjhu, 0) << c.name << ": the cut keeps its earlier state as a whole";
        EXPECT_EQ(ApplyItemBarcodeRules("10000001", 0), "10000001") << c.name;
    }
}

TEST(LeadingNumber, readsTheNumberAtTheStart)
{
    // Blanks are skipped even between digits, so " 1 2 3abc" gives 123. Sign, decimal point and
    // exponent are read, and text with no number at its start gives 0.
    struct Case {
        const char *text;
        double value;
    } cases[] = {{"123", 123}, {" 1 2 3abc", 123}, {"12.5x", 12.5}, {"-7", -7}, {"abc", 0}, {"", 0}, {"1e3", 1000}, {".5", 0.5}};
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(LeadingNumber(QString::fromUtf8(c.text)), c.value) << c.text;
}
