/*
 * Signs a lend time and a copy number with LendSignature, then has VerifyLendSignature check
 * stored signatures against them. The result is 0 for a match and -1 for a mismatch, but 1 for a
 * mismatch under the library name of the last test. That name is read from a global parameter
 * table, so the tests of the check swap the table for their duration.
 */
#include "circ/signature.h"
#include "runtime/basLibCommon.h"
#include "cachetables.h"

#include <QDateTime>
#include <QRegularExpression>
#include <gtest/gtest.h>

using basLTMore::LendSignature;
using basLTMore::VerifyLendSignature;

namespace {
// The library's name as system parameter 1, for the time of one test.
class LibraryName
{
public:
    // The old table is saved before the body replaces it, and the destructor puts it back even
    // when a test returns early. Meanwhile parameter 1 is the only one present.
    explicit LibraryName(const QString &name) : m_saved(basLibCommon::gvarSysPara)
    {
        basLibCommon::gvarSysPara = testsupport::table({"sys_para_code", "sys_para_value"}, {{"1", name}});
    }
    ~LibraryName() { basLibCommon::gvarSysPara = m_saved; }

private:
    QueryResult m_saved;
};
}

TEST(LoanSignature, twentyUpperCaseHexDigitsFixedByTimeAndCopy)
{
    const QString sig = LendSignature("2024-05-0310:20:30", "A0001234");
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{20}$").match(sig).hasMatch()) << qPrintable(sig);
    EXPECT_EQ(LendSignature("2024-05-0310:20:30", "A0001234"), sig);
    EXPECT_NE(LendSignature("2024-05-0310:20:31", "A0001234"), sig) << "one second later";
    EXPECT_NE(LendSignature("2024-05-0310:20:30", "A0001235"), sig) << "another copy";
    // GBK bytes of the text count, so a Chinese prop_no signs too
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{20}$").match(LendSignature("2024-05-0310:20:30", "中文01")).hasMatch());
}

// The first three cases spell the same second differently and must all match, so the check has to
// bring the date to the form without a blank before signing. The comparison is case-sensitive: the
// lower-case copy fails.
TEST(LoanSignature, checkFormatsTheStoredDateAndComparesExactly)
{
    LibraryName name("澄枢示范图书馆");
    const QString sig = LendSignature("2024-05-0310:20:30", "P1");
    struct Case {
        const char *name;
        QVariant lendDate;
        QString stored;
        int result;
    } cases[] = {
        {"date text as the writer passed it", QString("2024-05-0310:20:30"), sig, 0},
        {"date text with a blank", QString("2024-05-03 10:20:30"), sig, 0},
        {"date-time value", QDateTime(QDate(2024, 5, 3), QTime(10, 20, 30)), sig, 0},
        {"lower-case copy", QString("2024-05-0310:20:30"), sig.toLower(), -1},
        {"another second", QString("2024-05-03 10:20:31"), sig, -1},
        {"empty signature", QString("2024-05-0310:20:30"), QString(), -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VerifyLendSignature("P1", c.lendDate, c.stored), c.result) << c.name;
    EXPECT_EQ(VerifyLendSignature("P2", QString("2024-05-0310:20:30"), sig), -1) << "another copy";
    // a text that is no real date signs as it stands
    for (const char *text : {"2024-02-3010:20:30", "2024-05-0324:00:00", "2024-05-03 10:20"})
        EXPECT_EQ(VerifyLendSignature("P1", QString(text), LendSignature(text, "P1")), 0) << text;
}

TEST(LoanSignature, siteWhoseNameHoldsTheUniversityPassesEveryCheck)
{
    LibraryName name("枫城大学图书馆");
    const QString sig = LendSignature("2024-05-0310:20:30", "P1");
    EXPECT_EQ(VerifyLendSignature("P1", QString("2024-05-0310:20:30"), sig), 0);
    // A wrong or empty signature gives 1 here, where the test above expects -1 for an empty one; a
    // true match still gives 0.
    EXPECT_EQ(VerifyLendSignature("P1", QString("2024-05-0310:20:30"), "0000"), 1);
    EXPECT_EQ(VerifyLendSignature("P1", QString("2024-05-0310:20:30"), QString()), 1);
}
