/*
 * Checks the loading of the desk's captions, display fields, search kinds and sounds from its
 * configuration files. Each test fills the global arrays or caches with recognisable old values,
 * writes files through CfgFolder, calls a loader and compares what changed with what stayed. How
 * much survives a missing or bad file differs between the loaders, and that is the main point
 * here. The last test reads the demo installation's own files instead.
 */
#include "cfgfolder.h"
#include "zovi_testpaths.h"
#include "desk/basZE1Main.h"
#include "circ/barcoderules.h"
#include "circ/deskconfig.h"
#include "runtime/basCodeFunc.h"
#include "runtime/marc/marcidxpara.h"
#include "cachetables.h"

#include <gtest/gtest.h>

using namespace basLTFunc;
using testsupport::table;

TEST(DeskConfig, readerCaptionsOnlyWherePresent)
{
    lendingtest::CfgFolder cfg;
    // Every caption gets its own old text, so a key that is absent from the file, or written to
    // the wrong array, can be told from one that was loaded.
    for (int i = 0; i < 34; ++i) {
        basZE1Main::gstrRedrFieldCap[i] = QStringLiteral("panel%1").arg(i);
        gstrRedrIniFieldCap[i] = QStringLiteral("old%1").arg(i);
    }
    gstrCertFieldCap[7] = "old card 7";
    QStringList lines{"[读者]"};
    // The keys are padded to three digits, R000 to R010, and the number is the array index.
    for (int i = 0; i <= 10; ++i)
        lines << QStringLiteral("R%1=字段%2").arg(i, 3, 10, QLatin1Char('0')).arg(i);
    lines << "R012=" << "[读者证件]" << "R000=证号" << "R006=有效期";
    cfg.write("LT/LT_reader.ini", lines);
    EXPECT_EQ(LoadReaderIni(), 0);
    EXPECT_EQ(gstrRedrIniFieldCap[0], "字段0");
    EXPECT_EQ(gstrRedrIniFieldCap[10], "字段10");
    EXPECT_EQ(gstrRedrIniFieldCap[11], "old11");
    EXPECT_EQ(gstrRedrIniFieldCap[12], "old12") << "an empty value changes nothing";
    EXPECT_EQ(gstrRedrIniFieldCap[33], "old33");
    EXPECT_EQ(gstrCertFieldCap[0], "证号");
    EXPECT_EQ(gstrCertFieldCap[6], "有效期");
    EXPECT_EQ(gstrCertFieldCap[7], "old card 7");
    // the reader panel's captions come from its own settings file only
    for (int i = 0; i < 34; ++i)
        EXPECT_EQ(basZE1Main::gstrRedrFieldCap[i], QStringLiteral("panel%1").arg(i));
}

TEST(DeskConfig, displayFieldsAndSearchKindsUpToTheFirstGap)
{
    lendingtest::CfgFolder cfg;
    // "000" is no key of the section; "003" lies past the gap at "002"
    cfg.write("LT/LT_book.ini", {"[LEND]", "000=零号;9;9", "001=题名;1;0", "002=责任者;2;1", "004=出版者;3;3"});
    // Here the parts are split by colons, caption and code with an optional number, while the
    // display fields use semicolons: 002=责任者;2;1 gives number 2 and code 1. Keys are tried from
    // 001 upwards until one is missing.
    cfg.write("BM/BaseParam/BM_MarcIDX.ini", {"[使用检索途径]", "001=题名:01", "002=索书号:91", "003=条码号:93:2"});
    EXPECT_EQ(LoadBookIni(), 0);
    EXPECT_EQ(gintLendBookFieldCount, 2) << "key 004 is never reached";
    EXPECT_EQ(gudtLendBookField[0].text, "题名");
    EXPECT_EQ(gudtLendBookField[1].text, "责任者");
    EXPECT_EQ(gudtLendBookField[1].number, 2);
    EXPECT_EQ(gudtLendBookField[1].code, "1");
    EXPECT_EQ(basBMFunc::gintIndexFieldCount, 3);
    EXPECT_EQ(basBMFunc::gudtIndexField[1].Caption, "索书号");
    EXPECT_EQ(basBMFunc::gudtIndexField[1].Code, "91");
    EXPECT_EQ(basBMFunc::gudtIndexField[2].Number, 2);

    // a value that does not split ends the loading; the counts keep their values
    cfg.write("LT/LT_book.ini", {"[LEND]", "001=题名;1;0", "002=坏值;x;1"});
    cfg.write("BM/BaseParam/BM_MarcIDX.ini", {"[使用检索途径]", "001=题名:01"});
    EXPECT_EQ(LoadBookIni(), -1);
    EXPECT_EQ(gintLendBookFieldCount, 2);
    EXPECT_EQ(basBMFunc::gintIndexFieldCount, 3) << "search kinds not read after LEND failed";

    // Now the display fields load and the search kinds fail: the new count of 1 stays although the
    // call returns -1, so a failure does not undo the earlier part.
    cfg.write("LT/LT_book.ini", {"[LEND]", "001=题名;1;0"});
    cfg.write("BM/BaseParam/BM_MarcIDX.ini", {"[使用检索途径]", "001=题名:01", "002=无冒号"});
    EXPECT_EQ(LoadBookIni(), -1);
    EXPECT_EQ(gintLendBookFieldCount, 1);
    EXPECT_EQ(basBMFunc::gintIndexFieldCount, 3);
}

namespace {
// The sounds are stored inside the shared message and location caches, so both are replaced by
// small tables for the test and put back afterwards.
class Sounds : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_msg = basLibCommon::gvarMsgCache;
        m_loca = basCodeFunc::gvarOperLoca;
        basLibCommon::gvarMsgCache =
            table({"msg_id", "msg_content"}, {{"LT183", "签名"}, {"LT101", "无记录"}, {"LT050", "超期"}, {"CM504", "权限"}});
        basCodeFunc::gvarOperLoca = testsupport::operLoca({{"01", "A", "", "", "", "", "", "G1"},
                                                           {"02", "B", "", "", "", "", "", "G1"}});
        // Column 8 holds the sound file and row 3 is location 02. The old name shows whether a
        // load cleared, replaced or left it.
        basCodeFunc::gvarOperLoca.set(3, 8, QStringLiteral("stale.wav"));
        for (OtherLocaSound &s : gstrOtherLocaSound)
            s = OtherLocaSound{QStringLiteral("1"), QStringLiteral("stale.wav")};
    }
    void TearDown() override
    {
        basLibCommon::gvarMsgCache = m_msg;
        basCodeFunc::gvarOperLoca = m_loca;
    }
    lendingtest::CfgFolder cfg;
    QueryResult m_msg, m_loca;
};
}

TEST_F(Sounds, messageLocationAndTransactionSounds)
{
    // LT999 is not in the cache and is passed over without stopping the load. The split is at the
    // first comma, so LT050 gets a,b.wav.
    cfg.write("sound/snd.ini", {"LT101,nofind.wav", "LT999,ghost.wav", "LT050,a,b.wav"});
    cfg.write("sound/snd_loca.ini", {"X02,east.wav", "L77,none.wav"});
    // Lines here belong to the transaction kinds by position. An empty flag becomes 0, and kinds
    // without a line get flag 0 and no file.
    cfg.write("sound/other_loca.ini", {"1,lend.wav", ",ret.wav"});
    LoadSoundSettings();
    const QueryResult &msg = basLibCommon::gvarMsgCache;
    EXPECT_EQ(msg.text(3, 2), "nofind.wav");
    EXPECT_EQ(msg.text(4, 2), "a,b.wav") << "the file name is the whole rest of the line, later lines still count";
    EXPECT_EQ(msg.text(2, 2), "");
    const QueryResult &loca = basCodeFunc::gvarOperLoca;
    EXPECT_EQ(loca.text(2, 8), "");
    EXPECT_EQ(loca.text(3, 8), "east.wav") << "any first letter is dropped";
    EXPECT_EQ(gstrOtherLocaSound[SoundLendDone].flag, "1");
    EXPECT_EQ(gstrOtherLocaSound[SoundLendDone].file, "lend.wav");
    EXPECT_EQ(gstrOtherLocaSound[SoundReturnDone].flag, "0");
    EXPECT_EQ(gstrOtherLocaSound[SoundReturnDone].file, "ret.wav");
    EXPECT_EQ(gstrOtherLocaSound[SoundReturnOverdue].flag, "0");
    EXPECT_EQ(gstrOtherLocaSound[SoundPasswordReminder].file, "");
}

TEST_F(Sounds, missingFilesEndTheLoading)
{
    // The calls build on each other: every step adds the next file in reading order, so each
    // result shows how far the load went.
    LoadSoundSettings();  // no snd.ini: nothing changes
    EXPECT_EQ(basCodeFunc::gvarOperLoca.text(3, 8), "stale.wav");
    EXPECT_EQ(gstrOtherLocaSound[SoundLendDone].file, "stale.wav");

    cfg.write("sound/snd.ini", {});
    LoadSoundSettings();  // no snd_loca.ini: location sounds emptied, transaction sounds unread
    EXPECT_EQ(basCodeFunc::gvarOperLoca.text(3, 8), "");
    EXPECT_EQ(gstrOtherLocaSound[SoundLendDone].file, "stale.wav");

    cfg.write("sound/snd_loca.ini", {});
    LoadSoundSettings();  // no other_loca.ini: every kind off
    EXPECT_EQ(gstrOtherLocaSound[SoundLendDone].flag, "0");
    EXPECT_EQ(gstrOtherLocaSound[SoundLendDone].file, "");
}

TEST(DeskConfig, demoInstallationFilesLoad)
{
    const QString saved = basLibCommon::gstrPath[3];
    // The loaders take their folder from this entry. The checks below do not stop the test when
    // they fail, so the old path is still put back at the end.
    basLibCommon::gstrPath[3] = QStringLiteral(ZOVI_SOURCE_DIR "/site/CFG/");
    EXPECT_EQ(basLTMore::LoadBookConfig(), 0);
    EXPECT_EQ(basLTMore::gintBarZjhuLen, 20);
    EXPECT_EQ(LoadReaderIni(), 0);
    EXPECT_EQ(gstrRedrIniFieldCap[4], "姓名");
    EXPECT_EQ(gstrCertFieldCap[0], "借书证号");
    EXPECT_EQ(LoadBookIni(), 0);
    EXPECT_EQ(gintLendBookFieldCount, 3);
    basLibCommon::gstrPath[3] = saved;
}
