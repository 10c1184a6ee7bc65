#include "../support/modalscript.h"
#include "cfgfolder.h"
#include "circ/barcoderules.h"
#include "desksettings.h"
#include "platform/modal.h"

#include <gtest/gtest.h>

using namespace basLTMore;

// The login's reading of book_config.ini when the cut keys are missing, empty or no number: a site
// that never set up the cut is not told at every login; a key the site wrote and that does not read
// is said; the keys before it are read either way and the cut keeps its earlier state.
TEST(BookConfigCutKeys, onlyAWrittenKeyThatDoesNotReadIsShown)
{
    const QString message = QStringLiteral("初始化文件[book_config.ini]出错，请与系统管理员联系，恢复正常的文件。");
    const struct {
        const char *name;
        QStringList cut;
        bool shown;
    } cases[] = {
        {"no cut keys", {}, false},
        {"cut off, every key a number", {"BAR_ZJHU=0", "BAR_ZJHU_FROM=1", "BAR_ZJHU_LEN=1"}, false},
        {"BAR_ZJHU empty", {"BAR_ZJHU=", "BAR_ZJHU_FROM=1", "BAR_ZJHU_LEN=1"}, true},
        {"BAR_ZJHU no number", {"BAR_ZJHU=x", "BAR_ZJHU_FROM=1", "BAR_ZJHU_LEN=1"}, true},
        {"only BAR_ZJHU, empty", {"BAR_ZJHU="}, true},
        {"cut on, its start and length missing", {"BAR_ZJHU=1"}, true},
        {"start and length without BAR_ZJHU", {"BAR_ZJHU_FROM=2", "BAR_ZJHU_LEN=3"}, true},
        {"length empty", {"BAR_ZJHU=1", "BAR_ZJHU_FROM=2", "BAR_ZJHU_LEN="}, true},
    };
    for (const auto &c : cases) {
        testsupport::resetDeskSettings();
        platform::seam::clear();
        lendingtest::CfgFolder cfg;
        gintBarZjhu = 0;
        cfg.write("LT/book_config.ini", QStringList{"[BOOK-CONFIG]", "BAR_USE=1", "BAR_MIN=10", "BAR_MAX=20",
                                                    "BAR_PREFIX=P", "BAR_LENGTH=1", "BAR_LENGTH_RULE=3::0:1:*"}
                                            + c.cut);
        InitItemBarcodeRules();
        EXPECT_EQ(testsupport::boxTexts(), c.shown ? QStringList{message} : QStringList{}) << c.name;
        const bool cutRead = c.name == std::string("cut off, every key a number");
        EXPECT_EQ(cfg.errorLog().contains(message), !cutRead) << c.name << ": the error log keeps its line";
        EXPECT_EQ(gstrBarPrefix, "P") << c.name << ": the keys before the cut are read";
        EXPECT_EQ(gintBarLength, 1) << c.name;
        EXPECT_EQ(gintBarZjhu, 0) << c.name << ": the cut stays off";
        EXPECT_EQ(ApplyItemBarcodeRules("15", 0), "P1") << c.name << ": range, then the length rule";
    }
    glngBarUse = 0;
    gintBarLength = 0;
}
