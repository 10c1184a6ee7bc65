/*
 * Checks how a scanned reader code is cut down before use. A global flag chooses between two
 * forms: joining segments given by start and length, or taking the text after the fourth equals
 * sign. In both forms *SS* is replaced by a character before anything else is tested. The last
 * test loads the flag and the segments from the stored settings and BarReadRule.ini.
 */
#include "cfgfolder.h"
#include "circ/barreadrule.h"
#include "platform/settingsstore.h"
#include "runtime/raisederror.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace basLTFunc;

namespace {
void segments(const QList<std::pair<QString, QString>> &list)
{
    gvarBarReadRule.clear();
    for (const auto &[start, length] : list)
        gvarBarReadRule.append(BarReadSegment{start, length});
}
}

TEST(BarReadRule, bySegments)
{
    gblnBarReadRuleType = true;
    // A first segment that does not fit leaves the code as it is: start 3 and length 10 need
    // position 12, so eleven characters pass unchanged and twelve give CDEFGHIJKL. A later segment
    // past the end adds nothing.
    struct Case {
        const char *name;
        QList<std::pair<QString, QString>> segs;
        const char *code, *expected;
    } cases[] = {
        {"two segments", {{"1", "4"}, {"9", "4"}}, "ABCDEFGHIJKL", "ABCDIJKL"},
        {"second segment past the end finds nothing", {{"1", "4"}, {"9", "4"}}, "ABCDEFG", "ABCD"},
        {"code too short for the first segment", {{"1", "4"}, {"9", "4"}}, "ABC", "ABC"},
        {"first segment's last position beyond the end", {{"3", "10"}}, "ABCDEFGHIJK", "ABCDEFGHIJK"},
        {"first segment just fits", {{"3", "10"}}, "ABCDEFGHIJKL", "CDEFGHIJKL"},
        {"no segments", {}, "ABC", "ABC"},
        {"*SS* becomes the character first", {{"1", "3"}}, "12*SS*", "12成"},
    };
    for (const Case &c : cases) {
        segments(c.segs);
        EXPECT_EQ(ApplyBarReadRule(QString::fromUtf8(c.code)), QString::fromUtf8(c.expected)) << c.name;
    }
    segments({{"x", "4"}});
    EXPECT_THROW(ApplyBarReadRule("ABCDEFG"), basLibCommon::RaisedError) << "a start that is no number";
    segments({{"0", "4"}});
    EXPECT_THROW(ApplyBarReadRule("ABCDEFG"), basLibCommon::RaisedError) << "a start before the first character";
}

TEST(BarReadRule, separatorForm)
{
    gblnBarReadRuleType = false;
    // The form applies when positions 8 to 10 hold 025. The result is then 5 and at most eight
    // characters from behind the fourth equals sign: 123=456789 is cut to 123=4567 and gives
    // 5123=4567, so further equals signs count as text. With nothing there the result is empty,
    // without the 5.
    struct Case {
        const char *name, *code, *expected;
    } cases[] = {
        {"no 025 at positions 8 to 10", "1234567999=a=b=c=d", "1234567999=a=b=c=d"},
        {"fifth field and what follows", "1234567025=a=b=c=12345678901", "512345678"},
        {"short fifth field", "1234567025=a=b=c=12", "512"},
        {"fields after the fifth follow", "1234567025=a=b=c=123=456789", "5123=4567"},
        {"four = and nothing after", "1234567025=a=b=c=", ""},
        {"fewer than four =", "1234567025=a=b", ""},
        {"*SS* replaced before the test", "ABC*SS*", "ABC成"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ApplyBarReadRule(QString::fromUtf8(c.code)), QString::fromUtf8(c.expected)) << c.name;
}

TEST(BarReadRule, loadsSettingsAndSegmentFile)
{
    lendingtest::CfgFolder cfg;
    QTemporaryDir store;
    platform::setSettingsFolder(store.path());
    platform::SaveSetting("LT", "BarReadRule", "Type", "True");
    platform::SaveSetting("LT", "BarReadRule", "Used", "1");
    // Each line gives one segment, split at the comma; the line with 7 alone is still kept, with
    // an empty length.
    cfg.write("LT/BarReadRule.ini", {"1,4", "9,4", "7"});
    LoadBarReadRule();
    EXPECT_TRUE(gblnBarReadRuleType);
    EXPECT_EQ(gintBarReadRuleUsed, 1);
    ASSERT_EQ(gvarBarReadRule.size(), 3);
    EXPECT_EQ(gvarBarReadRule[1].start, "9");
    EXPECT_EQ(gvarBarReadRule[1].length, "4");
    EXPECT_EQ(gvarBarReadRule[2].start, "7") << "a line without a comma";
    EXPECT_EQ(gvarBarReadRule[2].length, "");

    // without the file the segments stay; the settings are read again
    cfg.remove("LT/BarReadRule.ini");
    // Both settings change after the file is gone, which shows that they are read whether or not
    // it exists.
    platform::SaveSetting("LT", "BarReadRule", "Used", "0");
    platform::SaveSetting("LT", "BarReadRule", "Type", "False");
    LoadBarReadRule();
    EXPECT_FALSE(gblnBarReadRuleType);
    EXPECT_EQ(gintBarReadRuleUsed, 0);
    EXPECT_EQ(gvarBarReadRule.size(), 3);
    platform::setSettingsFolder(QString());
}
