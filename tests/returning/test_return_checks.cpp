// The refusals of a return before anything is written, and the closing notices after it.
#include "test_return_fixture.h"

#include "desk/frmAdmAuth.h"
#include "readerid/readerrecord.h"

#include <QLabel>
#include <QPushButton>
#include <functional>

using namespace basLibCommon;

namespace {
// One row of the refusal table. setUp brings the database or the globals into the state that
// refuses barcode, and it stays null where the demo data refuses without help.
struct Refusal {
    const char *name;
    std::function<void(ReturnTest &)> setUp;
    const char *barcode;
    QString expected;  // the last box's text
};
}

// The using-declarations make protected helpers public. The table's lambdas receive a plain
// ReturnTest and cast it down to this class to reach them; the cast holds because the running test
// object derives from ReturnRefusals.
class ReturnRefusals : public ReturnTest
{
public:
    using ReturnTest::day;
    using ReturnTest::exec;
    using ReturnTest::lendDirect;
    using ReturnTest::setSysPara;
};

// The rows share one database, so whatever a setUp lends or sets stays for the rows after it.
// Order matters: 10000001 is scanned as a shelf copy before the last row lends it.
TEST_F(ReturnRefusals, EachRefusalShowsItsMessageAndWritesNothing)
{
    // Built inside the test because the expected texts look up status names and messages, which
    // needs the code caches that SetUp loads.
    const std::vector<Refusal> table = {
        {"root worker", [](ReturnTest &) { gstrWkrNo = QStringLiteral("ROOT"); }, "10000002",
         QStringLiteral("正在使用ROOT用户进行流通处理，建议更换其它用户。")},
        {"unknown barcode", nullptr, "99999999", shown(QStringLiteral("ELT130"))},
        {"copy on the shelf", nullptr, "10000001",
         QStringLiteral("该书刊状态为: ") + basCodeFunc::GetBookStatName(QStringLiteral("41")) + QStringLiteral(" , 流通状态为: ")
             + basCodeFunc::GetLendStatName(QStringLiteral("0")) + QStringLiteral("\n无对应借阅记录,不需还书!")},
        {"copy handed over to a fetch request (the demo's hand-over loan to D0017)", nullptr, "10000022",
         shown(QStringLiteral("ELT178"))},
        {"signature does not match", nullptr, "10000712", shown(QStringLiteral("ELT183"))},
        {"regional reader",
         [](ReturnTest &t) {
             // lendDirect signs the loan, so the refusal comes from the reader and not from a
             // signature mismatch as in the row above.
             static_cast<ReturnRefusals &>(t).lendDirect("P0000004", "D0021", "2026-12-0109:00:00", "2026-12-31",
                                                         "0000000001");
         },
         "10000004", QStringLiteral("读者属于<区域流通读者>,请使用区域流通模块处理!")},
        {"within the minimum loan time",
         [](ReturnTest &t) {
             auto &r = static_cast<ReturnRefusals &>(t);
             // The loan began yesterday at 09:00 and the server clock stands at noon, so it is 27
             // hours old and still refused with parameter 23 at 2.
             r.setSysPara("23", "2");
             r.lendDirect("P0000001", "D0001", r.day(-1) + "09:00:00", r.day(29), "0000000001");
         },
         "10000001", shown(QStringLiteral("ELT1712"))},
    };
    for (const Refusal &c : table) {
        SCOPED_TRACE(c.name);
        platform::seam::clear();
        // Undoes the ROOT worker of the first row. It has to run before setUp, or it would
        // overwrite what that row sets.
        gstrWkrNo = QStringLiteral("0001");
        // Calling an empty std::function throws, so the rows with nullptr skip this.
        if (c.setUp)
            c.setUp(*this);
        // Open loans and returned history rows as one text, taken after setUp because setUp may
        // lend. A stored return would move both numbers, for example from 20/5 to 19/6.
        const QString before = scalar("select count(*) || '/' || (select count(*) from lend_hist where ret_date is not null) "
                                      "from lend_lst");
        EXPECT_EQ(scan(QString::fromLatin1(c.barcode)), -1);
        // Line ends are evened out on a copy, since replace changes the string in place and the
        // row is const.
        EXPECT_EQ(testsupport::lastBoxText(), QString(c.expected).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        EXPECT_EQ(scalar("select count(*) || '/' || (select count(*) from lend_hist where ret_date is not null) "
                         "from lend_lst"),
                  before);
        // A refusal must also leave no transaction open, which the next row would inherit.
        EXPECT_FALSE(gblnInTrans);
    }
}

TEST_F(ReturnRefusals, AttachmentQuestionCancelledKeepsTheLoan)
{
    lendDirect("P0000020", "D0001", day(-2) + "09:00:00", day(28), "0000000001", QStringLiteral("光盘1张"));
    // Queued before the scan because the dialog is modal: the handler has to be waiting when scan
    // opens it. The ASSERT leaves only the lambda, not the test.
    platform::seam::queueDialog([](QDialog *d) {
        auto *m = qobject_cast<frmMsg *>(d);
        ASSERT_NE(m, nullptr);
        m->CancelButton->click();
    });
    EXPECT_EQ(scan(QStringLiteral("10000020")), -1);
    EXPECT_EQ(scalar("select count(*) from lend_lst where prop_no='P0000020'"), QStringLiteral("1"));
    EXPECT_FALSE(gblnInTrans);

    // The same loan is scanned again with OK. It can succeed only because the cancelled attempt
    // left the loan in place.
    platform::seam::queueDialog([](QDialog *d) { qobject_cast<frmMsg *>(d)->OKButton->click(); });
    EXPECT_EQ(scan(QStringLiteral("10000020")), 0) << boxes();
    EXPECT_TRUE(ltLog().contains(QStringLiteral("|D0001|P0000020|0|0/0|光盘1张|L01|0001")));
}

// A supervisor's override of the signature check is named in the operation log.
TEST_F(ReturnRefusals, OverriddenSignatureIsLoggedAsOverride)
{
    // Both flags together let 10000712 through, the copy that the table above sees refused with
    // ELT183.
    adm->m_blnCheckAdmAuth = true;
    adm->m_blnAdmAuth = true;  // granted earlier in this transaction
    ASSERT_EQ(scan(QStringLiteral("10000712")), 0) << boxes();
    EXPECT_EQ(scalar("select data3 from log_detl where log_type='41002' and prop_no='P0000712'"),
              QStringLiteral("越权归还"));
}

// D0012 returns 10000028: a title still to be catalogued, a reader who owes 3.50 before the return.
TEST_F(ReturnRefusals, ClosingNoticesAndTheFineDialog)
{
    setSysPara("6", "60");
    basZE1Main::gintRetFine = 1;
    int dialogs = 0;
    // Stands in for the fine dialog: it counts the calls, checks which reader and debt the return
    // passed on through the globals, and settles the debt.
    upcalls::Get().fines.ShowLendFine = [&](frmCircMain *, upcalls::FineFrom) {
        ++dialogs;
        EXPECT_EQ(basZE1Main::gstrCurCertId, QStringLiteral("D0012"));
        EXPECT_DOUBLE_EQ(basZE1Main::gdblCurDebt.toDouble(), 3.5);
        basZE1Main::gdblCurDebt = Money();  // paid in the dialog
    };
    ASSERT_EQ(scan(QStringLiteral("10000028")), 0) << boxes();
    // Comparing whole lists fixes the number and the order of the notices, so an extra box fails
    // too.
    EXPECT_EQ(testsupport::boxTexts(),
              (QStringList{shown(QStringLiteral("ILT10569.43")), shown(QStringLiteral("ILT102"))}));
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(gblnInTrans);

    // a debt under 0.10 opens no dialog
    exec("update reader set debt_flag = 0.09 where cert_id = 'D0002'");
    // In the demo this loan is overdue and costs 1.00. With that fine the debt would be 0.09 +
    // 1.00 = 1.09 and no longer under the limit, so the due date is moved first.
    exec("update lend_lst set norm_ret_date = '2026-12-20' where prop_no = 'P0000002'");
    ASSERT_EQ(scan(QStringLiteral("10000002")), 0) << boxes();
    EXPECT_EQ(dialogs, 1);
}

TEST_F(ReturnRefusals, ReaderDrivenPurchaseGoesToCataloguingInOneTransaction)
{
    setSysPara("53", "1");
    basZE1Main::gintPdaOnHolding = 1;
    // Only the open history row is flagged, the one belonging to the loan about to be returned.
    exec("update lend_hist set pda_flag = '1' where prop_no_f = 'P0000311' and ret_date is null");
    ASSERT_EQ(scan(QStringLiteral("10000311")), 0) << boxes();
    EXPECT_TRUE(testsupport::boxTexts().contains(QStringLiteral("读者驱动模式采购图书，请送交编目部门。"))) << boxes();
    // The two status codes are joined, so 1717 means 17 in item and 17 in indi_acct; a change to
    // only one of them fails.
    EXPECT_EQ(scalar("select i.book_stat_code || a.book_stat_code from item i join indi_acct a using (prop_no) "
                     "where prop_no = 'P0000311'"),
              QStringLiteral("1717"));
    // A process global, which a fresh database does not reset.
    basZE1Main::gintPdaOnHolding = 0;
}

// The hand-overs run for an ordinary loan and never for a copy loan; a hand-over that fails ends the
// return after it was stored.
TEST_F(ReturnRefusals, HandOversRunExceptForCopyLoans)
{
    QStringList called;
    // Replaces the do-nothing hand-over installed by the fixture. Returning 0 lets the fetch
    // request run next, even with reservationWindow set.
    returning::Seams().ToReservation = [&](frmCircMain *, returning::ReturnJob &job) {
        called << QStringLiteral("preg ") + job.propNo();
        job.reservationWindow = true;
        return 0;
    };
    returning::Seams().ToFetchRequest = [&](frmCircMain *, returning::ReturnJob &job) {
        called << QStringLiteral("rele ") + job.propNo();
        // The failure becomes the result of the whole scan. The loan is gone from lend_lst all the
        // same, so -1 here does not mean that nothing was written.
        return -1;
    };
    EXPECT_EQ(scan(QStringLiteral("10000311")), -1);
    EXPECT_EQ(called, (QStringList{"preg P0000311", "rele P0000311"}));
    EXPECT_EQ(scalar("select count(*) from lend_lst where prop_no='P0000311'"), QStringLiteral("0"));

    called.clear();
    // The rule number marks a copy loan. The failing stub is still installed, so a result of 0
    // already shows that it was not called; the empty list confirms it for both.
    lendDirect("P0000004", "D0001", day(0) + "09:00:00", day(1), "COPY000001");
    EXPECT_EQ(scan(QStringLiteral("10000004")), 0) << boxes();
    EXPECT_TRUE(called.isEmpty());
}

// The return of a copy the reader declared lost removes that declaration, and only that one.
TEST_F(ReturnRefusals, ReturnRemovesTheLossRegisteredForThisCopy)
{
    lendDirect("P0000004", "D0020", day(-2) + "09:00:00", day(28), "0000000001");
    // Two rows for the same copy and reader, differing in type and flag. The return must delete
    // 4/0 and keep 2/1, so a delete by copy and reader alone would fail.
    exec("insert into lost_recoup_lst (prop_no, cert_id, recoup_type, recoup_flag) values ('P0000004','D0020','4','0'), "
         "('P0000004','D0020','2','1')");
    // Guards the other copies' rows: the count must be the same after the return.
    const QString others = scalar("select count(*) from lost_recoup_lst where prop_no <> 'P0000004'");
    ASSERT_EQ(scan(QStringLiteral("10000004")), 0) << boxes();
    EXPECT_EQ(scalar("select string_agg(recoup_type, ',') from lost_recoup_lst where prop_no='P0000004'"),
              QStringLiteral("2"));
    EXPECT_EQ(scalar("select count(*) from lost_recoup_lst where prop_no <> 'P0000004'"), others);
}
