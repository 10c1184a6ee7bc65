// The procedures of violations, overdue fines, the money account and credit points, called the way
// the desk calls them (LIB_DB_CallProc with literal arguments).
#include "dbfixture.h"

#include "runtime/basLibCommon.h"

using namespace basLibCommon;

namespace {
// Calls the stored procedures by their text through LIB_DB_CallProc and reads the tables back with
// plain SQL to see what was written. An accepted call returns 0, and the tests compare the stored
// row together with the reader's points, debt or neighbouring rows. A refused call returns -1 with
// its number in gudtDbError.OraErrNo, and row counts show whether it left anything behind. The
// tests start from seeded readers such as D0011, D0013 and D0014.
class FineProcs : public testsupport::DbTest
{
protected:
    // Gives back a single cell, so the queries used with it pack their columns into one string.
    QString row(const QString &sql) { return check(sql).text(2, 0); }
    int call(const QString &text)
    {
        const int rc = LIB_DB_CallProc(text);
        // Copied right after the call, so a failed assertion prints the message belonging to this
        // call.
        lastError = gudtDbError.ErrDesc;
        return rc;
    }
    QString lastError;
};

// concat_ws drops nulls and would shift the later fields, so nullable columns become '-' and keep
// their place. The text ends before the where clause, which the caller appends.
const char *const kVoltRow =
    "select concat_ws('|', volt_code, coalesce(prop_no, '-'), coalesce(location_f, '-'), real_fine_amt, "
    "coalesce(fine_date, '-'), coalesce(bill_no, '-'), coalesce(froz_end_date, '-'), volt_deal_flag, resp_wkr, "
    "coalesce(remark, '-'), coalesce(real_fine_credit::text, '-')) from reader_volt_lst ";
}

TEST_F(FineProcs, NewViolationStoresTheValuesAndBooksItsPointsOnce)
{
    // Read first, so the check below is on the change of -5 and not on the seeded total.
    const int credit = scalar("select credit_num from reader where cert_id='D0014'").toInt();
    ASSERT_EQ(call("LT_reader_volt_lst 'D0014','2026-12-0110:00:00','01','P0000001','01',7.5,"
                   "'2026-12-0110:00:00','B77',NULL,'2','0001','损坏','-5'"), 0) << qPrintable(lastError);
    EXPECT_EQ(row(QString::fromLatin1(kVoltRow) + "where cert_id='D0014'"),
              QStringLiteral("01|P0000001|01|7.50|2026-12-0110:00:00|B77|-|2|0001|损坏|-5"));
    // The movement takes the violation's own time, but its text is 损坏书刊 and not the remark 损坏
    // passed in the call.
    EXPECT_EQ(scalar("select string_agg(credit_num || ' ' || credit_date || ' ' || credit_cont, ',') "
                     "from reader_credit_detl where cert_id='D0014' and credit_code='900006'"),
              QStringLiteral("-5 2026-12-0110:00:00 损坏书刊"));
    EXPECT_EQ(scalar("select credit_num from reader where cert_id='D0014'").toInt(), credit - 5);

    // the insert's own form: empty values as the keyword, no points; '' counts as null too
    ASSERT_EQ(call("LT_reader_volt_lst 'D0014','2026-12-0210:00:00','02',NULL,'',NULL,NULL,NULL,'2026-12-31','1',"
                   "'0001',NULL,NULL"), 0) << qPrintable(lastError);
    // D0014 has two violations by now, so punish_date picks the second. The NULL amount is stored
    // as 0.00, while the '' location reads back as null.
    EXPECT_EQ(row(QString::fromLatin1(kVoltRow) + "where cert_id='D0014' and punish_date='2026-12-0210:00:00'"),
              QStringLiteral("02|-|-|0.00|-|-|2026-12-31|1|0001|-|-"));
    // Still credit - 5: a call with NULL points leaves the total alone.
    EXPECT_EQ(scalar("select credit_num from reader where cert_id='D0014'").toInt(), credit - 5);

    // a second violation at the same second, and an unknown reader, are refused and leave nothing
    struct Refused {
        const char *what;
        QString text;
        int oraErrNo;
    } refused[] = {
        {"same cert_id and punish_date",
         "LT_reader_volt_lst 'D0014','2026-12-0110:00:00','04',NULL,NULL,5,NULL,NULL,NULL,'2','0001',NULL,NULL", 20202},
        {"no such reader",
         "LT_reader_volt_lst 'NOBODY','2026-12-0110:00:00','04',NULL,NULL,5,NULL,NULL,NULL,'2','0001',NULL,'-3'", 20201},
    };
    // The first case has another violation code than the stored row and is still refused, so
    // cert_id and punish_date alone decide.
    for (const Refused &r : refused) {
        EXPECT_EQ(call(r.text), -1) << r.what;
        EXPECT_EQ(gudtDbError.OraErrNo, r.oraErrNo) << r.what;
    }
    EXPECT_EQ(scalar("select count(*) from reader_volt_lst where cert_id='D0014'"), "2");
    // One movement for two stored violations, because only the first carried points.
    EXPECT_EQ(scalar("select count(*) from reader_credit_detl where credit_code='900006' and cert_id='D0014'"), "1");
}

TEST_F(FineProcs, DeletingAViolationLeavesItsRedReversalCopy)
{
    const QString p = scalar("select min(punish_date) from reader_volt_lst where cert_id='D0013'");
    // The copy shares cert_id and punish_date with the original and differs by its negative amount
    // and bill number.
    exec("insert into reader_volt_lst (cert_id, punish_date, volt_code, real_fine_amt, bill_no, volt_deal_flag) "
         "values ('D0013', '" + p + "', '01', -20, 'HC0001', '2')");
    ASSERT_EQ(call("LT_DEL_reader_volt_lst 'D0013','" + p + "'"), 0) << qPrintable(lastError);
    EXPECT_EQ(scalar("select string_agg(bill_no, ',') from reader_volt_lst where cert_id='D0013'"), "HC0001");
    // HC0001 still matches the key passed here, yet the call is refused with 20203: a reversal
    // copy does not count as a violation to delete.
    EXPECT_EQ(call("LT_DEL_reader_volt_lst 'D0013','" + p + "'"), -1);
    EXPECT_EQ(gudtDbError.OraErrNo, 20203);
}

TEST_F(FineProcs, SettlingAFineActsOnlyOnTheOpenRowAndRefusesASecondTime)
{
    const QString key = scalar("select prop_no || '|' || lend_date from exceed_fine_lst "
                               "where cert_id='D0011' and fine_amt=15.00 and debt_deal_flag='0'");
    // An empty key would give an empty prop_no and lend_date to every statement below.
    ASSERT_FALSE(key.isEmpty());
    const QString prop = key.section('|', 0, 0), lend = key.section('|', 1);
    // a red-reversal copy of an earlier settlement under the same key
    exec("insert into exceed_fine_lst (cert_id, prop_no, lend_date, real_fine_amt, fine_amt, bill_no, debt_deal_flag) "
         "values ('D0011', '" + prop + "', '" + lend + "', -15, 15, 'HC0002', '1')");
    const QString debt = scalar("select debt_flag from reader where cert_id='D0011'");
    // Must be read before settling, as the open row has no bill number only until then; that
    // condition also keeps the copy HC0002 out.
    const QString kept = scalar("select location_f || '|' || time_unit from exceed_fine_lst where bill_no is null "
                                "and cert_id='D0011' and prop_no='" + prop + "'");

    // NULL arguments leave their columns as stored: fine_amt stays 15.00 and location_f and
    // time_unit keep their values, while 12.3 becomes real_fine_amt.
    const QString settle = "LT_UPD_exceed_fine_lst '" + prop + "','D0011','" + lend
        + "',NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,12.3,'B900','2026-12-1210:00:00','1','0001','现金～',NULL,NULL";
    ASSERT_EQ(call(settle), 0) << qPrintable(lastError);
    const QString fineRow = "select concat_ws('|', real_fine_amt, fine_amt, bill_no, fine_date, debt_deal_flag, "
                            "resp_wkr, remark, location_f, time_unit) from exceed_fine_lst ";
    EXPECT_EQ(row(fineRow + "where cert_id='D0011' and prop_no='" + prop + "' and bill_no='B900'"),
              "12.30|15.00|B900|2026-12-1210:00:00|1|0001|现金～|" + kept);
    // Only four fields appear because concat_ws skips nulls, so this also shows that the
    // settlement wrote no date, worker or remark into the copy.
    EXPECT_EQ(row(fineRow + "where bill_no='HC0002'"), "-15.00|15.00|HC0002|1");
    // the reader's debt is the caller's to write
    EXPECT_EQ(scalar("select debt_flag from reader where cert_id='D0011'"), debt);

    // The same text again finds no open row under the key, hence 20204.
    EXPECT_EQ(call(settle), -1);
    EXPECT_EQ(gudtDbError.OraErrNo, 20204);
    EXPECT_EQ(scalar("select count(*) from exceed_fine_lst where bill_no='B900'"), "1");
}

TEST_F(FineProcs, CashBookRowTakesTypeBeforeFlagAndRefusesAUsedBillNumber)
{
    // Type '4' comes before flag '1' in the call, while the query below lists the flag first; the
    // differing values would expose a swap. The leading space in the text must be accepted too.
    ASSERT_EQ(call(" INSERT_DEPOSIT_ACCOUNT_LST 'D0011','5','4','1','2026-12-1210:00:00','B901','0001','12.30','现金'"),
              0) << qPrintable(lastError);
    EXPECT_EQ(row("select concat_ws('|', cert_id, payment_item, payment_time, payment_flag, payment_money, "
                  "payment_type, bill_no, resp_wkr, remark) from deposit_account_lst where bill_no='B901'"),
              QStringLiteral("D0011|5|2026-12-1210:00:00|1|12.30|4|B901|0001|现金"));

    // Reader, item and time all differ from the first row, so the bill number alone causes the
    // clash. Error 1 is Oracle's number for a violated unique constraint.
    EXPECT_EQ(call("INSERT_DEPOSIT_ACCOUNT_LST 'D0012','6','0','1','2026-12-1210:00:01','B901','0001','1.00',NULL"), -1);
    EXPECT_EQ(gudtDbError.OraErrNo, 1);
    // rows without a bill number do not clash, and an amount of 0 is a row
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(call("INSERT_DEPOSIT_ACCOUNT_LST 'D0012','6','0','1','2026-12-1210:00:02','','0001','0.00',''"), 0)
            << qPrintable(lastError);
    // The filter on null finds both rows, so the '' passed as bill number was stored as null.
    EXPECT_EQ(scalar("select count(*) || ' ' || sum(payment_money) from deposit_account_lst "
                     "where cert_id='D0012' and bill_no is null and payment_time='2026-12-1210:00:02'"),
              "2 0.00");
}

TEST_F(FineProcs, CreditMovementKeepsTheReadersPointsInStep)
{
    ASSERT_EQ(call("XT_reader_credit 'D0014','900002','-30','积分抵扣超期违约金0.30','2026-12-1210:00:00','0001'"), 0)
        << qPrintable(lastError);
    EXPECT_EQ(row("select concat_ws('|', credit_num, credit_cont, credit_date, resp_wkr) from reader_credit_detl "
                  "where cert_id='D0014' and credit_code='900002'"),
              QStringLiteral("-30|积分抵扣超期违约金0.30|2026-12-1210:00:00|0001"));
    // An absolute value: 50 stored points less 30. It holds only while no other test's movement on
    // D0014 carries over.
    EXPECT_EQ(scalar("select credit_num from reader where cert_id='D0014'"), "20");

    EXPECT_EQ(call("XT_reader_credit 'NOBODY','900002','-30','x','2026-12-1210:00:00','0001'"), -1);
    EXPECT_EQ(gudtDbError.OraErrNo, 20201);
    // Counted over all readers, so a movement left behind for NOBODY would show here.
    EXPECT_EQ(scalar("select count(*) from reader_credit_detl where credit_code='900002'"), "1");
}
