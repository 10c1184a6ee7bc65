// The settings store, and the desk's settings and parameter globals read at login.
#include "deskwindowfixture.h"

#include "controls/inputhelpers.h"
#include "platform/gbk.h"

#include <QFile>
#include <functional>

using namespace basZE1Main;

// A saved key wins over the caller's default, and the default is returned while there is nothing
// stored under that name. The folder setting is global to the process, so the last call puts it
// back before the temporary folder disappears with dir.
TEST(SettingsStore, ReadsWhatWasSavedAndTheDefaultOtherwise)
{
    QTemporaryDir dir;
    // Neither of these two folder levels exists yet. The read that follows must cope with that and
    // give the default, and the first save has to create the path.
    platform::setSettingsFolder(dir.path() + QStringLiteral("/new/zovi"));
    EXPECT_EQ(platform::GetSetting("zovi", "Settings", "FontName", "宋体"), QStringLiteral("宋体"));
    ASSERT_TRUE(platform::SaveSetting("zovi", "Settings", "FontName", QStringLiteral("黑体")));
    ASSERT_TRUE(platform::SaveSetting("zovi", "Settings", "MaxMoney", QString()));
    ASSERT_TRUE(platform::SaveSetting("LT", "BarReadRule", "Used", "1"));
    // Names compare without regard to case; an empty value is a value, not an absent key.
    EXPECT_EQ(platform::GetSetting("zovi", "settings", "fontname", "x"), QStringLiteral("黑体"));
    // MaxMoney was saved from a null QString and comes back empty instead of as "0.00". A null and
    // an empty QString compare equal, so this line does not tell the two apart.
    EXPECT_EQ(platform::GetSetting("zovi", "Settings", "MaxMoney", "0.00"), QString());
    // Used was saved under LT and BarReadRule, so the lookup under zovi and Settings misses it and
    // gives "0". A key belongs to its application and section.
    EXPECT_EQ(platform::GetSetting("zovi", "Settings", "Used", "0"), QStringLiteral("0"));
    EXPECT_EQ(platform::GetSetting("LT", "BarReadRule", "Used", "0"), QStringLiteral("1"));
    // The first argument of SaveSetting names the file: zovi gives zovi.ini inside the settings
    // folder.
    QFile file(dir.path() + QStringLiteral("/new/zovi/zovi.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The raw bytes are compared because the file is kept in GBK with CRLF line ends. Reading it
    // back through GetSetting would not show a change of encoding.
    EXPECT_TRUE(file.readAll().contains(platform::toGbk(QStringLiteral("FontName=黑体\r\n"))));
    platform::setSettingsFolder(QString());
}

class DeskSettings : public DeskWindowTest
{
protected:
    // Writes to the application and section that ReadDeskSettings reads. A failed ASSERT here
    // leaves this helper but not the test that called it.
    void store(const char *key, const QString &value)
    {
        ASSERT_TRUE(platform::SaveSetting("zovi", "Settings", QLatin1String(key), value));
    }
};

TEST_F(DeskSettings, EmptyStoreGivesTheDefaults)
{
    // These three start away from their defaults of 1, 1 and 0, so the checks below pass only if
    // ReadDeskSettings really assigns them.
    gintReNew = 9;
    gintClear = 0;
    gintWindow = 5;
    w->ReadDeskSettings();
    // The pairs copy the globals' values, so the table has to be built after ReadDeskSettings has
    // run.
    const std::pair<const char *, int> ints[] = {
        {"ShowBook", gintShowBook}, {"InfoCol", gintInfoCol}, {"ShowLended", gintShowLended},
        {"LendFine", gintLendFine}, {"RetFine", gintRetFine}, {"DealVolt", gintDealVolt}, {"Clear", gintClear},
        {"ReNew", gintReNew}, {"ChkRet", gintChkRet}, {"PayMode", gintPayMode}, {"Window", gintWindow},
        {"OutPut", gintOutPut}, {"ChgAcct", gintChgAcct}, {"Card", gintCard}, {"Attment", gintAttment},
        {"RedrPic", gintRedrPic}, {"PrtExceed", gintPrtExceed}, {"PrtLend", gintPrtLend}, {"InfoSize", gintInfoSize},
        {"RedrTime", gintRedrTime}, {"ReturnNew", gintReturnNew}, {"ShowDetl", gintShowDetl},
        {"ShowReleLend", gintShowReleLend}, {"ShowReleRet", gintShowReleRet}, {"VoltMax", gintVoltMax},
        {"DebtShow", gintDebtShow}, {"ReleTip", gintReleTip}, {"FirstPreg", gintFirstPreg}, {"BookBar", gintBookBar},
        {"ReadBar", gintReadBar}, {"ReadBarIndex", gintReadBarIndex}, {"RedrChkBar", gintRedrChkBar},
        {"RedrChkBar2", gintRedrChkBar2}, {"RedrChkBar3", gintRedrChkBar3}, {"RedrBarMask", gintRedrBarMask},
        {"ReadBarTicks", gintReadBarTicks}, {"BM_SUBID_REP", gintBmSubIdRep}, {"NoHandInput", w->m_intNoHandInput}};
    // Two values follow from others: ReadBarTicks 6 goes with ReadBarIndex 1, and NoHandInput 0
    // goes with ReadBar 0. A new setting needs a row in both tables.
    const std::map<std::string, int> expected = {
        {"ShowBook", 1}, {"InfoCol", 2}, {"ShowLended", 1}, {"LendFine", 1}, {"RetFine", 0}, {"DealVolt", 0},
        {"Clear", 1}, {"ReNew", 1}, {"ChkRet", 0}, {"PayMode", 1}, {"Window", 0}, {"OutPut", 0}, {"ChgAcct", 0},
        {"Card", 0}, {"Attment", 1}, {"RedrPic", 1}, {"PrtExceed", 1}, {"PrtLend", 0}, {"InfoSize", 18},
        {"RedrTime", 0}, {"ReturnNew", 0}, {"ShowDetl", 1}, {"ShowReleLend", 1}, {"ShowReleRet", 1}, {"VoltMax", 0},
        {"DebtShow", 1}, {"ReleTip", 0}, {"FirstPreg", 1}, {"BookBar", 0}, {"ReadBar", 0}, {"ReadBarIndex", 1},
        {"RedrChkBar", 0}, {"RedrChkBar2", -1}, {"RedrChkBar3", -1}, {"RedrBarMask", 0}, {"ReadBarTicks", 6},
        {"BM_SUBID_REP", 31}, {"NoHandInput", 0}};
    // at() throws for a name that is absent from expected, which fails the test. A row present in
    // expected alone would go unnoticed.
    for (const auto &[name, value] : ints)
        EXPECT_EQ(value, expected.at(name)) << name;
    EXPECT_EQ(gstrStyleID, QStringLiteral("DefaultTheme"));
    EXPECT_EQ(gstrMaxMoney, QStringLiteral("0.00"));
    EXPECT_EQ(basLibCommon::gstrFontName, QStringLiteral("宋体"));
    EXPECT_EQ(basLibCommon::gstrFontSize, QStringLiteral("10.5"));
    EXPECT_FALSE(basLibCommon::gblnFontBold);
    EXPECT_EQ(w->m_sngPicMoveTop, 0.0f);
}

TEST_F(DeskSettings, StoredValuesAndTheirConversions)
{
    // before runs between the default read and the second read, so it can plant a value in a
    // global that an unusable stored text must leave alone.
    struct Case {
        const char *name;
        const char *key;
        QString stored;
        std::function<void()> before;
        std::function<bool()> check;
    };
    // InfoCol keeps 3, while 0 and 5 fall back to 2. ReadBarIndex picks the ticks: 0 gives 4, 4
    // gives 12, and the unknown 7 gives the default's 6. 40000 is above 32767, the largest 16-bit
    // value, so the old 12 stays. 12.5 becomes 12, where rounding halves up would give 13. 2000.5
    // is exact in a float, so plain equality is enough.
    const Case cases[] = {
        {"InfoCol 0 becomes 2", "InfoCol", "0", [] {}, [] { return gintInfoCol == 2; }},
        {"InfoCol 5 becomes 2", "InfoCol", "5", [] {}, [] { return gintInfoCol == 2; }},
        {"InfoCol 3 stays", "InfoCol", "3", [] {}, [] { return gintInfoCol == 3; }},
        {"ReadBarIndex 0 gives 4 ticks", "ReadBarIndex", "0", [] {}, [] { return gintReadBarTicks == 4; }},
        {"ReadBarIndex 4 gives 12 ticks", "ReadBarIndex", "4", [] {}, [] { return gintReadBarTicks == 12; }},
        {"ReadBarIndex 7 gives 6 ticks", "ReadBarIndex", "7", [] {}, [] { return gintReadBarTicks == 6; }},
        {"ReadBar 1 refuses typing", "ReadBar", "1", [] {}, [this] { return w->m_intNoHandInput == -1; }},
        {"not a number keeps the old value", "ShowBook", "abc", [] { gintShowBook = 7; }, [] { return gintShowBook == 7; }},
        {"out of 16 bits keeps the old value", "InfoSize", "40000", [] { gintInfoSize = 12; }, [] { return gintInfoSize == 12; }},
        {"halves round to even", "InfoSize", "12.5", [] {}, [] { return gintInfoSize == 12; }},
        {"blanks around a number", "ReNew", " 0 ", [] {}, [] { return gintReNew == 0; }},
        {"splitter position", "PicMoveTop", "2000.5", [] {}, [this] { return w->m_sngPicMoveTop == 2000.5f; }},
        {"bold font", "FontBold", "True", [] {}, [] { return basLibCommon::gblnFontBold; }},
        {"font size as text", "FontSize", "12", [] {}, [] { return basLibCommon::gstrFontSize == QLatin1String("12"); }},
        {"theme id as text", "StyleID", "Blue", [] {}, [] { return gstrStyleID == QLatin1String("Blue"); }},
    };
    for (const Case &c : cases) {
        // With the store empty, this read also undoes what the previous case left in the globals.
        w->ReadDeskSettings();  // a login with the defaults first
        store(c.key, c.stored);
        // This must stay between the two reads. Planted any earlier, the 7 in ShowBook would be
        // replaced by the default 1 and the case would prove nothing.
        c.before();
        w->ReadDeskSettings();
        EXPECT_TRUE(c.check()) << c.name;
        // The file goes after each case, otherwise its key would still be there when the next case
        // reads the defaults.
        QFile::remove(platform::settingsFolder() + QStringLiteral("/zovi.ini"));
    }
}

TEST_F(DeskSettings, TickCountersResetExceptTheReaderBox)
{
    // All four start at 5, so a counter that is skipped can be told from one that is reset.
    w->m_lngRedrTicks = w->m_lngLendTicks = w->m_lngRetTicks = w->m_lngSimTicks = 5;
    w->ReadDeskSettings();
    EXPECT_EQ(w->m_lngRedrTicks, 5);
    EXPECT_EQ(w->m_lngLendTicks + w->m_lngRetTicks + w->m_lngSimTicks, 0);
}

TEST_F(DeskSettings, NumberedParameters)
{
    struct Case {
        const char *code;
        QString value;
        std::function<bool()> check;
    };
    // Parameter 25 is trimmed and loses one trailing slash, so "//" leaves "/". Parameter 22 is
    // split at the semicolon and upper-cased, and a missing half is empty. An empty 28 means -1.
    // The empty rows of 25 and 29 must give a definite result too, not keep what was there.
    const Case cases[] = {
        {"25", "http://card.example/", [] { return gstrGeneralUrl == QLatin1String("http://card.example"); }},
        {"25", "http://card.example//", [] { return gstrGeneralUrl == QLatin1String("http://card.example/"); }},
        {"25", "  http://card.example  ", [] { return gstrGeneralUrl == QLatin1String("http://card.example"); }},
        {"25", QString(), [] { return gstrGeneralUrl.isEmpty(); }},
        {"22", "cmda;cmdb", [this] { return w->m_strCmdBar1 == QLatin1String("CMDA") && w->m_strCmdBar2 == QLatin1String("CMDB"); }},
        {"22", "one", [this] { return w->m_strCmdBar1 == QLatin1String("ONE") && w->m_strCmdBar2.isEmpty(); }},
        {"22", ";two", [this] { return w->m_strCmdBar1.isEmpty() && w->m_strCmdBar2 == QLatin1String("TWO"); }},
        {"28", QString(), [] { return gintGeneralRedrType == -1; }},
        {"28", "3", [] { return gintGeneralRedrType == 3; }},
        {"29", QString(), [] { return !gblnKeepUpError; }},
        {"29", " 1 ", [] { return gblnKeepUpError; }},
        {"27", "LIB01", [] { return gstrGeneralLibCode == QLatin1String("LIB01"); }},
        {"36", "1", [] { return gintRedrPwdCheck == 1; }},
        {"54", "1", [] { return gintDeductCloseDay == 1; }},
    };
    for (const Case &c : cases) {
        setSysPara(QLatin1String(c.code), c.value);
        w->ReadDeskSettings();
        EXPECT_TRUE(c.check()) << c.code << " = '" << qPrintable(c.value) << "'";
    }
    // An empty value leaves an integer parameter's global as it was.
    gintPregSelMode = 4;
    // 37 differs from 28 here: its empty value keeps the planted 4, where an empty 28 gives -1.
    setSysPara(QStringLiteral("37"), QString());
    w->ReadDeskSettings();
    EXPECT_EQ(gintPregSelMode, 4);

    // A deleted row gives 0 at the next login, whatever the previous login read.
    const std::pair<const char *, int *> deleted[] = {
        {"36", &gintRedrPwdCheck}, {"37", &gintPregSelMode}, {"45", &gintExceedVolt}, {"54", &gintDeductCloseDay}};
    for (const auto &[code, global] : deleted) {
        setSysPara(QLatin1String(code), QStringLiteral("1"));
        w->ReadDeskSettings();
        // The 1 is asserted before the row goes, so the 0 afterwards can come only from the
        // deletion and not from an untouched global.
        ASSERT_EQ(*global, 1) << code;
        exec(QStringLiteral("DELETE FROM sys_comm_para WHERE sys_para_code = '%1'").arg(QLatin1String(code)));
        // The row was deleted directly in the table, so the parameters are loaded again before the
        // settings are read from them.
        ASSERT_EQ(basLibCommon::LoadMsgAndSysPara(), 0);
        w->ReadDeskSettings();
        EXPECT_EQ(*global, 0) << code;
    }
}

// Both addresses are trimmed, but REDR_PIC also gains a closing slash while CARD_PAY is left
// without one. A deleted row reads as 0, and an empty PWD_NUM as "0".
TEST_F(DeskSettings, ParametersByName)
{
    setSysPara(QStringLiteral("PWD_NUM"), QStringLiteral("3"));
    setSysPara(QStringLiteral("REDR_PIC"), QStringLiteral(" http://photo.example/redr "));
    setSysPara(QStringLiteral("CARD_PAY"), QStringLiteral(" http://pay.example "));
    setSysPara(QStringLiteral("QR_TYPE"), QStringLiteral("2"));
    exec(QStringLiteral("DELETE FROM sys_comm_para WHERE sys_para_code IN ('CUR_ON', 'OPEN_PAY')"));
    ASSERT_EQ(basLibCommon::LoadMsgAndSysPara(), 0);
    // Planted so that the 0 expected for the deleted CUR_ON must have been assigned by the read.
    gintCurOn = 5;
    w->ReadCircParaValues();
    EXPECT_EQ(gstrPwdNum, QStringLiteral("3"));
    EXPECT_EQ(gstrRedrPic, QStringLiteral("http://photo.example/redr/"));
    EXPECT_EQ(gstrCardPay, QStringLiteral("http://pay.example"));
    EXPECT_EQ(gstrQrType, QStringLiteral("2"));
    EXPECT_EQ(gintCurOn, 0);
    EXPECT_EQ(gintOpenPay, 0);

    // The previous read left "3" in the global, so "0" shows that an empty value replaces it
    // instead of keeping it.
    setSysPara(QStringLiteral("PWD_NUM"), QString());
    w->ReadCircParaValues();
    EXPECT_EQ(gstrPwdNum, QStringLiteral("0"));
}
