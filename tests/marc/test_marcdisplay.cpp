/*
 * Checks how titles, spec values, the captioned simple view and the brief-record lookup are built
 * from parsed records, without a database. Each test builds a record with iso2709 and parsed,
 * fills the global settings that the display functions read, and compares the text they return.
 * BuildMarcInfoList puts its lines in the global gudtMarcInfoList instead of returning them. As
 * the settings outlive a test, the fixture empties them afterwards.
 */
#include "marcbuild.h"
#include "runtime/marc/marcdisplay.h"
#include "runtime/marc/marcfield.h"
#include "runtime/marc/marcidxpara.h"

#include <gtest/gtest.h>

using namespace basBMFunc;
using namespace marctest;

namespace {
class MarcDisplay : public ::testing::Test
{
protected:
    void TearDown() override
    {
        gstrTitleFieldCN.clear();
        gstrTitleFieldUS.clear();
        for (auto &f : gudtDispField)
            f.clear();
        // The entries in gudtMarcInfo stay as they are; a count of 0 is enough to keep them from
        // being used.
        gintMarcInfoCount[0] = gintMarcInfoCount[1] = 0;
        // Goes back to one empty element, not to none: FindMarcBrief answers a miss with the index
        // of a spare element, so there has to be one.
        gudtMarcBrief = QVector<MarcBrief>(1);
    }
};

// Each group gets the same "00", so the tests that use it can only succeed if groups are addressed
// by their place in the list.
MarcIdxGroup group(const QString &fieldCode) { return {QStringLiteral("00"), fieldCode, QString(), 0}; }
}

TEST_F(MarcDisplay, CnmarcTitleJoinsConfiguredSubfieldsWithTheirSeparators)
{
    gstrTitleFieldCN = {"200a", "200e", "200i", "200h", "225a", ""};
    const MarcRecord rec = parsed(iso2709({
        {"200", "1 " + sub('a', "中国历史") + sub('e', "研究") + sub('f', "王伟著") + sub('h', "上") + sub('i', "古代")},
        {"225", "2 " + sub('a', "文史丛书")},
        {"225", "2 " + sub('a', "名家文集")},
    }));
    // $e is preceded by a colon, $h by a full stop, $i by a comma and each 225a by a full stop. $h
    // comes before $i although the setting names 200i first, and $f is left out because it is not
    // configured.
    EXPECT_EQ(GetMarcTitle(rec, 0), QStringLiteral("中国历史:研究.上,古代.文史丛书.名家文集"));

    const MarcRecord noA = parsed(iso2709({{"200", "1 " + sub('e', "副题名") + sub('f', "著者")}}));
    // Without $a the title begins with $e, and the colon that would precede it is dropped.
    EXPECT_EQ(GetMarcTitle(noA, 0), QStringLiteral("副题名"));

    gstrTitleFieldUS = {"245a", "245b", ""};
    const MarcRecord us = parsed(iso2709({{"245", "10" + sub('a', "Modern physics :") + sub('b', "an introduction /") +
                                                      sub('c', "Smith.")}}),
                                 QStringLiteral("U"));
    // For type U the parts are joined with a blank only, since the punctuation is already in the
    // data.
    EXPECT_EQ(GetMarcTitle(us, 0), QStringLiteral("Modern physics : an introduction /"));
}

TEST_F(MarcDisplay, DisplayKindsAddressGroupsByPosition)
{
    Fields fields;
    for (int p = 1; p <= 10; ++p)
        fields.append({QStringLiteral("9%1").arg(p, 2, 10, QLatin1Char('0')), "  " + sub('a', QStringLiteral("P%1").arg(p))});
    // Second occurrences of 904 and 907 show which kinds list all values and which take just the
    // first.
    fields.append({"904", "  " + sub('a', "P4b")});
    fields.append({"907", "  " + sub('a', "P7b")});
    const MarcRecord rec = parsed(iso2709(fields));
    gudtDispField[0].clear();
    // Index p holds field 9pp, so a value P4 means that position 4 was read. Index 0 points to
    // 900, which the record does not have.
    for (int p = 0; p <= 10; ++p)
        gudtDispField[0].append(group(QStringLiteral("9%1a").arg(p, 2, 10, QLatin1Char('0'))));

    // Kinds 2 and 13 both read position 4, but 2 joins all occurrences and 13 gives the first
    // alone. Kinds 9, 14 and -1 have no value.
    const std::pair<int, const char *> kinds[] = {
        {1, "P2"},  {2, "P4, P4b"}, {3, "P8"},  {4, "P7, P7b"}, {5, "P3"}, {6, "P9"}, {7, "P6"},
        {8, "P10"}, {9, ""},        {10, "P1"}, {11, "P2"},     {12, "P3"}, {13, "P4"}, {14, ""}, {-1, ""},
    };
    for (const auto &[kind, value] : kinds)
        EXPECT_EQ(GetMarcTitle(rec, kind), QString::fromLatin1(value)) << "kind " << kind;

    // an authority record takes its title from position 1; a format with fewer groups gives ""
    MarcRecord authority = rec;
    authority.MarcType = QStringLiteral("c");
    gudtDispField[2] = {group("999a"), group("905a")};
    EXPECT_EQ(GetMarcTitle(authority, 0), QStringLiteral("P5"));
    // Kind 8 reads position 10, as the table above shows, and this list has only positions 0 and
    // 1.
    EXPECT_EQ(GetMarcTitle(authority, 8), QString());

    for (int kind = 0; kind <= 13; ++kind)
        EXPECT_EQ(GetMarcTitle(MarcRecord(), kind), QString()) << "empty record, kind " << kind;
}

TEST_F(MarcDisplay, SpecListsFallThroughToTheFirstValue)
{
    const MarcRecord rec = parsed(iso2709({
        {"010", "  " + sub('a', "978-7-111-21382-6")},
        {"210", "  " + sub('a', "北京") + sub('c', "人民出版社")},
        {"461", " 0" + sub('1', "2001 " + sub('a', "文史知识文库"))},
        {"701", " 0" + sub('a', "王伟")},
        {"701", " 0" + sub('a', "李明")},
    }));
    // 999 is not in the record, so the next spec in the list is tried.
    EXPECT_EQ(GetFirstSpecValue(rec, QStringLiteral("999,701a")), QStringLiteral("王伟"));
    // A spec without a subfield code gives the whole field as plain text, its subfields joined by
    // blanks.
    EXPECT_EQ(GetFirstSpecValue(rec, QStringLiteral("210")), QStringLiteral("北京 人民出版社"));
    EXPECT_EQ(GetFirstSpecValue(rec, QStringLiteral("200a, 4611200a")), QStringLiteral("文史知识文库"));
    EXPECT_EQ(GetFirstSpecValue(rec, QStringLiteral("  ")), QString());
    // Takes the first spec that has a value, then lists all its occurrences. 200a has none here,
    // so the result comes from 701a.
    EXPECT_EQ(GetFirstSpecValueList(rec, QStringLiteral("200a,701a")), QStringLiteral("王伟, 李明"));
    // JoinSubfieldValues starts at the shared cursor, which the calls above may have moved.
    ResetFieldCursor();
    EXPECT_EQ(JoinSubfieldValues(rec, QStringLiteral("701a")), QStringLiteral("王伟, 李明"));

    MarcRecord us = rec;
    us.MarcType = QStringLiteral("U");
    EXPECT_EQ(GetFirstSpecValue(us, QStringLiteral("4611200a")), QString()) << "linked fields are CNMARC only";
}

TEST_F(MarcDisplay, SimpleViewBuildsOneCaptionedLinePerOccurrence)
{
    // The signs between the subfield letters go between the values, and an opening bracket is
    // closed after its value: 010{a(d} gives a(d), and 225{a[v} gives a[v].
    gudtMarcInfo[0][0] = {QStringLiteral("ISBN"), QStringLiteral("010{a(d}")};
    gudtMarcInfo[0][1] = {QStringLiteral("题名"), QStringLiteral("200{a:e/f}")};
    gudtMarcInfo[0][2] = {QStringLiteral("附注"), QStringLiteral("300ab;.")};
    gudtMarcInfo[0][3] = {QStringLiteral("丛编"), QStringLiteral("225{a[v}")};
    gudtMarcInfo[0][4] = {QStringLiteral("责任者"), QStringLiteral("701{a}")};
    gintMarcInfoCount[0] = 5;
    gudtMarcInfo[1][0] = {QStringLiteral("Title"), QStringLiteral("245{a c}")};
    gintMarcInfoCount[1] = 1;

    const MarcRecord cn = parsed(iso2709({
        {"010", "  " + sub('a', "978-7-111-21382-6") + sub('d', "CNY25.00")},
        {"200", "1 " + sub('a', " 中国历史 ") + sub('e', "研究") + sub('f', "王伟著") + sub('z', "chi")},
        {"225", "2 " + sub('a', "文史丛书") + sub('v', "3")},
        {"300", "  " + sub('a', "附注一") + sub('b', "附注二")},
        {"701", " 0" + sub('a', "王伟")},
        {"701", " 0" + sub('a', "李明")},
        {"701", " 0" + sub('4', "编")},
    }));
    BuildMarcInfoList(cn);
    const QList<std::pair<QString, QString>> expected = {
        {"", ""},
        {"ISBN", "978-7-111-21382-6(CNY25.00)"},
        {"题名", "中国历史:研究/王伟著"},
        {"附注", "附注一;附注二"},
        {"丛编", "文史丛书[3]"},
        {"责任者", "王伟"},
        {"责任者", "李明"},
    };
    ASSERT_EQ(gudtMarcInfoList.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(gudtMarcInfoList[i].Caption, expected[i].first) << i;
        EXPECT_EQ(gudtMarcInfoList[i].Value, expected[i].second) << i;
    }

    const MarcRecord us = parsed(iso2709({{"245", "10" + sub('a', "Physics /") + sub('c', "Smith.")}}), "U");
    BuildMarcInfoList(us);
    ASSERT_EQ(gudtMarcInfoList.size(), 2);
    EXPECT_EQ(gudtMarcInfoList[1].Value, QStringLiteral("Physics / Smith."));

    MarcRecord authority = cn;
    authority.MarcType = QStringLiteral("c");
    BuildMarcInfoList(authority);
    // Authority records have no simple view. Only the head line is left, so the two lines of the
    // previous record are gone as well.
    EXPECT_EQ(gudtMarcInfoList.size(), 1);
    BuildMarcInfoList(MarcRecord());
    EXPECT_EQ(gudtMarcInfoList.size(), 1);
}

// An empty occurrence of a repeated field (no data, or its indicators alone) gives no line, and the
// occurrences after it are still listed.
TEST_F(MarcDisplay, SimpleViewListsOccurrencesAfterAnEmptyOne)
{
    gudtMarcInfo[0][0] = {QStringLiteral("责任者"), QStringLiteral("701{a}")};
    gudtMarcInfo[0][1] = {QStringLiteral("附注"), QStringLiteral("300a;")};
    gintMarcInfoCount[0] = 2;
    const MarcRecord cn = parsed(iso2709({
        {"300", "  " + sub('a', "附注一")},
        {"701", " 0"},
        {"701", ""},
        {"701", " 0" + sub('a', "王伟")},
        {"300", ""},
        {"701", " 0" + sub('a', "李明")},
        {"300", "  " + sub('a', "附注二")},
        {"701", ""},
    }));
    BuildMarcInfoList(cn);
    QStringList lines;
    for (const MarcInfoLine &line : gudtMarcInfoList)
        lines << line.Caption + u'=' + line.Value;
    // Lines are grouped by setting and not by place in the record: all 701 lines come first,
    // though a 300 opens the record.
    EXPECT_EQ(lines, QStringList({"=", "责任者=王伟", "责任者=李明", "附注=附注一", "附注=附注二"}));
}

TEST_F(MarcDisplay, MissingBriefRecordFindsTheSpareEmptyElement)
{
    // Relies on the list having just its spare element at this point.
    EXPECT_EQ(FindMarcBrief(QStringLiteral("0000000001")), 0) << "nothing loaded: the spare element";
    MarcBrief first, second;
    first.MarcRecNo = QStringLiteral("0000000001");
    first.Title = QStringLiteral("甲");
    second.MarcRecNo = QStringLiteral("0000000002");
    gudtMarcBrief = {first, second, MarcBrief()};
    EXPECT_EQ(FindMarcBrief(QStringLiteral("0000000002")), 1);
    const long missing = FindMarcBrief(QStringLiteral("0000000009"));
    EXPECT_EQ(missing, 2);
    EXPECT_TRUE(gudtMarcBrief[missing].Title.isEmpty());
    EXPECT_EQ(FindMarcBrief(QStringLiteral("0000000001 ")), 2) << "numbers compare exactly";
}
