// The payment job without its windows: the stage each refusal stops at, with nothing written, and a
// second desk that acts between the window's read and the payment's lock, for each kind of payment.
#include "deskfixture.h"
#include "modalscript.h"

#include "desk/deskglobals.h"
#include "readerid/readerrecord.h"
#include "readerid/universalcard.h"
#include "fines/paymentjob.h"
#include "fines/voltrecords.h"
#include "runtime/basLibCommon.h"

#include <functional>
#include <libpq-fe.h>

using namespace basLibCommon;
using fines::PaymentForm;
using fines::PaymentJob;
using fines::PaymentWhat;

namespace {
// Each helper builds the PaymentForm that a window would hand over, and the tests feed it to a
// PaymentJob with no window open. written() turns the rows a payment touches into one string, so a
// refusal is shown to have written nothing by comparing that string before and after.
class PaymentJobTest : public testsupport::DeskTest
{
protected:
    void SetUp() override
    {
        m_caches = CodeTables | CreditTypes | OperLocations;
        DeskTest::SetUp();
        // A skip or fatal failure inside the base SetUp() just returns from that function, so
        // without this check the statements below would still run on a fixture that was not set
        // up.
        if (IsSkipped() || HasFatalFailure())
            return;
        using namespace basZE1Main;
        setRights({"4051", "4024", "4043", "4048"});
        // These are process-wide globals, so a value left by an earlier test would otherwise carry
        // over into PaymentDesk::fromGlobals().
        gintOpenPay = 1;
        gintCard = 0;
        gintPrtExceed = 0;
        gintGeneralRedr = 0;
        gintGeneralState = 0;
        gstrCardPay = gstrAliPay = gstrTenPay = gstrUnionPay = gstrOtherPay = QString();
        // D0031 owes 1.00 and 3.00 on two loans of one copy
        exec(QStringLiteral("UPDATE exceed_fine_lst SET fine_amt = 1.00 WHERE cert_id = 'D0031'"));
        // Runs after the UPDATE, which would otherwise set the copied row to 1.00 as well. The
        // copy's lend_date moves from 09:00:00 to 09:00:03, which keeps the two loans distinct and
        // sorts the 1.00 fine before the 3.00 one.
        exec(QStringLiteral(
            "INSERT INTO exceed_fine_lst (cert_id, prop_no, lend_date, time_unit, ret_date, norm_ret_date, rule_no_f, "
            "location_f, real_fine_amt, fine_amt, debt_deal_flag) "
            "SELECT cert_id, prop_no, replace(lend_date, '09:00:00', '09:00:03'), time_unit, ret_date, norm_ret_date, "
            "rule_no_f, location_f, 0, 3.00, '0' FROM exceed_fine_lst WHERE cert_id = 'D0031'"));
        // The reader's stored debt has to agree with the open fines: 1.00 + 3.00 = 4.00.
        exec(QStringLiteral("UPDATE reader SET debt_flag = 4.00 WHERE cert_id = 'D0031'"));
        platform::seam::clear();
    }
    void TearDown() override
    {
        // Ends a transaction that a failed test may have left open, before the base class tears
        // down.
        DbRollback();
        DeskTest::TearDown();
    }

    // Makes the reader current in the globals, as if staff had just looked him up. Both
    // certificate globals get the same number.
    static void reader(const QString &certId, const QString &card)
    {
        using namespace basZE1Main;
        gstrCurCertId = gstrSeekCertId = certId;
        gstrSeekRedrCertId = card;
    }
    // The open fines of D0031, all chosen, as the fine dialog lists them.
    PaymentForm fineForm(PaymentWhat what, const char *amount = "4.00")
    {
        reader(QStringLiteral("D0031"), QStringLiteral("R8000031"));
        PaymentForm f;
        f.what = what;
        f.kindText = QStringLiteral("现金");
        f.certId = QStringLiteral("D0031");
        f.card = f.billCard = QStringLiteral("R8000031");
        f.name = QStringLiteral("韩冬");
        // Kept as raw text, so that input such as "abc" reaches the job's own check instead of
        // being parsed here.
        f.amount = QString::fromLatin1(amount);
        // A fixed text, not read from the reader row. A case can lower reader.obligate and leave
        // this stale: 30.00 on screen covers 4.00, while the row read under the lock does not.
        f.balanceShown = QStringLiteral("30.00");
        f.pointsValue = QStringLiteral("0.00");
        // The column order matters, as the loop below reads the cells by index 0 to 5.
        const QueryResult r = check(QStringLiteral(
            "SELECT e.prop_no, e.lend_date, i.marc_rec_no, e.location_f, e.remark, e.fine_amt FROM exceed_fine_lst e "
            "JOIN item i ON i.prop_no = e.prop_no WHERE e.cert_id = 'D0031' AND e.debt_deal_flag = '0' ORDER BY e.lend_date"));
        // Records in a QueryResult are numbered from 2, so two fines are read at i = 2 and i = 3.
        for (int i = 2; i < r.recordCount() + 2; ++i) {
            fines::ChosenFine c;
            c.propNo = r.text(i, 0);
            c.lendDate = r.text(i, 1);
            c.marcRecNo = r.text(i, 2);
            c.location = r.text(i, 3);
            c.remark = r.text(i, 4);
            c.fineAmt = r.at(i, 5);
            c.cells.resize(11);
            f.fines << c;
            f.payable += Money::of(c.fineAmt);
        }
        // The upper limit is the sum due plus 5 fen: 4.00 gives 4.05, which is why the "too much"
        // case enters 4.06.
        f.maxPay = f.payable + Money::fromFen(5);
        f.chosenCount = int(f.fines.size());
        return f;
    }
    // The violation list of a demo reader as the list loads it.
    PaymentForm listForm(const QString &certId)
    {
        // The card number is derived from the certificate number: D0073 loses its letter, 0073 is
        // padded to 000073, and the result is R8000073.
        const QString card = QStringLiteral("R8") + certId.mid(1).rightJustified(6, u'0');
        reader(certId, card);
        PaymentForm f;
        f.what = PaymentWhat::SettleViolations;
        f.kindText = QStringLiteral("现金");
        f.certId = certId;
        f.card = f.billCard = card;
        // The list is read in a transaction of its own that ends before the job starts. The form
        // then holds a plain snapshot, which another desk can make out of date.
        DbBeginTrans();
        EXPECT_EQ(DbSelect(fines::VoltListSql(certId), f.violations), 0);
        DbCommitTrans();
        f.totalText = fines::PayableTotal(f.violations).text();
        // Read when the form is built. A case that lowers the balance afterwards leaves the old
        // figure here.
        f.balanceShown = scalar(QStringLiteral("SELECT obligate FROM reader WHERE cert_id = '%1'").arg(certId));
        return f;
    }
    // A new violation of 4.00 for D0073, paid at once.
    PaymentForm voltForm(int kind)
    {
        reader(QStringLiteral("D0073"), QStringLiteral("R8000073"));
        PaymentForm f;
        f.what = PaymentWhat::SaveViolation;
        f.kind = kind;
        f.certId = QStringLiteral("D0073");
        // The same 4.00 is also given as volt.amountText below; change both together.
        f.amount = QStringLiteral("4.00");
        f.voltTypeText = QStringLiteral("损坏书刊");
        f.paidNow = true;
        f.volt.voltCode = QStringLiteral("01");
        f.volt.amountText = QStringLiteral("4.00");
        f.volt.payNow = true;
        // Date and time are joined without a space, the same layout as the '2020-01-0100:00:00'
        // used for payment_time in this test.
        f.volt.payTime = day(0) + QStringLiteral("12:00:00");
        f.volt.state = QStringLiteral("0");
        f.volt.worker = QStringLiteral("0001");
        return f;
    }
    // Every row a payment of the reader could write.
    QString written(const QString &certId)
    {
        QStringList parts;
        // Each query sorts its rows or reads the single reader row, so equal contents give equal
        // text. The workload query has no reader condition and therefore covers the whole table.
        for (const QString &sql :
             {QStringLiteral("SELECT payment_item, payment_money, bill_no FROM deposit_account_lst WHERE cert_id = '%1' ORDER BY 3"),
              QStringLiteral("SELECT log_type, data3 FROM log_detl WHERE cert_id = '%1' ORDER BY 1, 2"),
              QStringLiteral("SELECT job_type, kind, volume, amount FROM wkr_job_qty ORDER BY 1, 2"),
              QStringLiteral("SELECT lend_date, debt_deal_flag, real_fine_amt FROM exceed_fine_lst WHERE cert_id = '%1' ORDER BY 1"),
              QStringLiteral("SELECT punish_date, volt_deal_flag, real_fine_amt FROM reader_volt_lst WHERE cert_id = '%1' ORDER BY 1"),
              QStringLiteral("SELECT debt_flag, obligate, credit_num, volt_flag FROM reader WHERE cert_id = '%1'")}) {
            const QueryResult r = check(sql.arg(certId));
            for (int i = 2; i < r.recordCount() + 2; ++i) {
                QStringList cells;
                for (int c = 0; c < r.fieldCount(); ++c)
                    cells << r.text(i, c);
                parts << cells.join(u',');
            }
            // Closes each query's part even when it returned no rows, so a row cannot pass from
            // one table's part to the next unnoticed.
            parts << QStringLiteral("/");
        }
        return parts.join(u'|');
    }
    // Clears the queue first, so an answer that an earlier case did not use cannot answer this
    // case's box. In these tests 1 agrees and 2 declines.
    static void answers(std::initializer_list<int> list)
    {
        platform::seam::clear();
        for (int a : list)
            platform::seam::queueBoxAnswer(a);
    }
};
}

// Runs the whole job for each case and checks where it stopped, what it reported, which box should
// get the focus, and that rows and transaction state are as before.
TEST_F(PaymentJobTest, RefusalsStopAtTheirStageAndWriteNothing)
{
    using fines::PayBox;
    const struct Case {
        const char *name;
        // A function rather than a finished form, because the form must be built inside the loop,
        // before setup changes the database or the rights behind it.
        std::function<PaymentForm()> form;
        std::function<void()> setup;
        std::initializer_list<int> answers;
        // The refusal is the message request itself, or "cancel" when the question was declined,
        // or the number of the missing right.
        const char *stage, *refusal;
        PayBox focus;
    } cases[] = {
        {"amount not a number", [this] { return fineForm(PaymentWhat::SettleFines, "abc"); }, nullptr, {},
         "checkForm", "E实交款额输入错误!", PayBox::Amount},
        {"points ticked without points",
         [this] {
             PaymentForm f = fineForm(PaymentWhat::SettleFines);
             f.credit = true;
             f.points = QStringLiteral("0");
             return f;
         },
         nullptr, {}, "checkForm", "E未输入抵扣积分值!", PayBox::Points},
        {"bill number used", [this] {
             PaymentForm f = fineForm(PaymentWhat::SettleFines);
             f.bill = QStringLiteral("USED");
             return f;
         },
         [this] {
             // The number is booked for a different reader, D0001, so the case also shows that a
             // bill number may not be reused across readers.
             exec(QStringLiteral("INSERT INTO deposit_account_lst (cert_id, payment_item, payment_time, payment_flag, "
                                    "payment_money, payment_type, bill_no) VALUES ('D0001', '5', '2020-01-0100:00:00', "
                                    "'1', 1, '0', 'USED')"));
         },
         {}, "checkForm", "ELT179", PayBox::Bill},
        {"question answered no", [this] { return fineForm(PaymentWhat::SettleFines); }, nullptr, {2},
         "checkForm", "cancel", PayBox::None},
        {"nothing paid", [this] { return fineForm(PaymentWhat::SettleFines, "0"); }, nullptr, {1},
         "checkForm", "E实际交款额为0,请使用“免交”!", PayBox::Amount},
        {"too much", [this] { return fineForm(PaymentWhat::SettleFines, "4.06"); }, nullptr, {1},
         "checkForm", "E实际交款额过大!", PayBox::Amount},
        {"prepayment short as shown", [this] {
             // Here the figure on screen is already short, 3.99 against 4.00, so checkForm()
             // refuses before the reader is locked.
             PaymentForm f = fineForm(PaymentWhat::SettleFines);
             f.kind = fines::PayPrepay;
             f.balanceShown = QStringLiteral("3.99");
             return f;
         },
         nullptr, {1}, "checkForm", "E读者预付款不足(3.99),不能交款!", PayBox::None},
        {"prepayment short under the lock", [this] {
             // The reverse of the case above: the shown 30.00 passes checkForm(), then the setup's
             // 3.50 is found by lockReader().
             PaymentForm f = fineForm(PaymentWhat::SettleFines);
             f.kind = fines::PayPrepay;
             return f;
         },
         [this] { exec(QStringLiteral("UPDATE reader SET obligate = 3.50 WHERE cert_id = 'D0031'")); },
         {1}, "lockReader", "E读者预付款不足(3.50),不能交款!", PayBox::None},
        {"waiver without its right", [this] { return fineForm(PaymentWhat::WaiveFines); },
         [] { setRights({"4051"}); }, {}, "checkForm", "4024", PayBox::None},
        {"waiver question answered no", [this] { return fineForm(PaymentWhat::WaiveFines); }, nullptr,
         {2}, "checkForm", "cancel", PayBox::None},
        {"list settlement without its right", [this] { return listForm(QStringLiteral("D0073")); },
         [] { setRights({"4051"}); }, {}, "checkForm", "4048", PayBox::None},
        {"list prepayment short under the lock", [this] {
             // The form takes its balance from the database first, and setup lowers the row to
             // 1.00 afterwards, so the shortage comes to light under the lock.
             PaymentForm f = listForm(QStringLiteral("D0073"));
             f.kind = fines::PayPrepay;
             return f;
         },
         [this] { exec(QStringLiteral("UPDATE reader SET obligate = 1.00 WHERE cert_id = 'D0073'")); },
         {1}, "lockReader", "ELT180", PayBox::None},
        {"violation paid at once, question answered no", [this] { return voltForm(fines::PayCash); },
         nullptr, {2}, "checkForm", "cancel", PayBox::None},
        {"violation paid from a prepayment short under the lock",
         [this] { return voltForm(fines::PayPrepay); },
         [this] { exec(QStringLiteral("UPDATE reader SET obligate = 3.00 WHERE cert_id = 'D0073'")); },
         {1}, "lockReader", "ELT180", PayBox::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Granted anew for each case, because some setups cut the rights down to 4051 alone.
        setRights({"4051", "4024", "4043", "4048"});
        PaymentForm form = c.form();
        if (c.setup)
            c.setup();
        // Taken after setup, so the rows setup changed itself are not mistaken for something the
        // payment wrote.
        const QString before = written(form.certId);
        answers(c.answers);
        PaymentJob job(form, fines::PaymentDesk::fromGlobals());
        EXPECT_EQ(job.run(), -1);
        EXPECT_EQ(job.stage, QString::fromLatin1(c.stage));
        EXPECT_EQ(job.refusal, QString::fromUtf8(c.refusal));
        EXPECT_EQ(job.focus, c.focus);
        EXPECT_FALSE(job.stored);
        EXPECT_EQ(written(form.certId), before);
        // A refusal under the lock must also end the transaction, or this desk would go on holding
        // the reader.
        EXPECT_FALSE(gblnInTrans);
        // The bill number is to be cleared when a waiver or a list settlement is declined, but
        // kept for a fine settlement or a new violation. Of the three "cancel" cases, the waiver
        // is the one that expects true.
        EXPECT_EQ(job.clearBill, QString::fromLatin1(c.refusal) == u"cancel" && form.what != PaymentWhat::SettleFines
                                     && form.what != PaymentWhat::SaveViolation);
    }
}

// The other desk commits between the window's read and this desk's lock: nothing is paid twice and no
// money is taken.
TEST_F(PaymentJobTest, ASecondDeskBetweenTheFormAndTheLock)
{
    // Each case names a commit that makes the form stale after checkForm() has passed, and the
    // later stage that has to notice it.
    const struct Case {
        const char *name;
        std::function<PaymentForm()> form;
        const char *other;  // what the other desk commits
        const char *stage, *refusal;
    } cases[] = {
        {"fines: one of the chosen fines settled", [this] { return fineForm(PaymentWhat::SettleFines); },
         "UPDATE exceed_fine_lst SET debt_deal_flag = '1' WHERE cert_id = 'D0031' AND fine_amt = 3.00",
         "writeRecords", "db"},
        {"waiver: every fine settled", [this] { return fineForm(PaymentWhat::WaiveFines); },
         "UPDATE exceed_fine_lst SET debt_deal_flag = '1' WHERE cert_id = 'D0031'; "
         "UPDATE reader SET debt_flag = 0 WHERE cert_id = 'D0031'",
         "lockReader", "E读者无未处理超期违约金记录,请检查!"},
        {"violation form: the prepayment spent", [this] { return voltForm(fines::PayPrepay); },
         "UPDATE reader SET obligate = 2.00 WHERE cert_id = 'D0073'", "lockReader", "ELT180"},
        {"violation list: a penalty settled", [this] { return listForm(QStringLiteral("D0071")); },
         "UPDATE reader_volt_lst SET volt_deal_flag = '0' WHERE cert_id = 'D0071' AND volt_deal_flag = '2' "
         "AND punish_date = (SELECT min(punish_date) FROM reader_volt_lst WHERE cert_id = 'D0071' AND volt_deal_flag = '2')",
         "lockReader", "E违章记录已被其他操作修改,请重新处理!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PaymentJob job(c.form(), fines::PaymentDesk::fromGlobals());
        answers({1});
        // Calls the stages one by one instead of run(), which leaves a gap between the form check
        // and the lock for the other desk to act in.
        ASSERT_EQ(job.checkForm(), 0);
        // Runs on the second connection and commits there, so this desk's next read sees the
        // change. An empty string means the statements succeeded.
        ASSERT_EQ(testsupport::runOn(otherDesk(), QStringLiteral("begin; %1; commit").arg(QString::fromUtf8(c.other))),
                  QString());
        // Taken after the other desk's commit, so what follows measures this desk's writes alone.
        const QString before = written(job.form.certId);
        // writeRecords() runs just when lockReader() succeeded. In the first case the reader's
        // stored debt is still 4.00, so the lock passes and the missing 3.00 fine shows up while
        // writing.
        const char *stopped = job.lockReader() < 0 ? "lockReader" : job.writeRecords() < 0 ? "writeRecords" : "none";
        EXPECT_STREQ(stopped, c.stage);
        EXPECT_EQ(job.refusal, QString::fromUtf8(c.refusal));
        EXPECT_EQ(job.outcome, fines::PayOutcome::Recorded);  // no payment was asked for
        // For the case that fails in writeRecords(), this also proves that the 1.00 fine, still
        // open, was not left half settled.
        EXPECT_EQ(written(job.form.certId), before);
        EXPECT_FALSE(gblnInTrans);
    }
    EXPECT_EQ(basZE1Main::gdblCurDebt, Money()) << "the waiver found nothing left";
}
