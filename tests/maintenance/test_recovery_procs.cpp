// force_lend and force_ret: the loans and returns of a circulation log written at their past times.
#include "recoveryfixture.h"

namespace {
class RecoveryProcs : public testsupport::RecoveryTest
{
protected:
    // Clears the previous error first, so that ErrDesc read after a failed call belongs to that
    // call. The tests expect 0 for success and -1 for a refusal.
    int call(const QString &text)
    {
        basLibCommon::ClearDbError();
        return basLibCommon::LIB_DB_CallProc(text);
    }
    // Copy, due date and rule are fixed; reader and lend time vary, as these tell a repeated loan
    // from a different one. The values are pasted between quotes, so they must not contain a quote
    // themselves.
    QString lendCall(const QString &cert, const QString &lendDate)
    {
        return "force_lend '" + cert + "','P0000004','" + day(20) + "','0000000001','',"
               "'0001','0','0','0','L01','" + lendDate + "','SIG'";
    }
    // Gives current loans, history rows and open history rows of the copy as one text. "1/1/1" is
    // a copy on loan, which stands in both tables; "0/1/0" is the same loan after its return.
    QString rows()
    {
        return scalar("select (select count(*) from lend_lst where prop_no = 'P0000004') || '/' || "
                      "(select count(*) from lend_hist where prop_no_f = 'P0000004') || '/' || "
                      "(select count(*) from lend_hist where prop_no_f = 'P0000004' and ret_date is null)");
    }
};
}

TEST_F(RecoveryProcs, ForceLendWritesALoanOnceAndRefusesALentCopy)
{
    // Kept in one variable because the repeated calls below must name exactly the same lend time
    // to be taken for the same loan.
    const QString A = at(-10, "10:00:00");
    EXPECT_EQ(rows(), "0/0/0");
    ASSERT_EQ(call(lendCall("D0001", A)), 0) << basLibCommon::gudtDbError.ErrDesc.toStdString();
    EXPECT_EQ(rows(), "1/1/1");
    EXPECT_EQ(scalar("select concat_ws('|', cert_id, lend_date, norm_ret_date, lend_flag, resp_wkr) from lend_lst where prop_no = 'P0000004'"),
              "D0001|" + A + "|" + day(20) + "|SIG|0001");
    // the same loan again: already there, nothing written, no error
    EXPECT_EQ(call(lendCall("D0001", A)), 0);
    EXPECT_EQ(rows(), "1/1/1");
    // another loan of the lent copy is refused with the reason
    EXPECT_EQ(call(lendCall("D0002", at(-9, "10:00:00"))), -1);
    // The refusal is recognised by its code inside the error text, and the row counts after it
    // prove that the first loan was not touched.
    EXPECT_TRUE(basLibCommon::gudtDbError.ErrDesc.contains("ORA-20111")) << basLibCommon::gudtDbError.ErrDesc.toStdString();
    EXPECT_EQ(rows(), "1/1/1");
    // once returned, the same log line finds its loan in the history and writes nothing
    exec("call LT_retbook_new('P0000004','D0001','" + day(20) + "',0,0,'D',null,'0001','" + at(-5, "10:00:00") + "','L01')");
    EXPECT_EQ(call(lendCall("D0001", A)), 0);
    EXPECT_EQ(rows(), "0/1/0");
    // An empty reader is refused with a code of its own, even though this copy is free by now.
    EXPECT_EQ(call(lendCall("", A)), -1);
    EXPECT_TRUE(basLibCommon::gudtDbError.ErrDesc.contains("ORA-20110"));
}

TEST_F(RecoveryProcs, ForceRetRecordsTheReturnItsFineAndSuspension)
{
    // The same text is run three times: before there is a loan, while the loan is open, and after
    // it was returned. Of the values after the time, 12 ends up as overdue days, 1.2 as the fine,
    // 3 as suspension days, L11 in code2 and 0002 as the returning worker.
    const QString ret = "force_ret 'P0000004','D0001','" + at(-2, "16:00:00") + "','12','1.2','3','L11','0002'";
    EXPECT_EQ(call(ret), -1);  // no loan
    EXPECT_TRUE(basLibCommon::gudtDbError.ErrDesc.contains("ORA-20113")) << basLibCommon::gudtDbError.ErrDesc.toStdString();
    lent("P0000004", "D0001", at(-40, "10:00:00"), day(-14));
    EXPECT_EQ(call("force_ret 'P0000004','D0002','" + at(-2, "16:00:00") + "','0','0','0','L11','0002'"), -1);  // not his
    EXPECT_EQ(rows(), "1/1/1");
    ASSERT_EQ(call(ret), 0) << basLibCommon::gudtDbError.ErrDesc.toStdString();
    EXPECT_EQ(rows(), "0/1/0");
    // The due date in the history still comes from the loan; the call does not carry one.
    EXPECT_EQ(scalar("select concat_ws('|', ret_date, excd_days, norm_ret_date, ret_wkr, code2) from lend_hist where prop_no_f = 'P0000004'"),
              at(-2, "16:00:00") + "|12|" + day(-14) + "|0002|L11");
    EXPECT_EQ(scalar("select concat_ws('|', fine_amt, time_unit, ret_date) from exceed_fine_lst where prop_no = 'P0000004'"),
              "1.20|D|" + at(-2, "16:00:00"));
    // The suspension runs from the return, not from today: day -2 plus 3 days is day 1.
    EXPECT_EQ(scalar("select froz_end_date from reader_volt_lst where prop_no = 'P0000004' and cert_id = 'D0001'"), day(1));
    EXPECT_EQ(scalar("select book_lend_flag from item where prop_no = 'P0000004'"), "0");
    // returned: the same call fails and writes nothing more
    EXPECT_EQ(call(ret), -1);
    // A second fine row would charge the reader twice, so the count must stay at one after the
    // refused call.
    EXPECT_EQ(scalar("select count(*) from exceed_fine_lst where prop_no = 'P0000004'"), "1");
}
