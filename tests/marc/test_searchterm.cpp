/*
 * Pins down how search terms are cut, converted, stripped of stopwords and turned into literals,
 * by comparing each result with an exact expected value. The cutting and ISBN tests run tables of
 * input and output, and a failing row is reported by its name or input. The other tests steer the
 * code through global variables, which they set first and put back to empty, zero or false at the
 * end. Those globals are shared, so one left set could change the results of tests that run later.
 */
#include "runtime/basLibCommon.h"
#include "runtime/marc/marcidxpara.h"
#include "runtime/marc/searchterm.h"

#include <gtest/gtest.h>

using namespace basBMFunc;

// The result is a count of UTF-16 units, where a CJK character costs two bytes and an ASCII one
// costs one. At limit 59, 29 characters use 58 bytes and the thirtieth would need 60, so 29 stay.
// When the whole term stays below the limit, the result is its length plus one, so it can point
// past the end.
TEST(MarcSearchTerm, CutTermByBytesKeepsWholeCharactersWithoutTrailingBlanks)
{
    const QString cjk30 = QString(30, QChar(0x4E2D));
    const struct {
        const char *name;
        QString term;
        int limit;
        int keep;
    } cases[] = {
        {"30 CJK at 60", cjk30, 60, 30},
        {"30 CJK at 59", cjk30, 59, 29},
        {"30 CJK at 61", cjk30, 61, 31},
        {"10 ASCII at 60", QStringLiteral("abcdefghij"), 60, 11},
        {"limit met on a blank", QStringLiteral("abc defgh"), 4, 3},
        {"limit passed after blanks", QStringLiteral("ab  ") + QChar(0x4E2D), 5, 2},
        {"CJK would split", QStringLiteral("ab") + QChar(0x4E2D), 3, 2},
        {"empty term", QString(), 60, 1},
        // a surrogate pair counts a byte a half and stays whole
        {"pair across the limit", QString(59, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x98\x80"), 60, 59},
        {"pair up to the limit", QStringLiteral("a") + QString::fromUtf8("\xF0\xA0\x80\x80") + QStringLiteral("bc"), 3, 3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CutTermByBytes(c.term, c.limit), c.keep) << c.name;
    EXPECT_EQ(GetIdxTermMaxBytes(), 60);
}

// The three-digit prefix and the last digit go, and the nine digits left get a new check character
// with weights 10 down to 2. For 711121382 the sum is 151, 151 mod 11 is 8, and 11 - 8 gives 3. A
// value of 10 is written X, and 11 is written 0.
TEST(MarcSearchTerm, ConvertIsbnWritesIsbn10AndIssnForms)
{
    const std::pair<const char *, const char *> cases[] = {
        {"9787111213826", "7-1112-1382-3"},   // core begins with 7: blocks 1, 4, 4
        {"9780306406157", "0-30-640615-2"},   // 0: publisher block of 2
        {"9780804429573", "0-80-442957-X"},   // check value 10
        {"9780000000001", "0-00-000000-0"},   // check value 11
        {"9791234567896", "1-234-56789-X"},   // 979 is converted the same way
        {"9788012345678", "8-01234-567-6"},   // 8: block of 5
        {"9789571234567", "9-571234-56-7"},   // 9: block of 6
        {"97871112138X6", "7-1112-138X-"},    // a letter in the core: no check character
        {"9771234567003", "1234-567"},        // ISSN in EAN form
        {"7111213823", "7111213823"},         // ISBN-10 unchanged
        {"1234567890123", "1234567890123"},   // 13 characters without a known prefix
        {"978711121382", "978711121382"},     // 12 characters
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(ConvertISBN(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

// The check digit is left off because the two forms compute it differently, 3 against 6 for the
// same book. The result therefore matches only as a prefix. Hyphens stay where the input has them,
// and input that is too short gives an empty string.
TEST(MarcSearchTerm, FormatIsbn13GivesTheOtherFormsPrefix)
{
    const std::pair<const char *, const char *> cases[] = {
        {"7-111-21382-3", "978-7-111-21382-"}, {"978-7-111-21382-6", "7-111-21382-"},
        {"7-111", ""},                         {"7111213823", "978711121382"},
        {"9787111213826", "711121382"},        {"9771234567003", "1234567"},
        {"12345", ""},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(FormatISBN13(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

TEST(MarcSearchTerm, RemoveStopwordsDropsCharactersWordsAndPhrasesInThatOrder)
{
    gstrStopword[0] = QStringLiteral("THE,A,OF");
    gstrStopword[1] = QStringLiteral("的,之, 与 ");
    gstrStopword[2] = QStringLiteral("《》");
    gstrStopword[3] = QStringLiteral("“”");
    // The marks must go before the words: with its bracket still attached, "《The" would not equal
    // the stopword THE. Words are compared whole and without regard to case, then joined by single
    // blanks. The blanks around 与 in the list do not count.
    EXPECT_EQ(RemoveStopwords(QStringLiteral("  《The History》 of  “中国的历史之与” a Book ")),
              QStringLiteral("History 中国历史 Book"));
    // the phrases go after the words are joined, and the result is not trimmed again
    EXPECT_EQ(RemoveStopwords(QStringLiteral("历史 的")), QStringLiteral("历史 "));
    EXPECT_EQ(RemoveStopwords(QStringLiteral("ofa theory")), QStringLiteral("ofa theory"));
    EXPECT_EQ(RemoveStopwords(QStringLiteral("   ")), QString());
    for (QString &list : gstrStopword)
        list.clear();
}

// The last member of an entry is what decides, 1 for "01" and 0 for "02". Groups "03" and "04"
// carry a 1 too, so their place alone makes them false.
TEST(MarcSearchTerm, StopwordGroupLooksAtLoadedCnmarcGroupsOnly)
{
    gudtIdxGroup[0] = {{QStringLiteral("01"), QStringLiteral("200a"), QStringLiteral("题名"), 1},
                       {QStringLiteral("02"), QStringLiteral("701a"), QStringLiteral("责任者"), 0},
                       {QStringLiteral("03"), QStringLiteral("606a"), QStringLiteral("主题词"), 1}};
    gudtIdxGroup[1] = {{QStringLiteral("04"), QStringLiteral("245a"), QStringLiteral("题名"), 1}};
    gintIdxGroupMax = 2;
    EXPECT_TRUE(IsStopwordGroup(QStringLiteral("01")));
    EXPECT_FALSE(IsStopwordGroup(QStringLiteral("02")));
    EXPECT_FALSE(IsStopwordGroup(QStringLiteral("03"))) << "beyond the loaded positions";
    EXPECT_FALSE(IsStopwordGroup(QStringLiteral("04"))) << "a USMARC group";
    gudtIdxGroup[0].clear();
    gudtIdxGroup[1].clear();
    gintIdxGroupMax = 0;
}

TEST(MarcSearchTerm, LiteralsAndEncodings)
{
    EXPECT_EQ(ToHexEscapes(QStringLiteral("A中")), QStringLiteral("\\0041\\4E2D"));
    // a whole pair as its two units; a half alone, which the server refuses, as "?"
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    EXPECT_EQ(ToHexEscapes(smile), QStringLiteral("\\D83D\\DE00"));
    EXPECT_EQ(ToHexEscapes(smile.left(1) + u'A' + smile.right(1)), QStringLiteral("\\003F\\0041\\003F"));
    basLibCommon::gblnMarc03Short = false;
    EXPECT_EQ(ToUnistrLiteral(QStringLiteral("it's")), QStringLiteral("'it''s'"));
    EXPECT_EQ(ToUnistrLiteral(QString()), QStringLiteral("NULL"));
    EXPECT_EQ(ReplaceSpecialChars(QStringLiteral("a-b")), QStringLiteral("a-b"));
    // With the flag set, every character is written as a hex escape inside unistr(), ASCII
    // included. Without it the text is quoted as it stands, with quotes doubled.
    basLibCommon::gblnMarc03Short = true;
    EXPECT_EQ(ToUnistrLiteral(QStringLiteral("A中")), QStringLiteral("unistr('\\0041\\4E2D')"));
    EXPECT_EQ(ReplaceSpecialChars(QStringLiteral("a-b")), QStringLiteral("a-b"));
    EXPECT_FALSE(gblnSpecialReplaced);
    basLibCommon::gblnMarc03Short = false;
    EXPECT_EQ(PercentEncodeWide(QStringLiteral("A中")), QStringLiteral("%41%E4%B8%AD"));
    EXPECT_EQ(PercentEncodeWide(QString()), QString());
}
