// Codes turned into names: cached lookups, class numbers to circulation types, credit points and
// the fixed code lists.
#include "dbfixture.h"
#include "modalscript.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLTMoreCodes.h"
#include "runtime/basLibCommon.h"

using namespace basCodeFunc;

namespace {
QueryResult table(const QList<QVariantList> &rows)
{
    const int fields = rows.isEmpty() ? 2 : rows.first().size();
    QueryResult r(rows.size(), fields);
    for (int i = 0; i < rows.size(); ++i)
        for (int c = 0; c < fields; ++c)
            r.set(i + 2, c, rows[i].value(c));
    return r;
}
}

TEST(CodeLookups, NamesFromTheCachesOrTheCodeItself)
{
    gvarLocation = table({{"L01", "总馆流通台", "1"}, {"L02", "", "2"}, {"L01", "second", "3"}});
    gvarLanguage = table({{"CHI", "中文"}, {"eng", "lower"}});
    gvarCountry = table({{"CN", "中国"}});
    gvarReaderType = table({});
    gvarLendGrd = table({{1.0, "一级"}});  // a numeric key compares as a number
    basLTMore::gvarCampus = table({{"1", "总馆", "L01", ""}});

    struct Case {
        const char *name;
        QString got, expected;
    } cases[] = {
        {"found, first row wins", GetLocationName("L01"), "总馆流通台"},
        {"found with an empty name", GetLocationName("L02"), ""},
        {"absent", GetLocationName("L99"), "L99"},
        {"case-sensitive", GetLocationName("l01"), "l01"},
        {"property", basLTMore::GetLocationProperty("L02"), "2"},
        {"empty cache", GetRedrTypeName("01"), "01"},
        {"language in lower case", GetLangName("chi"), "中文"},
        {"language absent keeps case", GetLangName("fre"), "fre"},
        {"lower-case row never found", GetLangName("eng"), "eng"},
        {"country", GetCountryName("cn"), "中国"},
        {"numeric key", GetLendGrdRemark("1"), "一级"},
        {"numeric key, text", GetLendGrdRemark("1.0"), "一级"},
        {"numeric key, not a number", GetLendGrdRemark("x"), "x"},
        {"campus name", basLTMore::GetCampusField("1", 0), "总馆"},
        {"campus pick-up location", basLTMore::GetCampusField("1", 2), "L01"},
        {"campus absent", basLTMore::GetCampusField("9", 0), "9"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.got, c.expected) << c.name;
}

// Names are found through an index of each cache's keys: a cache replaced or changed in place after a
// lookup answers from its new rows.
TEST(CodeLookups, ACacheReplacedOrChangedAnswersFromItsNewRows)
{
    gvarLocation = table({{"L01", "旧名"}, {"L02", "二"}});
    EXPECT_EQ(GetLocationName("L01"), QStringLiteral("旧名"));
    gvarLocation = table({{"L02", "新二"}, {"L01", "新名"}});
    EXPECT_EQ(GetLocationName("L01"), QStringLiteral("新名"));
    gvarLocation.set(2, 0, QStringLiteral("L03"));  // the first row's code
    EXPECT_EQ(GetLocationName("L02"), QStringLiteral("L02"));
    EXPECT_EQ(GetLocationName("L03"), QStringLiteral("新二"));
    // a numeric key and a text key of the same value: the earlier row wins either way round
    gvarLendGrd = table({{QStringLiteral("2"), "text"}, {2.0, "number"}});
    EXPECT_EQ(GetLendGrdRemark("2"), QStringLiteral("text"));
    gvarLendGrd = table({{2.0, "number"}, {QStringLiteral("2"), "text"}});
    EXPECT_EQ(GetLendGrdRemark("2"), QStringLiteral("number"));
    EXPECT_EQ(GetLendGrdRemark(" 2.0 "), QStringLiteral("number"));
    gvarLocation = QueryResult();
    EXPECT_EQ(GetLocationName("L01"), QStringLiteral("L01"));
}

TEST(CodeLookups, CircTypeByClassNumber)
{
    basLibCommon::gvarSysPara = table({{"20", "/"}});
    gvarCircTypeSort = table({{"1", "05", "10-20,1"},
                              {"1", "06", "1A,B"},
                              {"1", "07", "1,,2"},
                              {"1", "08", "3-4,30-35"},
                              {"2", "09", "A"}});
    struct Case {
        const char *classNo, *expected;
    } cases[] = {
        {"15", "05"},    // range
        {"1A", "06"},    // longest prefix beats the shorter "1" of an earlier row
        {"1B", "05"},    // prefix "1": the first row of equal length
        {"25", "00"},
        {"15/3", "05"},  // cut at the separator
        {"2", "00"},     // the empty entry ends the list before "2"
        {"33.5", "08"},  // a range later in a later row
        {"B7", "06"},
        {"A1", "00"},    // another classification
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetCircTypeByClass(QStringLiteral("1"), QString::fromUtf8(c.classNo)), QString::fromUtf8(c.expected))
            << c.classNo;

    // a range with an upper bound that is no number reports the class number and answers "00"
    gvarCircTypeSort = table({{"1", "05", "A-B"}});
    platform::seam::clear();
    EXPECT_EQ(GetCircTypeByClass(QStringLiteral("1"), QStringLiteral("I24/7")), QStringLiteral("00"));
    ASSERT_EQ(platform::seam::shownBoxes().size(), 1);
    EXPECT_TRUE(testsupport::lastBoxText().endsWith(QStringLiteral("I24")));
    EXPECT_EQ(platform::seam::shownBoxes().back().icon, platform::BoxIcon::Error);
    basLibCommon::gvarSysPara = QueryResult();
}

TEST(CodeLookups, CreditPointsOfActiveCodes)
{
    basLTMore::gvarCreditType = table({{"900001", "超限借阅", "1", -10.0, "1"}, {"900002", "x", "1", 10.0, "0"}});
    EXPECT_EQ(basLTMore::GetCreditNum(QStringLiteral("900001")), -10);
    EXPECT_EQ(basLTMore::GetCreditNum(QStringLiteral("900002")), -99999999);
    EXPECT_EQ(basLTMore::GetCreditNum(QStringLiteral("900006")), -99999999);
}

TEST(CodeLookups, FixedLists)
{
    struct Case {
        const char *name;
        QString got, expected;
    } cases[] = {
        {"lend state", GetLendStatName("3"), "委托借出"},
        {"lend state unknown", GetLendStatName("9"), "9"},
        {"book state", GetBookStatName("3A"), "下架装订"},
        {"book state lower case", GetBookStatName("3a"), ""},
        {"book state code", GetBookStatCode("停借"), "3C"},
        {"book state code unknown", GetBookStatCode("借出"), ""},
        {"violation state", GetVoltDealName("3"), "交款并停借"},
        {"violation state unknown", GetVoltDealName("9"), ""},
        {"maintenance", GetMaintTypeName("02"), "书刊回验"},
        {"maintenance unknown", GetMaintTypeName("2"), ""},
        {"marc format", GetMarcFmtName("N"), "CN"},
        {"marc authority", GetMarcFmtName("u"), "US规范"},
        {"marc format lower n", GetMarcFmtName("n"), ""},
        {"cataloguing", GetCataStatName("4"), "审校"},
        {"cataloguing unknown", GetCataStatName(""), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.got, c.expected) << c.name;
    QStringList shelf;
    for (const char *code : {"11", "33", "34", "3C", "3c", "41", "42", "43", "44", "45", "46", "47", ""})
        if (IsShelfStatCode(QString::fromLatin1(code)))
            shelf << QString::fromLatin1(code);
    EXPECT_EQ(shelf.join(u','), QStringLiteral("33,3C,41,42,43,44,45,46"));
}
