/*
 * Checks the parser that turns ISO 2709 bytes into a MarcRecord, and the functions that fetch
 * fields and subfields from it. The fetching functions share gintFieldCursor and gintSubfieldPos:
 * repeated calls with the same spec walk through the occurrences, and a search that finds nothing
 * more returns an empty string. ResetFieldCursor starts a search from the beginning, so the order
 * of calls within a test matters.
 */
#include "marcbuild.h"
#include "runtime/basLibCommon.h"
#include "runtime/marc/marcfield.h"

#include <gtest/gtest.h>

using namespace basBMFunc;
using namespace marctest;

namespace {
// leader with the given base address, followed by the given directory and data bytes
QByteArray withBase(const char *base, const QByteArray &rest)
{
    // The parts add up to the 24-byte leader, 12 + 5 + 7, with the base address in bytes 12 to 16.
    // The caller must pass exactly five characters for it.
    return QByteArray("00000nam0 22") + base + "   450 " + rest;
}

MarcRecord sample()
{
    // Directory indexes that the cursor checks rely on: 001 is 0, 200 is 1, 461 is 2, the three
    // 701 are 3 to 5 and 702 is 6. The first $1 of 461 embeds field 001, the second a field 200
    // with its indicators.
    return parsed(iso2709({
        {"001", "0000000042"},
        {"200", "1 " + sub('a', "中国历史") + sub('e', "研究") + sub('f', "王伟著")},
        {"461", " 0" + sub('1', "0010000000007") + sub('1', "2001 " + sub('a', "文史知识文库"))},
        {"701", " 0" + sub('a', "王伟") + sub('4', "著")},
        {"701", " 0" + sub('4', "编")},
        {"701", " 0" + sub('a', "李明")},
        {"702", "  "},
    }));
}
}

TEST(MarcRecordParse, DirectoryCountRoundsHalvesToEven)
{
    // The count is (base - 25) / 12, as an entry has 12 bytes: 31 gives 0.5 and becomes 0, 43
    // gives 1.5 and becomes 2, 55 gives 2.5 and becomes 2, 67 gives 3.5 and becomes 4. Bases 43 to
    // 67 are accepted although the text has only 36 bytes.
    const struct {
        const char *base;
        bool ok;
        int count;
    } cases[] = {{"00025", true, 0}, {"00031", true, 0}, {"00043", true, 2}, {"00049", true, 2},
                 {"00055", true, 2}, {"00067", true, 4}, {"00024", true, 0}, {"00013", false, 0}, {"40000", false, 0},
                 {"     ", false, 0}};
    for (const auto &c : cases) {
        MarcRecord rec;
        EXPECT_EQ(ParseIso2709(withBase(c.base, "200001000000"), rec), c.ok) << c.base;
        if (c.ok) {
            EXPECT_EQ(rec.DirCount, c.count) << c.base;
            EXPECT_EQ(rec.Dir.size(), c.count + 1) << c.base;
        } else {
            EXPECT_TRUE(rec.Dir.isEmpty()) << c.base;
        }
    }
}

TEST(MarcRecordParse, LeaderLengthCountsGbkBytesOfTheDataPart)
{
    const QString data = QString(10, QChar(0x4E2D)) + FT + RT;  // after the directory's terminator
    MarcRecord rec;
    ASSERT_TRUE(ParseIso2709(platform::toGbk(QStringLiteral("99999nam0 2200025   450 ") + FT + data), rec));
    // Text holds GBK bytes: ten characters of two bytes each plus the two terminators make 22.
    // With the 25 bytes before the data the length is 47, which replaces the 99999 in the leader.
    EXPECT_EQ(rec.Text.size(), 22);
    EXPECT_EQ(rec.Leader, QStringLiteral("00047nam0 2200025   450 "));
    EXPECT_EQ(rec.DirCount, 0);

    // a generated record keeps the length it was written with
    const QString text = iso2709({{"200", "1 " + sub('a', "题名")}, {"701", " 0" + sub('a', "作者")}});
    const MarcRecord full = parsed(text);
    EXPECT_EQ(full.Leader, text.left(24));
    ASSERT_EQ(full.DirCount, 2);
    EXPECT_EQ(full.Dir[1].Tag, QStringLiteral("701"));
    // Field 200 takes 9 bytes: two indicators, two for the subfield mark and code, four for the
    // text and one terminator. So 701 starts at 9, and Length includes the terminator.
    EXPECT_EQ(full.Dir[1].Start, 9);
    EXPECT_EQ(full.Dir[1].Length, 9);
}

TEST(MarcRecordParse, FormatsAndByteCuts)
{
    // Case matters: C and U are formats 0 and 1, c and u are 2 and 3. An unknown or blank type
    // falls back to 0.
    const std::pair<const char *, int> formats[] = {{"C", 0}, {"U", 1}, {"c", 2}, {"u", 3}, {"X", 0}, {" ", 0}};
    for (const auto &[type, format] : formats) {
        MarcRecord rec;
        rec.MarcType = FixedText(QString::fromLatin1(type), 1);
        EXPECT_EQ(GetMarcFormat(rec), format) << type;
    }
    EXPECT_EQ(GetMarcFormat(MarcRecord()), 0);

    const QString t = QStringLiteral("ab中文cd");  // bytes a b 中中 文文 c d
    // Positions count bytes from 1, so the first Chinese character takes bytes 3 and 4. A length
    // of -1 means up to the end.
    EXPECT_EQ(MidBytes(t, 3, 4), QStringLiteral("中文"));
    EXPECT_EQ(MidBytes(t, 5, -1), QStringLiteral("文cd"));
    EXPECT_EQ(MidBytes(t, 1, 2), QStringLiteral("ab"));
    EXPECT_EQ(MidBytes(QString(), 1, 2), QString());
}

TEST(MarcFieldAccess, SubfieldSeriesRunOverRepeatedFieldsThenReset)
{
    const MarcRecord rec = sample();
    ResetFieldCursor();
    EXPECT_EQ(GetDataFieldSubfield(rec, QStringLiteral("701a")), QStringLiteral("王伟"));
    EXPECT_EQ(GetDataFieldSubfield(rec, QStringLiteral("701a")), QStringLiteral("李明")) << "701 without $a skipped";
    EXPECT_EQ(GetDataFieldSubfield(rec, QStringLiteral("701a")), QString());
    // The call that finds nothing more also puts the cursor back, so the next search starts from
    // the beginning without a reset.
    EXPECT_EQ(gintFieldCursor, 0);
    EXPECT_EQ(gintSubfieldPos, 1);

    ResetFieldCursor();
    EXPECT_EQ(GetDataFieldSubfield(rec, QStringLiteral("200e")), QStringLiteral("研究"));
    EXPECT_EQ(GetDataFieldSubfield(rec, QStringLiteral("200e")), QString());

    ResetFieldCursor();
    // A control field has no subfields. Any code that is not blank gives its whole content, while
    // a missing or blank code gives nothing.
    EXPECT_EQ(GetDataFieldSubfield(rec, QStringLiteral("001x")), QStringLiteral("0000000042"));
    ResetFieldCursor();
    EXPECT_EQ(GetDataFieldSubfield(rec, QStringLiteral("001")), QString());
    EXPECT_EQ(GetDataFieldSubfield(rec, QStringLiteral("001 ")), QString());
    EXPECT_EQ(GetDataFieldSubfield(rec, QStringLiteral("702a")), QString()) << "indicators only";
    EXPECT_EQ(GetDataFieldSubfield(rec, QStringLiteral("999a")), QString());
}

TEST(MarcFieldAccess, FieldCursorAndPlainText)
{
    const MarcRecord rec = sample();
    ResetFieldCursor();
    EXPECT_EQ(FindFieldAtCursor(rec, QStringLiteral("701")), QStringLiteral(" 0") + sub('a', "王伟") + sub('4', "著"));
    // FindFieldAtCursor stops on the field it found, so the following GetNextField returns the
    // same one and only then moves past it.
    EXPECT_EQ(gintFieldCursor, 3);
    EXPECT_EQ(GetNextField(rec, QStringLiteral("701")), QStringLiteral(" 0") + sub('a', "王伟") + sub('4', "著"));
    EXPECT_EQ(gintFieldCursor, 4);
    EXPECT_EQ(GetNextField(rec, QStringLiteral("701")), QStringLiteral(" 0") + sub('4', "编"));
    // The search only goes forward. Field 200 lies behind the cursor, so it is not found and the
    // cursor ends at DirCount.
    EXPECT_EQ(GetNextField(rec, QStringLiteral("200")), QString());
    EXPECT_EQ(gintFieldCursor, rec.DirCount);

    EXPECT_EQ(FieldToPlainText(QStringLiteral("  ") + sub('a', "A") + sub('b', "B")), QStringLiteral("A B"));
    EXPECT_EQ(FieldToPlainText(QString()), QString());
    EXPECT_EQ(GetSubfieldFromText(sub('a', "x") + sub('b', "y") + sub('b', "z"), QStringLiteral("b")), QStringLiteral("y"));
}

TEST(MarcFieldAccess, LinkedFieldsGiveTheEmbeddedSubfieldOr001)
{
    const MarcRecord rec = sample();
    ResetFieldCursor();
    EXPECT_EQ(GetSubfieldValue(rec, QStringLiteral("4611200a")), QStringLiteral("文史知识文库"));
    ResetFieldCursor();
    // For an embedded 001 the value is what follows the three tag digits in $1; the last character
    // of the spec is not looked up.
    EXPECT_EQ(GetSubfieldValue(rec, QStringLiteral("4611001x")), QStringLiteral("0000000007"));
    ResetFieldCursor();
    EXPECT_EQ(GetSubfieldValue(rec, QStringLiteral("4611200e")), QString());
    EXPECT_EQ(gintFieldCursor, 0);
    EXPECT_EQ(GetSubfieldValue(rec, QStringLiteral("4231200a")), QString());
}

TEST(MarcFieldAccess, DirectoryPointingOutsideTheTextGivesNothing)
{
    // 200 claims 50 bytes at offset 0 of a 6-byte data part; 701 starts past the end
    const QByteArray text = withBase("00049", "200005000000701000400030\x1e") + QByteArray("1 \x1f" "ab\x1e\x1d");
    MarcRecord rec;
    ASSERT_TRUE(ParseIso2709(text, rec));
    ASSERT_EQ(rec.DirCount, 2);
    ResetFieldCursor();
    EXPECT_EQ(GetNextField(rec, QStringLiteral("200")), QString());
    EXPECT_EQ(GetNextField(rec, QStringLiteral("701")), QString());
    ResetFieldCursor();
    EXPECT_EQ(GetDataFieldSubfield(rec, QStringLiteral("200a")), QString());
    EXPECT_EQ(basLibCommon::gudtDbError.ErrKind, 0) << "a damaged record is not a database error";
}
