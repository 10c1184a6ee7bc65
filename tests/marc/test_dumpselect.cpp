/*
 * Tests both ends of reading display columns as hex dumps. RewriteMarcDumpSelect wraps such
 * columns of a select list in dump(…,16), and ParseHexList and RebuildDumpedText turn the dumped
 * bytes back into text. The functions work on strings alone, so no database is needed.
 */
#include "runtime/marc/dumpselect.h"
#include "runtime/marc/searchterm.h"

#include <gtest/gtest.h>

using namespace basLibCommon;

struct RewriteCase {
    const char *name;
    const char *in;
    const char *out;
};

TEST(MarcDumpSelect, RewriteWrapsOnlyDisplayColumnsAndKeepsTheStatementAsWritten)
{
    // An item is wrapped whole, so commas inside its brackets do not split it. Text outside the
    // wrapped items must come back unchanged, down to double blanks, and statements without a
    // select list or a FROM are returned as they are.
    const RewriteCase cases[] = {
        {"desk example", "SELECT  a.CALL_NO,b.M_TITLE FROM INDI_ACCT a,MARC b WHERE a.x='select, from'",
         "SELECT  a.CALL_NO,dump(b.M_TITLE,16) FROM INDI_ACCT a,MARC b WHERE a.x='select, from'"},
        {"lower case, literal item untouched", "select 'm_title' t, m_author from marc where m_title like 'a%'",
         "select 'm_title' t, dump(m_author,16) from marc where m_title like 'a%'"},
        {"hint and distinct stay in front",
         "SELECT /*+ INDEX(marc) */ DISTINCT m_title, marc_rec_no FROM marc",
         "SELECT /*+ INDEX(marc) */ DISTINCT dump(m_title,16), marc_rec_no FROM marc"},
        {"function with commas kept whole", "select substr(m_title,1,10), x from marc",
         "select dump(substr(m_title,1,10),16), x from marc"},
        {"chinese names, quoted or not", "select \"题名\", 出版社, 读者 from v_log",
         "select dump(\"题名\",16), dump(出版社,16), 读者 from v_log"},
        {"names that only contain a column name", "select m_title_code, xm_isbn, \"m_isbn x\" from t",
         "select m_title_code, xm_isbn, \"m_isbn x\" from t"},
        {"FROM inside a sub-select of the list", "select (select max(m_isbn) from marc), b from t",
         "select dump((select max(m_isbn) from marc),16), b from t"},
        {"no select list", "update marc set m_title = 'x'", "update marc set m_title = 'x'"},
        {"no from", "select m_title", "select m_title"},
        {"keyword inside a name", "select fromage, m_see from t", "select fromage, dump(m_see,16) from t"},
    };
    for (const RewriteCase &c : cases)
        EXPECT_EQ(RewriteMarcDumpSelect(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.name;
}

TEST(MarcDumpSelect, DumpTextsRebuildFromTheirUtf16Bytes)
{
    // Two bytes make one UTF-16 unit, high byte first: 4e,2d is U+4E2D, and d8,3d,de,0 is a
    // surrogate pair for U+1F600. A single byte 41 counts as the high half and gives U+4100.
    const std::pair<const char *, QString> cases[] = {
        {"Typ=1 Len=6: 0,41,0,42,0,43", QStringLiteral("ABC")},
        {"Typ=1 Len=4: 4e,2d,65,87", QStringLiteral("中文")},
        {"Typ=1 Len=4: d8,3d,de,0", QString::fromUtf8("\xF0\x9F\x98\x80")},
        {"Typ=1 Len=2:  0 , 41 ", QStringLiteral("A")},
        {"Typ=1 Len=1: 41", QString(QChar(0x4100))},
        {"NULL", QString()},
        {"", QString()},
    };
    for (const auto &[dump, text] : cases)
        EXPECT_EQ(basBMFunc::ParseHexList(QString::fromUtf8(dump)), text) << dump;

    EXPECT_EQ(RebuildDumpedText(QStringLiteral("Typ=1 Len=2: 0,5a")), QStringLiteral("Z"));
    EXPECT_EQ(RebuildDumpedText(QStringLiteral("NULL")), QString());
    // Text without the exact "Typ=" start is passed through, so undumped values survive; the
    // lower-case "typ=" below shows that case matters.
    EXPECT_EQ(RebuildDumpedText(QStringLiteral("plain title")), QStringLiteral("plain title"));
    EXPECT_EQ(RebuildDumpedText(QStringLiteral("typ=1 lowercase")), QStringLiteral("typ=1 lowercase"));
}
