// The quick search and the MARC-number dialog's statements: the texts, and what they find in the
// demo library.
#include "iteminfofixture.h"

#include "iteminfo/quicksearch.h"

using namespace iteminfo;
using testsupport::ItemInfoTest;

using SearchTerms = ItemInfoTest;

// Each case gives PrepareSearchTerm a group code and a text as typed. The code decides the
// treatment: "A" and "of" go in group 01, while group 02 keeps "THE" and "OF". A blank between two
// Chinese characters disappears in group 02, but a double blank between Latin words shrinks to
// one.
TEST_F(SearchTerms, TermsArePreparedAsTheIndexKeepsThem)
{
    // These fill the 60-byte limit exactly, so one more 中 is cut off. With "A" in front, 1 + 29 ×
    // 2 = 59 bytes fit and the thirtieth character would end at byte 61, hence left(29) in the
    // expected text.
    const QString han30 = QString(30, QChar(0x4E2D));  // 60 GBK bytes
    // Two QChars make up this one character. After 59 letters it has to go as a whole: half a
    // surrogate pair left behind would fail the comparison.
    const QString smile = QString::fromUcs4(U"\U0001F600");
    const struct {
        const char *code;
        QString text, expected;
    } cases[] = {
        {"01", QStringLiteral("  A History of Library Science "), QStringLiteral("HISTORY LIBRARY SCIENCE")},
        {"02", QStringLiteral("The  Art of War"), QStringLiteral("THE ART OF WAR")},  // group 02 keeps its stop words
        {"02", QStringLiteral(" 胡 明 "), QStringLiteral("胡明")},
        {"91", QStringLiteral(" r2/ 1 "), QStringLiteral("R2/ 1")},  // codes 9x keep inner blanks
        {"02", han30 + QStringLiteral("中"), han30},
        {"02", QStringLiteral("A") + han30, QStringLiteral("A") + han30.left(29)},
        {"02", QString(59, u'X') + smile, QString(59, u'X')},
        {"02", QStringLiteral("O'BRIEN_%"), QStringLiteral("O'BRIEN_%")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PrepareSearchTerm(QLatin1String(c.code), c.text), c.expected) << qPrintable(c.text);
}

TEST_F(SearchTerms, QuickStatementsAreWrittenExactlyAndFindTheirRecords)
{
    EXPECT_EQ(QuickSearchSql(QStringLiteral("91"), QStringLiteral("R2/")),
              QStringLiteral("SELECT distinct marc_rec_no FROM call_no_lst WHERE call_no LIKE 'R2/%'"));
    // The quote is doubled, so it stays inside the SQL literal instead of ending it.
    EXPECT_EQ(QuickSearchSql(QStringLiteral("92"), QStringLiteral("O'B")),
              QStringLiteral("SELECT distinct marc_rec_no FROM indi_acct WHERE prop_no LIKE 'O''B%'"));
    // Group codes without a table of their own go to marc_idx and need the group condition too.
    // The two blanks after AND belong to the exact text.
    EXPECT_EQ(QuickSearchSql(QStringLiteral("01"), QStringLiteral("海洋")),
              QStringLiteral("SELECT distinct marc_rec_no FROM marc_idx WHERE marc_idx_grp = '01' AND  marc_idx_cont LIKE '海洋%'"));
    // The second pattern puts 978- in front and leaves out the last character, because the check
    // digit of the 13-digit form is computed differently and cannot be taken over from the X.
    EXPECT_EQ(QuickSearchSql(QStringLiteral("05"), QStringLiteral("7-80088-123-X")),
              QStringLiteral("SELECT distinct marc_rec_no FROM marc_idx WHERE marc_idx_grp = '05' AND  ( marc_idx_cont LIKE "
                             "'7-80088-123-X%' OR marc_idx_cont LIKE '978-7-80088-123-%')"));
    // Five digits are no complete standard number, so there is no second form and a single LIKE
    // remains.
    EXPECT_EQ(QuickSearchSql(QStringLiteral("05"), QStringLiteral("12345")),
              QStringLiteral("SELECT distinct marc_rec_no FROM marc_idx WHERE marc_idx_grp = '05' AND  marc_idx_cont LIKE '12345%'"));

    EXPECT_EQ(records(QuickSearchSql(QStringLiteral("91"), QStringLiteral("R2/"))),
              records(QStringLiteral("select marc_rec_no from call_no_lst where call_no like 'R2/%'")));
    // The comparison above would also hold for two empty sets; this lower bound rules that out.
    EXPECT_GE(records(QuickSearchSql(QStringLiteral("91"), QStringLiteral("R2/"))).size(), 4);
    // Each written form of a standard number finds the record indexed under the other one.
    EXPECT_EQ(records(QuickSearchSql(QStringLiteral("05"), QStringLiteral("7-80088-123-X"))),
              QSet<QString>{QStringLiteral("0000000001")});
    EXPECT_EQ(records(QuickSearchSql(QStringLiteral("05"), QStringLiteral("9787301123459"))),
              QSet<QString>{QStringLiteral("0000000002")});
    // The number is read from the demo library rather than written here, so the next check follows
    // the data.
    const QString isbn13 = scalar("select marc_idx_cont from marc_idx where marc_rec_no = '0000000003' and marc_idx_grp = '05' "
                                  "and marc_idx_cont like '978%'");
    // mid(3, 9) skips 978 and takes the nine digits after it. The final 0 is fixed, not computed,
    // so the match is expected to rest on those nine digits and not on the check digit.
    EXPECT_EQ(records(QuickSearchSql(QStringLiteral("05"), isbn13.mid(3, 9) + u'0')),
              QSet<QString>{QStringLiteral("0000000003")});
}

TEST_F(SearchTerms, DialogStatementsJoinTheirCriteria)
{
    const QString front = QStringLiteral("前方匹配");
    (void)front;
    // One filled-in dialog. A row holds the group code, the way of matching and the value; as the
    // cases show, 0 gives 'x%', 1 gives '%x%' and 2 gives an equals sign.
    struct Case {
        QVector<SeekCriterion> rows;
        QString sql;
        QString check;  // the same records, found another way
    };
    // Aliases of marc_idx carry the row's position, so rows 0 and 3 become idx0 and idx3 when the
    // rows between them are empty, while codes 91 and 93 give idx91 and idx93. The tables are tied
    // together by marc_rec_no. For code 05 the second written form is added for matching from the
    // front, not for an exact match.
    const Case cases[] = {
        {{{QStringLiteral("91"), 0, QStringLiteral("r2/")}},
         QStringLiteral(" SELECT DISTINCT idx91.marc_rec_no FROM call_no_lst idx91 WHERE  idx91.call_no Like 'R2/%' "),
         QStringLiteral("select marc_rec_no from call_no_lst where call_no like 'R2/%'")},
        {{{QStringLiteral("91"), 0, QStringLiteral("U4/")}, {}, {QStringLiteral("93"), 2, QStringLiteral("10000001")}},
         QStringLiteral(" SELECT DISTINCT idx91.marc_rec_no FROM call_no_lst idx91, indi_acct idx93 WHERE  idx91.call_no Like "
                        "'U4/%' And idx93.bar_code = '10000001' AND  idx93.marc_rec_no = idx91.marc_rec_no "),
         QStringLiteral("select '0000000001'")},
        {{{QStringLiteral("01"), 1, QStringLiteral("简史")},
          {},
          {QStringLiteral("02"), 0, QString()},
          {QStringLiteral("02"), 2, QStringLiteral("胡明")},
          {QStringLiteral("91"), 0, QStringLiteral("U")}},
         QStringLiteral(" SELECT DISTINCT idx3.marc_rec_no FROM  marc_idx idx0, marc_idx idx3, call_no_lst idx91 WHERE "
                        "(idx0.marc_idx_grp = '01' AND  idx0.marc_idx_cont Like '%简史%') AND (idx3.marc_idx_grp = '02' AND  "
                        "idx3.marc_idx_cont = '胡明') AND  idx91.call_no Like 'U%' And  idx91.marc_rec_no = idx3.marc_rec_no AND "
                        "idx0.marc_rec_no = idx3.marc_rec_no "),
         QStringLiteral("select distinct t.marc_rec_no from marc_idx t join marc_idx a on a.marc_rec_no = t.marc_rec_no "
                        "join call_no_lst c on c.marc_rec_no = t.marc_rec_no where t.marc_idx_grp = '01' and t.marc_idx_cont "
                        "like '%简史%' and a.marc_idx_grp = '02' and a.marc_idx_cont = '胡明' and c.call_no like 'U%'")},
        {{{QStringLiteral("05"), 0, QStringLiteral("7-80088-123-x")}},
         QStringLiteral(" SELECT DISTINCT idx0.marc_rec_no FROM  marc_idx idx0 WHERE (idx0.marc_idx_grp = '05' AND  "
                        "(idx0.marc_idx_cont Like '7-80088-123-X%' OR idx0.marc_idx_cont Like '978-7-80088-123-%')) "),
         QStringLiteral("select '0000000001'")},
        {{{QStringLiteral("05"), 2, QStringLiteral("978-7-80088-123-4")}},
         QStringLiteral(" SELECT DISTINCT idx0.marc_rec_no FROM  marc_idx idx0 WHERE (idx0.marc_idx_grp = '05' AND  "
                        "idx0.marc_idx_cont = '978-7-80088-123-4') "),
         QStringLiteral("select '0000000001'")},
    };
    for (const Case &c : cases) {
        const QString sql = MarcNoSeekSql(c.rows);
        EXPECT_EQ(sql, c.sql);
        const QSet<QString> found = records(sql);
        // Without this, a statement that finds nothing would pass whenever its check query finds
        // nothing either.
        EXPECT_FALSE(found.isEmpty()) << qPrintable(sql);
        EXPECT_EQ(found, records(c.check)) << qPrintable(sql);
    }
    // Rows without a kind or whose value empties take no part.
    EXPECT_EQ(MarcNoSeekSql({{QString(), 0, QStringLiteral("X")}, {QStringLiteral("01"), 0, QStringLiteral(" the ")}}),
              QString());
}

// Traced for 150: it lies within 100 to 199, so it becomes A150Z; four characters from position 2
// leave 150Z; dropping the last gives 150. Another order of the steps would give other results.
TEST_F(SearchTerms, BarcodeRulesRunInTheirOrder)
{
    using namespace basLTMore;
    glngBarUse = 1;
    gcurBarMin = 100;
    gcurBarMax = 199;
    gstrBarPrefix = QStringLiteral("A");
    gstrBarSuffix = QStringLiteral("Z");
    gintBarZjhu = 1;
    // Positions count from 1, so 2 skips the prefix just added. A code of one character, such as
    // X, is therefore cut to nothing.
    gintBarZjhuFrom = 2;
    gintBarZjhuLen = 4;
    const struct {
        int bookBar;
        QString code, expected;
    } cases[] = {
        {0, QStringLiteral("150"), QStringLiteral("150Z")},          // range, then the cut from position 2
        {1, QStringLiteral("150"), QStringLiteral("150")},           // ... then the check character dropped
        {1, QStringLiteral("X99999"), QStringLiteral("999")},        // out of range: only the cut and the drop
        {0, QString(30, u'9'), QString(4, u'9')},                    // a 30-digit code compares without overflow
        {1, QString(), QString()},                                   // an empty code stays empty
        {1, QStringLiteral("X"), QString()},
    };
    for (const auto &c : cases) {
        // ApplyBarcodeRules reads this global, so it is set before each call; 1 drops the last
        // character, 0 keeps it.
        basZE1Main::gintBookBar = c.bookBar;
        EXPECT_EQ(ApplyBarcodeRules(c.code), c.expected) << qPrintable(c.code) << " " << c.bookBar;
    }
    // The rules are globals that outlive the test, so they are switched off again for the tests
    // that run after it in the same process.
    glngBarUse = 0;
    gintBarZjhu = 0;
    gstrBarPrefix.clear();
    gstrBarSuffix.clear();
}
