// Two desks scanning the same copy at once: one loan, one refusal, and no database error box.
#include "lendfixture.h"

#include <libpq-fe.h>

namespace {
// The other desk's writing transaction of a loan of the copy to another reader.
QString otherDesksLoan(const QString &propNo, const QString &certId, const QString &lendTime)
{
    return "call LT_lendbook_new(" + basLibCommon::SqlStr(certId) + ", " + basLibCommon::SqlStr(propNo)
        + ", '2099-01-01', '0000000001', NULL, '0002', '0', '0', '0', 'L11', " + basLibCommon::SqlStr(lendTime)
        + ", 'SIG', NULL)";
}
}

TEST_F(LendTest, secondDeskWritingTheSameCopyAtOnceGetsTheLockMessage)
{
    // The other desk has written its loan of the copy and not yet committed: our checks still see
    // the copy on the shelf, our write finds its row taken.
    ASSERT_EQ(testsupport::runOn(otherDesk(), "begin; " + otherDesksLoan("P0000001", "S000033", day(0) + "11:59:59")), "");
    lending::LendJob ours = job("S000032", "10000001");
    EXPECT_EQ(lend(ours), -1);
    EXPECT_EQ(boxes(), QStringList{"该记录已经被锁定!"});
    EXPECT_FALSE(basLibCommon::gblnInTrans);
    EXPECT_EQ(scalar("select count(*) from log_detl where log_type = '41001' and cert_id = 'S000032'"), "0");

    ASSERT_EQ(testsupport::runOn(otherDesk(), "commit"), "");
    EXPECT_EQ(check("select cert_id from lend_lst where prop_no = 'P0000001'").recordCount(), 1);
    EXPECT_EQ(scalar("select cert_id from lend_lst where prop_no = 'P0000001'"), "S000033");
    EXPECT_EQ(scalar("select count(*) from lend_hist where prop_no_f = 'P0000001' and ret_date is null"), "1");

    // Scanned again, the copy is another reader's.
    platform::seam::clear();
    lending::LendJob again = job("S000032", "10000001");
    EXPECT_EQ(lend(again), -1);
    EXPECT_EQ(boxes(), QStringList{shown("ELT113")});
}

TEST_F(LendTest, copyLentElsewhereWhileTheDeskAskedIsRefusedAsOnLoan)
{
    const QString workBefore = scalar("select count(*) from wkr_job_qty where wkr_no_f = '0001'");
    // While our operator looks at the attachment dialog, the other desk lends the copy and commits.
    platform::seam::queueDialog([this](QDialog *d) {
        ASSERT_EQ(testsupport::runOn(otherDesk(), otherDesksLoan("P0000020", "S000033", day(0) + "11:59:59")), "");
        qobject_cast<frmAttachment *>(d)->cmdOK_Click();
    });
    lending::LendJob ours = job("S000032", "10000020");
    EXPECT_EQ(lend(ours), -1);
    EXPECT_EQ(boxes(), QStringList{shown("ELT113")});
    EXPECT_EQ(ours.refusal, "ELT113");
    EXPECT_FALSE(basLibCommon::gblnInTrans);
    EXPECT_EQ(scalar("select string_agg(cert_id, ',') from lend_lst where prop_no = 'P0000020'"), "S000033");
    EXPECT_EQ(scalar("select count(*) from log_detl where log_type = '41001'"), "0");
    EXPECT_EQ(scalar("select count(*) from wkr_job_qty where wkr_no_f = '0001'"), workBefore);
}

TEST_F(LendTest, secondLoanOfACopyFailsInTheDatabase)
{
    ASSERT_EQ(testsupport::runOn(otherDesk(), otherDesksLoan("P0000004", "S000033", day(0) + "10:00:00")), "");
    const QString again = testsupport::runOn(otherDesk(), otherDesksLoan("P0000004", "S000032", day(0) + "10:00:05"));
    EXPECT_TRUE(again.contains("pk_lend_lst")) << again.toStdString();
    EXPECT_EQ(scalar("select count(*) from lend_hist where prop_no_f = 'P0000004' and ret_date is null"), "1");
    EXPECT_EQ(scalar("select cert_id from lend_lst where prop_no = 'P0000004'"), "S000033");
}
