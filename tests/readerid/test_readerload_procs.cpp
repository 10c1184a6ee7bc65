// The procedures that change one violation and the reader's columns, called the way the desk calls
// them (LIB_DB_CallProc with literal arguments).
#include "dbfixture.h"

#include "readerid/readerviolations.h"
#include "runtime/basLibCommon.h"

using namespace basLibCommon;

namespace {
// Calls the database procedures for violations and reader columns and reads the rows back to see
// which columns changed. A violation is addressed by cert_id and punish_date, so the tests first
// fetch the date with punishOf() and then compare the row, flattened by row() into one string,
// before and after the call. Failures are checked through both the return value and the error
// number left in gudtDbError.
class ReaderProcs : public testsupport::DbTest
{
protected:
    QString punishOf(const QString &certId) { return scalar("select min(punish_date) from reader_volt_lst where cert_id = '" + certId + "'"); }
    // Joins eleven columns with bars, numbered from 0 for section(): 7 is the state, 9 the remark,
    // 10 the points. concat_ws skips NULLs, so the nullable columns are turned into a dash to keep
    // the later sections in place.
    QString row(const QString &certId, const QString &punish, const QString &extra = {})
    {
        const QueryResult r = check(
            "select concat_ws('|', volt_code, coalesce(prop_no, '-'), coalesce(location_f, '-'), real_fine_amt, "
            "coalesce(fine_date, '-'), coalesce(bill_no, '-'), coalesce(froz_end_date, '-'), volt_deal_flag, resp_wkr, "
            "coalesce(remark, '-'), coalesce(real_fine_credit::text, '-')) from reader_volt_lst where cert_id = '"
            + certId + "' and punish_date = '" + punish + "'" + extra);
        return r.text(2, 0);
    }
};
}

// The steps run on the same row and build on each other: the amount 7.50 set by the second is
// still expected after the third. Bare NULL and '' both keep a column, while the quoted word
// 'NULL' clears it.
TEST_F(ReaderProcs, ViolationChangeTakesTwelveOrThirteenArgumentsAndNullKeeps)
{
    const QString p = punishOf("D0013");
    const QString before = row("D0013", p);
    ASSERT_FALSE(before.isEmpty());
    struct Step {
        const char *name;
        // Starts with a comma because it is appended to the first two arguments; ten more make the
        // form of twelve, eleven the form of thirteen.
        QString args;      // after cert_id and punish_date
        QString expected;  // the row afterwards
    } steps[] = {
        {"reader check: twelve, only the state", ",NULL,NULL,NULL,NULL,NULL,NULL,NULL,'0',NULL,NULL",
         before.section('|', 0, 6) + "|0|" + before.section('|', 8)},
        {"change: thirteen, 'NULL' clears item and end, '' keeps",
         ",'03','NULL','02','7.5','','','NULL','2','0002','',NULL",
         "03|-|02|7.50|-|-|-|2|0002|" + before.section('|', 9)},
        {"settlement: twelve with payment", ",NULL,NULL,NULL,NULL,'2030-01-0110:00:00','B1',NULL,'0','0003','结清'",
         "03|-|02|7.50|2030-01-0110:00:00|B1|-|0|0003|结清|-"},
    };
    for (const Step &s : steps) {
        // Stops at the first failure, since the later expectations assume that this step took
        // effect.
        ASSERT_EQ(LIB_DB_CallProc("LT_UPD_reader_volt_lst 'D0013','" + p + "'" + s.args), 0)
            << s.name << qPrintable(gudtDbError.ErrDesc);
        EXPECT_EQ(row("D0013", p), s.expected) << s.name;
    }
}

// The inserted reversal shares both key values with the violation and differs by its bill number
// and negative amount. Only the original may change state.
TEST_F(ReaderProcs, ViolationChangeLeavesRedReversalCopiesAndRefusesAMissingRow)
{
    const QString p = punishOf("D0013");
    exec("insert into reader_volt_lst (cert_id, punish_date, volt_code, real_fine_amt, bill_no, volt_deal_flag) "
         "values ('D0013', '" + p + "', '01', -20, 'HC0001', '2')");
    ASSERT_EQ(LIB_DB_CallProc("LT_UPD_reader_volt_lst 'D0013','" + p + "',NULL,NULL,NULL,NULL,NULL,NULL,NULL,'0',NULL,NULL"), 0);
    EXPECT_EQ(scalar("select volt_deal_flag from reader_volt_lst where cert_id='D0013' and bill_no='HC0001'"), "2");
    EXPECT_EQ(scalar("select volt_deal_flag from reader_volt_lst where cert_id='D0013' and bill_no is null"), "0");

    // No violation has this date, so the call must report an error instead of silently updating
    // nothing.
    EXPECT_EQ(LIB_DB_CallProc("LT_UPD_reader_volt_lst 'D0013','1999-01-0100:00:00',NULL,NULL,NULL,NULL,NULL,NULL,NULL,'0',NULL,NULL"), -1);
    EXPECT_EQ(gudtDbError.OraErrNo, 20000);
}

// Sends the same change twice. One entry of -5 and a balance lower by 5, not 10, show that the
// repeat books nothing.
TEST_F(ReaderProcs, ViolationPointsAreBookedOncePerViolation)
{
    const QString p = punishOf("D0013");
    const int credit = scalar("select credit_num from reader where cert_id='D0013'").toInt();
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(LIB_DB_CallProc("LT_UPD_reader_volt_lst 'D0013','" + p + "',NULL,NULL,NULL,NULL,NULL,NULL,NULL,'2','0001',NULL,'-5'"), 0);
    EXPECT_EQ(scalar("select string_agg(credit_num || ' ' || credit_date, ',') from reader_credit_detl "
                     "where cert_id='D0013' and credit_code='900006'"),
              "-5 " + p);
    EXPECT_EQ(scalar("select credit_num from reader where cert_id='D0013'").toInt(), credit - 5);
    EXPECT_EQ(row("D0013", p).section('|', 10), "-5");
}

// Columns are chosen by argument position alone, so the snapshot taken first proves that the NULL
// positions leave name, debt, points and password untouched.
TEST_F(ReaderProcs, ReaderColumnsByPositionInBothForms)
{
    const QString before = scalar("select concat_ws('|', name, debt_flag, credit_num, password) from reader where cert_id='D0010'");
    ASSERT_EQ(readerid::StoreVoltCount("D0010", 7), 0) << qPrintable(gudtDbError.ErrDesc);
    EXPECT_EQ(scalar("select volt_flag from reader where cert_id='D0010'"), "7");

    // the renewal's form: 32 arguments, the count quoted
    QString renewal = " LT_UPD_reader_new 'D0010'";
    // Positions 2 to 32 follow the cert_id at position 1. Position 18 is the violation count and
    // 30 the obligate amount, read back as 12.50.
    for (int pos = 2; pos <= 32; ++pos)
        renewal += pos == 18 ? ",'1'" : pos == 30 ? ",12.5" : ",NULL";
    ASSERT_EQ(LIB_DB_CallProc(renewal), 0) << qPrintable(gudtDbError.ErrDesc);
    EXPECT_EQ(scalar("select volt_flag || ' ' || obligate from reader where cert_id='D0010'"), "1 12.50");
    EXPECT_EQ(scalar("select concat_ws('|', name, debt_flag, credit_num, password) from reader where cert_id='D0010'"), before);

    // An unknown reader is an error here too, with the same number as a missing violation.
    EXPECT_EQ(readerid::StoreVoltCount("NOBODY", 1), -1);
    EXPECT_EQ(gudtDbError.OraErrNo, 20000);
}
