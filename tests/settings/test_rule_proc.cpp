// LT_circ_rule, called the way the rule editor calls it: a new number inserts, a known one replaces.
#include "dbfixture.h"

#include "runtime/basLibCommon.h"

using namespace basLibCommon;

namespace {
// Each test sends one procedure call through call() and reads the stored row back through rule()
// as a single joined string.
class RuleProc : public testsupport::DbTest
{
protected:
    // The arguments are pasted in as SQL text, so callers must quote strings themselves. The error
    // text is copied at once because gudtDbError is shared and a later database call may overwrite
    // it.
    int call(const QString &args)
    {
        const int rc = LIB_DB_CallProc(QStringLiteral("LT_circ_rule ") + args);
        lastError = gudtDbError.ErrDesc;
        return rc;
    }
    QString rule(const QString &no)
    {
        // concat_ws skips nulls, so the nullable notice numbers become '-'; otherwise every later
        // position would shift and the tests that index the split row would read other columns.
        return scalar(QStringLiteral(
                          "select concat_ws('|', rule_name, time_unit, norm_term, limt_lend_qty, max_lend_qty, perg_ysno, "
                          "renew_ysno, max_renew_times, fst_fine_price, other_fine_price, tech_fee, serv_fee, "
                          "coalesce(fst_notice_no, '-'), coalesce(preg_notice_no, '-'), keep_book_qty, renew_calc_flag, "
                          "rule_flag, reg_day, upt_day, resp_wkr, rele_keep_days, rele_flag) from circ_rule where rule_no = '%1'")
                          .arg(no));
    }
    QString lastError;
};

// 34 arguments: rule_no, name, unit, three numbers, two flags, 18 numbers, four notice numbers, a
// number, two flags, the worker.
QString args(const QString &no, const QString &name, const QString &notices, const QString &worker)
{
    // The notices string fills four arguments at once, which is why it arrives with its own
    // commas. The four-value arg() substitutes in one pass, so a percent sign inside a name is not
    // taken for a placeholder.
    return QStringLiteral("%1,%2,'H',4.6,2,3,'1','0',1,2,3,4,5,6,7,8,9,10,11,12,13,14,0.5,12,3.456,4,%3,2,'1','0',%4")
        .arg(no, name, notices, worker);
}
}

TEST_F(RuleProc, InsertsANewRuleWithTheServersDayAndTheTableDefaults)
{
    setServerNow(QStringLiteral("2026-11-05 09:00:00"));
    const QString newRule = args("'0000000123'", "'夜间借阅'", "'01','02','03','2'", "'0001'");
    // the caller's transaction decides: nothing is committed inside
    ASSERT_EQ(DbBeginTrans(), 0);
    ASSERT_EQ(call(newRule), 0) << qPrintable(lastError);
    ASSERT_EQ(DbRollback(), 0);
    // A count of 0 after the rollback shows that the procedure did not commit on its own.
    EXPECT_EQ(scalar("select count(*) from circ_rule where rule_no = '0000000123'"), "0");

    // The same insert is repeated because the first was rolled back. Here 4.6 is stored as 5 and
    // 3.456 as 3.46; the closing 0|0 are rele_keep_days and rele_flag, which no argument carries.
    ASSERT_EQ(call(newRule), 0) << qPrintable(lastError);
    // numbers rounded into the integer columns, amounts to the fen
    EXPECT_EQ(rule("0000000123"), QStringLiteral("夜间借阅|H|5|2|3|1|0|1|0.50|12.00|3.46|4.00|01|2|2|1|0|"
                                                 "2026-11-05|2026-11-05|0001|0|0"));
}

TEST_F(RuleProc, ReplacesAKnownRuleAndKeepsItsCreationDayAndFetchTerms)
{
    // Read before the call, since the replacement must leave these three columns as they were.
    const QString before = scalar("select concat_ws('|', reg_day, rele_keep_days, rele_flag) from circ_rule "
                                  "where rule_no = '0000000001'");
    setServerNow(QStringLiteral("2026-11-06 10:00:00"));
    // a name with a quote, and no notice numbers
    ASSERT_EQ(call(args("'0000000001'", SqlStr(QStringLiteral("O'Brien 规则")), "NULL,NULL,NULL,NULL", "'0002'")), 0)
        << qPrintable(lastError);
    const QStringList row = rule("0000000001").split(u'|');
    // The row must split into all 22 columns before it is indexed below.
    ASSERT_EQ(row.size(), 22) << qPrintable(row.join(u'|'));
    EXPECT_EQ(row[0], QStringLiteral("O'Brien 规则"));
    EXPECT_EQ(row[12], "-");
    EXPECT_EQ(row[13], "-");
    // Positions 17, 20 and 21 are reg_day, rele_keep_days and rele_flag, the columns read into
    // before.
    EXPECT_EQ(QStringList({row[17], row[20], row[21]}).join(u'|'), before);
    EXPECT_EQ(row[18], "2026-11-06");
    EXPECT_EQ(row[19], "0002");
    EXPECT_EQ(scalar("select count(*) from circ_rule where rule_no = '0000000001'"), "1");
}

TEST_F(RuleProc, AnEmptyNumberOrAnOutOfRangeValueIsRefused)
{
    const QString count = scalar("select count(*) from circ_rule");
    EXPECT_EQ(call(args("NULL", "'x'", "NULL,NULL,NULL,NULL", "'0001'")), -1);
    // The replace swaps the 4.6 of the norm_term argument for a number too large for its column.
    EXPECT_EQ(call(args("'0000000124'", "'x'", "NULL,NULL,NULL,NULL", "'0001'")
                       .replace(QStringLiteral("'H',4.6"), QStringLiteral("'H',99999999999"))),
              -1);
    EXPECT_EQ(scalar("select count(*) from circ_rule"), count);
}
