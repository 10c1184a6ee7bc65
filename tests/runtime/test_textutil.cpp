// Text routines: GBK byte counting and cutting, blanks, replacing, tokens, dates.
#include "platform/gbk.h"
#include "runtime/textutil.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

using namespace basLibCommon;

namespace {
// Decodes the literal as UTF-8, so the tables below can hold Chinese as plain char strings. An
// empty literal gives an empty QString, which compares equal to the null QString() some
// expectations use.
QString u(const char *utf8) { return QString::fromUtf8(utf8); }
}

TEST(GbkBytes, ChineseCountsTwoAndACutNeverSplitsOne)
{
    // bytes is the GBK size of the whole text and limit the bytes on offer, but fit counts
    // QString's UTF-16 units. "中文图书ab" takes 4*2+2 = 10 bytes in 6 units; "a😀" takes 2 bytes in 3
    // units, because the emoji is a surrogate pair. With limit 6, "abc" and its three blanks fit
    // exactly, and dropping the blanks leaves 3.
    struct Row {
        const char *name;
        const char *text;
        int bytes;
        int limit;
        int fit;  // FitInBytesCount
    } rows[] = {
        {"ascii within limit", "abc", 3, 5, 3},
        {"four Chinese and ab fit exactly", "中文图书ab", 10, 10, 6},
        {"nine letters and a Chinese character keep the letters", "abcdefghi中", 11, 10, 9},
        {"trailing blanks of the fitting part go", "abc   中文", 10, 6, 3},
        {"a double-byte character at the limit does not fit", "a中", 3, 2, 1},
        {"euro sign is one GBK byte", "€€", 2, 1, 1},
        {"character outside GBK counts as one byte", "a😀", 2, 5, 3},
        {"limit zero", "中", 2, 0, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(platform::gbkLength(u(r.text)), r.bytes);
        EXPECT_EQ(FitInBytesCount(u(r.text), r.limit), r.fit);
    }
}

TEST(GbkBytes, DoubleByteCharacterTest)
{
    EXPECT_TRUE(IsDoubleByteChar(u("中")));
    EXPECT_TRUE(IsDoubleByteChar(u("é")));  // two bytes in GBK
    EXPECT_FALSE(IsDoubleByteChar(u("a")));
    EXPECT_FALSE(IsDoubleByteChar(QString()));
    // Agrees with the euro row above: a character outside ASCII is not double-byte by that alone.
    EXPECT_FALSE(IsDoubleByteChar(u("€")));
}

TEST(GbkBytes, RoundTripAndFitUnits)
{
    const QString text = u("图书馆 library 借阅");
    EXPECT_EQ(platform::fromGbk(platform::toGbk(text)), text);
    // Pins the bytes themselves, d6d0 for 中 and cec4 for 文; the round trip above would also pass
    // with another reversible encoding.
    EXPECT_EQ(platform::toGbk(u("中文")).toHex(), QByteArray("d6d0cec4"));
    // 中 uses two of the three bytes and 文 would need a fourth, so one unit fits.
    EXPECT_EQ(platform::gbkFitUnits(u("中文ab"), 3), 1);
    // a surrogate pair is one character: kept or dropped whole
    EXPECT_EQ(platform::gbkFitUnits(u("a😀b"), 2), 3);
    // The a uses the only byte; with a limit of 2 the emoji adds one byte but two units, hence 3
    // above.
    EXPECT_EQ(platform::gbkFitUnits(u("a😀b"), 1), 1);
}

TEST(TrimCjkSpaces, BlanksSurviveOnlyBetweenSingleByteCharacters)
{
    // A run of blanks between single-byte characters shrinks to one blank. Blanks at either end or
    // beside a Chinese character go entirely, so "  中文 abc  " loses all five.
    struct Row {
        const char *in;
        const char *out;
    } rows[] = {
        {"hello  world", "hello world"},
        {"  中文 abc  ", "中文abc"},
        {"abc 中文", "abc中文"},
        {"中  文", "中文"},
        {"a   b    c", "a b c"},
        {"     ", ""},
        {"", ""},
        {"\tab", "\tab"},  // only the ASCII space is a blank
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.in);
        EXPECT_EQ(TrimCjkSpaces(u(r.in)), u(r.out));
    }
}

TEST(ReplaceStr, ReplacesFromTheStartPositionAndNeverRescansAReplacement)
{
    // The start is a 1-based position passed in and out, and a completed search sets it to 0. Each
    // of the three letters found becomes two, giving six; searching the inserted text again would
    // find the letter without end.
    int start = 1;
    EXPECT_EQ(ReplaceStr(u("aaa"), u("a"), u("aa"), start), u("aaaaaa"));
    EXPECT_EQ(start, 0);

    // The search begins at the first c, so the match at position 1 is passed over and the one at 4
    // is replaced. The text before the start stays in the result.
    start = 3;
    EXPECT_EQ(ReplaceStr(u("abcabc"), u("abc"), u("x"), start), u("abcx"));
    start = 3;
    EXPECT_EQ(ReplaceStr(u("aaaa"), u("a"), u("b"), start), u("aabb"));

    start = 0;  // taken as 1
    EXPECT_EQ(ReplaceStr(u("a,b,c"), u(","), u(";"), start), u("a;b;c"));
    EXPECT_EQ(start, 0);

    start = 2;  // empty find: unchanged, start untouched
    EXPECT_EQ(ReplaceStr(u("abc"), QString(), u("x"), start), u("abc"));
    EXPECT_EQ(start, 2);
    // A null source returns as early as an empty find does, so the start keeps its value here too.
    start = 2;
    EXPECT_EQ(ReplaceStr(QString(), u("a"), u("x"), start), QString());
    EXPECT_EQ(start, 2);

    // Unlike the two early returns above, a search that finds nothing still sets the start to 0.
    start = 10;  // past the end: nothing found
    EXPECT_EQ(ReplaceStr(u("abc"), u("a"), u("x"), start), u("abc"));
    EXPECT_EQ(start, 0);

    // Without a start argument the whole text is searched, and an empty replacement deletes both
    // matches.
    EXPECT_EQ(ReplaceStr(u("图书馆图书"), u("图书"), QString()), u("馆"));
    EXPECT_EQ(ReplaceStr(u("Aa"), u("a"), u("b")), u("Ab"));  // case-sensitive
}

TEST(PopToken, TakesTheTokenBeforeTheDelimiter)
{
    // The first delimiter is removed along with the token. A source without the delimiter is taken
    // whole and left empty, while an empty delimiter takes nothing and leaves the source as it
    // was.
    struct Row {
        const char *source;
        const char *delim;
        const char *token;
        const char *rest;
    } rows[] = {
        {"a,b", ",", "a", "b"},
        {"a", ",", "a", ""},
        {"", ",", "", ""},
        {"a,b", "", "", "a,b"},
        {",b", ",", "", "b"},
        {"中文||英文||x", "||", "中文", "英文||x"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.source);
        QString source = u(r.source);
        EXPECT_EQ(PopToken(source, u(r.delim)), u(r.token));
        EXPECT_EQ(source, u(r.rest));
    }
}

TEST(PopBetween, TakesTheTextBetweenTheMarkers)
{
    // Whatever stands before the opening marker is dropped with it, as the x in "x$abc;rest" is.
    // The closing marker counts only after the opening one, so ";1.;2." gives "1" and leaves
    // ";2.". If either marker is missing, the result is empty and the source is emptied as well.
    struct Row {
        const char *source;
        const char *from;
        const char *to;
        const char *result;
        const char *rest;
    } rows[] = {
        {"x$abc;rest", "$", ";", "abc", "rest"},
        {"$a;$b;", "$", ";", "a", "$b;"},
        {";1.;2.", ";", ".", "1", ";2."},
        {"no marker", "$", ";", "", ""},
        {"$no end", "$", ";", "", ""},
        {"$;", "$", ";", "", ""},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.source);
        QString source = u(r.source);
        EXPECT_EQ(PopBetween(source, u(r.from), u(r.to)), u(r.result));
        EXPECT_EQ(source, u(r.rest));
    }
}

TEST(FormatDateStr, NormalisesDateTexts)
{
    // Two-digit years split at 50: 50 is 2050 and 51 is 1951. Years after 民国 add 1911, so 97 is
    // 2008, and their month and day are not read. Missing parts become 01 and a time of day
    // becomes 00:00. Text without digits gives an empty result, but digits that form no date come
    // back unchanged.
    struct Row {
        const char *in;
        const char *format;
        const char *out;
    } rows[] = {
        {"1998/12/31 10:20", "yyyy-mm-dd", "1998-12-31"},
        {"2008.5.3", "yyyy-mm-dd", "2008-05-03"},
        {"08", "yyyy-mm-dd", "2008-01-01"},
        {"51", "yyyy-mm-dd", "1951-01-01"},
        {"50", "yyyy-mm-dd", "2050-01-01"},
        {"民国97年5月3日", "yyyy-mm-dd", "2008-01-01"},
        {"民國97年", "yyyy-mm-dd", "2008-01-01"},
        {"1998/12/31", "yyyy", "1998"},
        {"2013", "yyyy-mm-dd", "2013-01-01"},
        {"2013-7", "yyyy-mm-dd", "2013-07-01"},
        {"日期:2013-02-28", "yyyy-mm-dd", "2013-02-28"},
        {"2013-02-28", "yyyymmdd", "20130228"},
        {"2013-02-28", "yyyy-mm", "2013-02"},
        {"2013-02-28 12:00:00", "yyyy-mm-dd hh:mm", "2013-02-28 00:00"},
        {"no digits", "yyyy-mm-dd", ""},
        {"", "yyyy-mm-dd", ""},
        {"2013-02-30", "yyyy-mm-dd", "2013-02-30"},  // no such day: the input comes back
        {"2013-13-01", "yyyy-mm-dd", "2013-13-01"},
        {"12345", "yyyy-mm-dd", "12345"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.in);
        EXPECT_EQ(FormatDateStr(u(r.in), u(r.format)), u(r.out));
    }
}

TEST(FormatDateStr, AcceptsDateValues)
{
    EXPECT_EQ(FormatDateStr(QDate(2013, 3, 2), u("yyyy-mm-dd")), u("2013-03-02"));
    // One minute before midnight must still give the same day, with no rounding up.
    EXPECT_EQ(FormatDateStr(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 1)), u("yyyy-mm-dd")), u("1999-12-31"));
    EXPECT_EQ(FormatDateStr(QDate(2013, 3, 2), u("yyyy")), u("2013"));
    EXPECT_EQ(FormatDateStr(QVariant(), u("yyyy-mm-dd")), QString());
}

// The scans read and write their dates through these two; they must answer as Qt's own format does.
TEST(DayText, ReadsAndWritesAsQtsFormatDoes)
{
    // Qt's format wants MM for the month; the lower-case mm that FormatDateStr takes would mean
    // minutes here.
    const QString format = u("yyyy-MM-dd");
    const auto two = [](int n) { return QString::number(n).rightJustified(2, u'0'); };
    // every month and day number around the valid ones, in ordinary, leap and edge years
    for (int y : {1, 99, 1900, 2000, 2024, 2026, 9999}) {
        for (int m = 0; m <= 13; ++m) {
            for (int d = 0; d <= 32; ++d) {
                const QString text = QString::number(y).rightJustified(4, u'0') + u'-' + two(m) + u'-' + two(d);
                SCOPED_TRACE(text.toStdString());
                const QDate read = DayOfText(text);
                // Also covers texts that name no day, such as month 13, where both sides must give
                // an invalid date. ASSERT stops at the first mismatch among 7*14*33 = 3234 texts.
                ASSERT_EQ(read, QDate::fromString(text, format));
                if (read.isValid())
                    ASSERT_EQ(DayText(read), text);
            }
        }
    }
    // Near misses in length, separators, blanks and digit width. The expected value is whatever Qt
    // reads, so no verdict is written down here.
    for (const char *text : {"", "2026-1-05", "2026-01-5", "2026/01/05", "2026-01-05 ", " 2026-01-05",
                             "2026-01-0x", "0000-01-01", "20260105", "2026-01-051", "２０２６-01-05", "-001-01-01"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(DayOfText(u(text)), QDate::fromString(u(text), format));
    }
    EXPECT_FALSE(DayOfText(u("2026-02-29")).isValid());
    EXPECT_EQ(DayOfText(u("2024-02-29")), QDate(2024, 2, 29));
    // The null date and years outside 1 to 9999 must also come out as Qt writes them.
    for (const QDate &day : {QDate(), QDate(-44, 3, 15), QDate(10000, 1, 1), QDate(1, 1, 1), QDate(2026, 12, 15)}) {
        SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(DayText(day), day.toString(format));
    }
}
