// Settling and waiving overdue fines in the fine dialog: the rows each case leaves in the fine list,
// the reader, the cash book, the points, the operation log and the workload; the checks that refuse;
// two desks on one reader; the universal-card upload; the receipts.
#include "deskfixture.h"
#include "modalscript.h"
#include "ownrows.h"
#include "press.h"
#include "tickafterkeys.h"

#include "controls/spreadsheet.h"
#include "desk/deskglobals.h"
#include "desk/upcalls.h"
#include "fines/frmLendFine.h"
#include "printing/printwindows.h"
#include "printing/seams.h"
#include "readerid/readerrecord.h"
#include "readerid/universalcard.h"
#include "runtime/basLibCommon.h"
#include "unicardserver.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <libpq-fe.h>
#include <functional>

using namespace basLibCommon;
using testsupport::boxTexts;

namespace {
class SettleTest : public testsupport::DeskTest
{
protected:
    void SetUp() override
    {
        m_caches = CodeTables | CreditTypes | OperLocations;
        DeskTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        using namespace basZE1Main;
        setRights({"4051", "4024", "4043"});
        gintPayMode = 0;
        gintOpenPay = 1;
        gintCard = 0;
        gintPrtExceed = 0;
        gintGeneralRedr = 0;
        gintGeneralState = 0;
        gstrCardPay = gstrAliPay = gstrTenPay = gstrUnionPay = gstrOtherPay = QString();
        // the demo's own workload counters of worker 0001 stay; these tests count what they add
        exec(testsupport::markRows(QStringLiteral("wkr_job_qty")));
        gstrCurCertId = gstrSeekCertId = QStringLiteral("D0031");
        gstrSeekRedrCertId = QStringLiteral("R8000031");
        stamp = day(0) + QStringLiteral("12:00:00");
        defaultBill = QStringLiteral("0001") + QString(day(0)).remove(u'-') + QStringLiteral("120000");
    }
    void TearDown() override
    {
        frmLendFine::unload();
        DbRollback();
        DeskTest::TearDown();
    }
    // D0031 owes 1.00, 2.00 and 3.00 on three loans of one copy.
    void threeFines()
    {
        exec(QStringLiteral("UPDATE exceed_fine_lst SET fine_amt = 1.00 WHERE cert_id = 'D0031'"));
        exec(QStringLiteral(
            "INSERT INTO exceed_fine_lst (cert_id, prop_no, lend_date, time_unit, ret_date, norm_ret_date, rule_no_f, "
            "location_f, real_fine_amt, fine_amt, debt_deal_flag) "
            "SELECT cert_id, prop_no, replace(lend_date, '09:00:00', '09:00:0' || n), time_unit, ret_date, norm_ret_date, "
            "rule_no_f, location_f, 0, n, '0' FROM exceed_fine_lst, (VALUES (2), (3)) v(n) WHERE cert_id = 'D0031'"));
        exec(QStringLiteral("UPDATE reader SET debt_flag = 6.00 WHERE cert_id = 'D0031'"));
    }
    frmLendFine *open(const char *debt)
    {
        basZE1Main::gdblCurDebt = Money::parse(QLatin1String(debt));
        bool flag = true;
        frmLendFine *f = frmLendFine::instance();
        f->initShowForm(flag);
        EXPECT_FALSE(flag);
        platform::seam::clear();
        return f;
    }
    // Sets the amount and the pay kind, answers the boxes in order and settles.
    void settle(frmLendFine *f, const char *amount, int kind, std::initializer_list<int> answers)
    {
        f->cboFineType->setCurrentIndex(kind);
        platform::seam::clear();
        f->txtTrueFineExceed->setText(QLatin1String(amount));
        for (int a : answers)
            platform::seam::queueBoxAnswer(a);
        f->cmdOK_Click();
    }
    QString rows(const QString &sql)
    {
        const QueryResult r = check(sql);
        QStringList out;
        for (int i = 2; i < r.recordCount() + 2; ++i) {
            QStringList cells;
            for (int c = 0; c < r.fieldCount(); ++c)
                cells << r.text(i, c);
            out << cells.join(u',');
        }
        return out.join(u'|');
    }
    QString fines() { return rows("SELECT fine_amt, real_fine_amt, debt_deal_flag, bill_no FROM exceed_fine_lst WHERE cert_id = 'D0031' ORDER BY fine_amt"); }
    QString cash() { return rows("SELECT payment_item, payment_type, payment_money, bill_no FROM deposit_account_lst WHERE cert_id = 'D0031' ORDER BY bill_no"); }
    QString work()
    {
        return rows("SELECT job_type, kind, volume, amount FROM " + testsupport::rowsSinceMark("wkr_job_qty")
                    + " WHERE job_type IN ('415', '419') ORDER BY job_type");
    }
    QString logs() { return rows("SELECT data3 FROM log_detl WHERE log_type = '42012' ORDER BY data3"); }
    QString reader() { return rows("SELECT debt_flag, obligate, credit_num FROM reader WHERE cert_id = 'D0031'"); }
    // The text a box shows for a request.
    static QString shown(const QString &request)
    {
        QString text = GetMsgText(request);
        if (text == request)
            text = text.mid(1);
        return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    // The dialog on screen and active, as staff meet it.
    static void onScreen(frmLendFine *f)
    {
        f->show();
        f->activateWindow();
        QApplication::setActiveWindow(f);
        QApplication::processEvents();
    }
    // Text typed into a box as the keyboard types it, over what it held.
    static void typeInto(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    // A button clicked with the mouse, the boxes it raises answered in order.
    static void press(QPushButton *button, std::initializer_list<int> answers)
    {
        platform::seam::clear();
        for (int a : answers)
            platform::seam::queueBoxAnswer(a);
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    // The three fines again from the demo's rows, nothing booked yet, and the dialog on screen.
    frmLendFine *threeFinesOnScreen()
    {
        exec(QStringLiteral("DELETE FROM exceed_fine_lst WHERE cert_id = 'D0031' AND lend_date NOT LIKE '%09:00:00'"));
        exec(QStringLiteral("UPDATE exceed_fine_lst SET debt_deal_flag = '0' WHERE cert_id = 'D0031'"));
        exec(QStringLiteral("DELETE FROM deposit_account_lst WHERE cert_id = 'D0031'"));
        threeFines();
        frmLendFine *f = open("6.00");
        onScreen(f);
        return f;
    }
    // The demo's one fine of 4.00, the stored debt matching it.
    void oneFine() { exec(QStringLiteral("UPDATE reader SET debt_flag = 4.00 WHERE cert_id = 'D0031'")); }
    bool nothingWritten() { return cash().isEmpty() && work().isEmpty() && logs().isEmpty(); }

    QString stamp, defaultBill;
};
}

TEST_F(SettleTest, SettlingByAmountEntered)
{
    const struct {
        const char *amount;
        std::initializer_list<int> answers;
        const char *fines, *cash, *work, *box;
    } cases[] = {
        {"6.00", {1}, "1.00,1.00,1,B|2.00,2.00,1,B|3.00,3.00,1,B", "5,0,6.00,B", "415,3,3,6.00", ""},
        {"3.00", {1}, "1.00,0.50,1,B|2.00,1.00,1,B|3.00,1.50,1,B", "5,0,3.00,B|6,0,3.00,BC", "415,3,3,3.00|419,3,3,3.00", ""},
        {"5.95", {1}, "1.00,0.99,1,B|2.00,1.98,1,B|3.00,2.98,1,B", "5,0,5.95,B|6,0,0.05,BC", "415,3,3,5.95|419,3,3,0.05", ""},
        {"6.05", {1, 1}, "1.00,1.01,1,B|2.00,2.02,1,B|3.00,3.02,1,B", "5,0,6.05,B", "415,3,3,6.05",
         "Q实际交款额超过最大可交款额,是否继续?"},
        // half a yuan written without its 0
        {".5", {1}, "1.00,0.08,1,B|2.00,0.17,1,B|3.00,0.25,1,B", "5,0,0.50,B|6,0,5.50,BC", "415,3,3,0.50|419,3,3,5.50", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.amount);
        threeFines();
        frmLendFine *f = open("6.00");
        f->txtBillNo->setText(QStringLiteral(" b "));
        settle(f, c.amount, 0, c.answers);
        EXPECT_EQ(fines(), QString::fromUtf8(c.fines));
        EXPECT_EQ(cash(), QString::fromUtf8(c.cash));
        EXPECT_EQ(work(), QString::fromUtf8(c.work));
        EXPECT_EQ(reader(), QStringLiteral("0.00,30.00,120"));
        EXPECT_EQ(check("SELECT 1 FROM log_detl WHERE log_type = '42012' AND data2 = 'B'").recordCount(), 3);
        EXPECT_EQ(boxTexts().contains(QStringLiteral("实际交款额超过最大可交款额,是否继续?")), *c.box != 0);
        EXPECT_EQ(basZE1Main::gdblCurDebt, Money());
        EXPECT_FALSE(gblnInTrans);
        EXPECT_FALSE(frmLendFine::exists());
        // the next case starts from the demo's rows again (a dialog left open would hold them)
        frmLendFine::unload();
        DbRollback();
        exec(QStringLiteral("DELETE FROM exceed_fine_lst WHERE cert_id = 'D0031' AND lend_date NOT LIKE '%09:00:00'"));
        exec(QStringLiteral("UPDATE exceed_fine_lst SET debt_deal_flag = '0', bill_no = NULL WHERE cert_id = 'D0031'"));
        exec(QStringLiteral("DELETE FROM deposit_account_lst WHERE cert_id = 'D0031'"));
        exec(QStringLiteral("DELETE FROM log_detl WHERE log_type = '42012'"));
        exec(testsupport::markRows(QStringLiteral("wkr_job_qty")));
    }
    EXPECT_EQ(logs(), QString());
}

TEST_F(SettleTest, RefusalsWriteNothing)
{
    threeFines();
    const struct {
        const char *amount;
        int kind;
        const char *bill;
        const char *box;
    } cases[] = {
        {"6.06", 0, "", "E实际交款额过大!"},
        {"0.00", 0, "", "E实际交款额为0,请使用“免交”!"},
        {"abc", 0, "", "E实交款额输入错误!"},
        {"", 0, "", "E实交款额输入错误!"},
        {".", 0, "", "E实交款额输入错误!"},
        {"-1", 0, "", "E实交款额输入错误!"},
        {"1e3", 0, "", "E实交款额输入错误!"},
        {"12345678901234567890", 0, "", "E实交款额输入错误!"},
        {"6.00", 2, "", "E读者预付款不足(5.99),不能交款!"},
        {"6.00", 0, "USED", "ELT179"},
    };
    exec(QStringLiteral("INSERT INTO deposit_account_lst (cert_id, payment_item, payment_time, payment_flag, payment_money, "
                        "payment_type, bill_no) VALUES ('D0001', '5', '2020-01-0100:00:00', '1', 1, '0', 'USED')"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.amount);
        frmLendFine *f = open("6.00");
        if (c.kind == 2)
            f->lblOB->setText(QStringLiteral("5.99"));
        f->txtBillNo->setText(QString::fromLatin1(c.bill));
        settle(f, c.amount, c.kind, {1});
        EXPECT_EQ(testsupport::lastBoxText(), shown(QString::fromUtf8(c.box)));
        EXPECT_TRUE(frmLendFine::exists());
        EXPECT_TRUE(nothingWritten());
        EXPECT_EQ(rows("SELECT count(*) FROM exceed_fine_lst WHERE cert_id = 'D0031' AND debt_deal_flag = '0'"), "3");
        frmLendFine::unload();
        DbRollback();
    }
}

TEST_F(SettleTest, BillNumbers)
{
    const struct {
        QString typed, stored;
    } cases[] = {
        {QString(), defaultBill},
        {QStringLiteral("d0031"), defaultBill},
        {QStringLiteral("R8000031"), defaultBill},
        {QStringLiteral(" ab1 "), QStringLiteral("AB1")},
        // 80 GBK bytes with the signs a form or a statement would trip on
        {QStringLiteral("票据&%'") + QString(73, u'9'), QStringLiteral("票据&%'") + QString(73, u'9')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        oneFine();
        frmLendFine *f = open("4.00");
        f->txtBillNo->setText(c.typed);
        settle(f, "4.00", 0, {1});
        EXPECT_EQ(rows("SELECT bill_no FROM deposit_account_lst WHERE cert_id = 'D0031'"), c.stored);
        EXPECT_EQ(rows("SELECT bill_no FROM exceed_fine_lst WHERE cert_id = 'D0031'"), c.stored);
        exec(QStringLiteral("UPDATE exceed_fine_lst SET debt_deal_flag = '0' WHERE cert_id = 'D0031'"));
        exec(QStringLiteral("DELETE FROM deposit_account_lst WHERE cert_id = 'D0031'"));
    }
}

TEST_F(SettleTest, PointsAndPrepayment)
{
    threeFines();
    // 100 points are worth 1.00: 5.00 in cash, points split 17 / 33 / the rest 50
    frmLendFine *f = open("6.00");
    f->chkCredit->setChecked(true);
    f->txtCredit->setText(QStringLiteral("100"));
    f->lblRemark->setText(QStringLiteral("1.00"));
    f->txtBillNo->setText(QStringLiteral("P1"));
    settle(f, "6.00", 0, {1});
    EXPECT_EQ(fines(), QStringLiteral("1.00,0.83,1,P1|2.00,1.67,1,P1|3.00,2.50,1,P1"));
    EXPECT_EQ(cash(), QStringLiteral("5,0,5.00,P1|6,3,1.00,P1F"));
    EXPECT_EQ(rows("SELECT credit_code, credit_num, credit_cont FROM reader_credit_detl WHERE cert_id = 'D0031'"),
              QStringLiteral("900002,-100,积分抵扣超期违约金1.00"));
    EXPECT_EQ(reader(), QStringLiteral("0.00,30.00,20"));
    EXPECT_EQ(work(), QStringLiteral("415,3,3,6.00|419,3,3,1.00"));
    EXPECT_EQ(rows("SELECT data3 FROM log_detl WHERE log_type = '42012' AND data3 LIKE '应交:1.00%'"),
              QStringLiteral("应交:1.00,实交:0.83～使用17积分抵扣"));

    // the prepayment: lowered from the value read under the lock, not from the one on screen
    exec(QStringLiteral("UPDATE exceed_fine_lst SET debt_deal_flag = '0' WHERE cert_id = 'D0031'"));
    exec(QStringLiteral("UPDATE reader SET debt_flag = 6.00 WHERE cert_id = 'D0031'"));
    f = open("6.00");
    exec(QStringLiteral("UPDATE reader SET obligate = 40.00 WHERE cert_id = 'D0031'"));  // another desk paid in
    f->txtBillNo->setText(QStringLiteral("P2"));
    settle(f, "6.00", 2, {1});
    EXPECT_EQ(reader(), QStringLiteral("0.00,34.00,20"));
    EXPECT_EQ(rows("SELECT payment_type, payment_money FROM deposit_account_lst WHERE bill_no = 'P2'"), "2,6.00");
}

// Points typed past the reader's points and settled before the timer looked at them: the settlement
// stops with the box, the points cut to his and the amount to take shown anew; settled then, the book
// holds what the screen showed. Points another desk spent meanwhile are refused under the lock.
TEST_F(SettleTest, PointsBeyondWhatTheReaderHoldsAreRefused)
{
    oneFine();
    frmLendFine *f = open("4.00");
    onScreen(f);
    testsupport::clickBox(f->chkCredit);
    ASSERT_TRUE(f->chkCredit->isChecked());
    typeInto(f->txtCredit, QStringLiteral("20"));
    QTest::qWait(300);
    ASSERT_EQ(f->lblRemark->text(), QStringLiteral("0.20"));
    typeInto(f->txtBillNo, QStringLiteral("q1"));
    // 500 typed and 结算 clicked before the next tick
    typeInto(f->txtCredit, QStringLiteral("500"));
    press(f->cmdOK, {1});
    EXPECT_EQ(boxTexts(), QStringList{shown(QStringLiteral("E抵扣积分超过读者当前积分(120),请重新输入"))});
    EXPECT_EQ(f->txtCredit->text(), QStringLiteral("120"));
    EXPECT_EQ(f->lblRemark->text(), QStringLiteral("1.20"));
    EXPECT_EQ(f->lblPrint->text(), QStringLiteral("本次实际支付(元)：2.80"));
    EXPECT_TRUE(nothingWritten());
    EXPECT_EQ(reader(), QStringLiteral("4.00,30.00,120"));

    // another desk spends points before this one settles: refused under the lock, nothing written
    exec(QStringLiteral("UPDATE reader SET credit_num = 50 WHERE cert_id = 'D0031'"));
    press(f->cmdOK, {1});
    EXPECT_EQ(testsupport::lastBoxText(), shown(QStringLiteral("E抵扣积分超过读者当前积分(50),请重新输入")));
    EXPECT_TRUE(frmLendFine::exists());
    EXPECT_TRUE(nothingWritten());
    EXPECT_FALSE(gblnInTrans);
    exec(QStringLiteral("UPDATE reader SET credit_num = 120 WHERE cert_id = 'D0031'"));

    press(f->cmdOK, {1});
    EXPECT_EQ(cash(), QStringLiteral("5,0,2.80,Q1|6,3,1.20,Q1F"));
    EXPECT_EQ(reader(), QStringLiteral("0.00,30.00,0"));
}

// The points box unticked by any path (the reload after a waiver or a recompute, a click, too few
// points) books no points: the cash book holds the cash taken and the reader keeps his points.
// Points scanned into the points box, where the focus is once the box is ticked: its tick, which writes
// the box afresh, waits for the whole number and values it then.
TEST_F(SettleTest, ThePointsTickWaitsForANumberBeingScanned)
{
    frmLendFine *f = threeFinesOnScreen();
    testsupport::clickBox(f->chkCredit);
    ASSERT_TRUE(f->chkCredit->isChecked());
    ASSERT_GE(f->lblCredit->text().toLongLong(), 100);
    testsupport::expectEveryTickLeavesAScanWhole(f, f->txtCredit, QStringLiteral("0100"));
    ASSERT_TRUE(f->tmrCredit->isActive());
    QTest::qWait(300);
    EXPECT_EQ(f->txtCredit->text(), QStringLiteral("100"));
    EXPECT_EQ(f->lblRemark->text(), QStringLiteral("1.00"));
}

TEST_F(SettleTest, PointsCountOnlyWhileTheBoxIsTicked)
{
    const QString detail = QStringLiteral("SELECT count(*) FROM reader_credit_detl WHERE cert_id = 'D0031'");
    const struct {
        const char *name;
        const char *between;  // what happens after 100 points are typed
        const char *cashBook;  // "" : the cash taken alone, under M1
    } cases[] = {
        {"waiver", "waive", "5,0,1.00,M1|6,0,5.00,W1"},
        {"recompute", "recompute", ""},
        {"unticked by a click", "untick", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        frmLendFine *f = threeFinesOnScreen();
        testsupport::clickBox(f->chkCredit);
        typeInto(f->txtCredit, QStringLiteral("100"));
        QTest::qWait(300);
        ASSERT_EQ(f->lblRemark->text(), QStringLiteral("1.00"));
        const QString between = QLatin1String(c.between);
        if (between == u"waive") {
            // the 2.00 and 3.00 waived: the 1.00 clicked off first
            ASSERT_EQ(f->spdFine->text(frmLendFine::ColFine, 1), QStringLiteral("1.00"));
            testsupport::clickCell(*f->spdFine, 2, 1);
            ASSERT_EQ(f->txtAllowFine->text(), QStringLiteral("5.00"));
            typeInto(f->txtBillNo, QStringLiteral("w1"));
            press(f->cmdCancelExceed, {1});
            ASSERT_EQ(f->spdFine->maxRows(), 1);
        } else if (between == u"recompute") {
            testsupport::doubleClickCell(*f->spdFine, 2, 1);
            ASSERT_EQ(f->spdFine->maxRows(), 3);
        } else {
            testsupport::clickBox(f->chkCredit);
        }
        ASSERT_TRUE(frmLendFine::exists());
        EXPECT_FALSE(f->chkCredit->isChecked());
        QTest::qWait(300);
        const QString amount = f->txtTrueFineExceed->text();
        EXPECT_EQ(f->lblPrint->text(), QStringLiteral("本次实际支付(元)： ") + amount);
        typeInto(f->txtBillNo, QStringLiteral("m1"));
        press(f->cmdOK, {1});
        EXPECT_FALSE(frmLendFine::exists()) << qPrintable(boxTexts().join(u'|'));
        // the cash taken booked as cash, no points' row
        EXPECT_EQ(rows("SELECT payment_item, payment_type, payment_money, bill_no FROM deposit_account_lst "
                       "WHERE cert_id = 'D0031' AND payment_item = '5'"),
                  QStringLiteral("5,0,") + amount + QStringLiteral(",M1"));
        EXPECT_EQ(scalar("SELECT count(*) FROM deposit_account_lst WHERE cert_id = 'D0031' AND bill_no LIKE '%F'"), "0");
        if (*c.cashBook)
            EXPECT_EQ(cash(), QString::fromLatin1(c.cashBook));
        EXPECT_EQ(reader(), QStringLiteral("0.00,30.00,120"));
        EXPECT_EQ(scalar(detail), "0");
        DbRollback();
    }

    // too few points to spend any: the box says so and stays clear, and nothing of points is booked
    exec(QStringLiteral("UPDATE exceed_fine_lst SET debt_deal_flag = '0' WHERE cert_id = 'D0031'"));
    exec(QStringLiteral("DELETE FROM deposit_account_lst WHERE cert_id = 'D0031'"));
    exec(QStringLiteral("UPDATE reader SET credit_num = 5, debt_flag = 6.00 WHERE cert_id = 'D0031'"));
    frmLendFine *f = open("6.00");
    onScreen(f);
    testsupport::clickBox(f->chkCredit);
    EXPECT_EQ(testsupport::lastBoxText(), shown(QStringLiteral("E积分不足")));
    EXPECT_FALSE(f->chkCredit->isChecked());
    EXPECT_FALSE(f->txtCredit->isEnabled());
    EXPECT_EQ(f->lblRemark->text(), QStringLiteral("0"));
    typeInto(f->txtBillNo, QStringLiteral("m2"));
    press(f->cmdOK, {1});
    EXPECT_EQ(cash(), QStringLiteral("5,0,6.00,M2"));
    EXPECT_EQ(scalar(detail), "0");
}

// A press that slips onto the next cell or is dragged off the list changes the choice without a
// click: the dialog counts it again at once, so the money taken is that of the fines it closes, each
// paid in full, and 结算 with totals of another choice would be refused.
TEST_F(SettleTest, TheFinesSettledAreTheFinesCounted)
{
    const struct {
        const char *name;
        std::function<void(controls::SpreadSheet &)> gesture;
    } cases[] = {
        {"slipped onto the next row", [](controls::SpreadSheet &s) { testsupport::pressSlipsTo(s, 2, 1, 2, 2); }},
        {"dragged off the list", [](controls::SpreadSheet &s) { testsupport::pressDraggedOff(s, 2, 3); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        frmLendFine *f = threeFinesOnScreen();
        c.gesture(*f->spdFine);
        QApplication::processEvents();
        Money chosen;
        int count = 0;
        for (int r = 1; r <= f->spdFine->maxRows(); ++r) {
            const bool on = f->spdFine->rowSelected(r);
            if (on) {
                chosen += Money::parse(f->spdFine->text(frmLendFine::ColFine, r));
                ++count;
            }
            EXPECT_EQ(f->spdFine->text(0, r).endsWith(QStringLiteral("★")), on) << r;
        }
        EXPECT_EQ(f->txtAllowFine->text(), chosen.text());
        EXPECT_EQ(f->m_intCount, count);
        typeInto(f->txtBillNo, QStringLiteral("s1"));
        press(f->cmdOK, {1});
        ASSERT_FALSE(frmLendFine::exists()) << qPrintable(boxTexts().join(u'|'));
        // each fine closed paid in full, the money taken theirs, the others still open
        EXPECT_EQ(scalar("SELECT count(*) FROM exceed_fine_lst WHERE cert_id = 'D0031' AND debt_deal_flag = '1' "
                         "AND real_fine_amt <> fine_amt"),
                  "0");
        EXPECT_EQ(scalar("SELECT COALESCE(SUM(fine_amt), 0) FROM exceed_fine_lst WHERE cert_id = 'D0031' AND debt_deal_flag = '1'"),
                  chosen.text());
        EXPECT_EQ(cash(), QStringLiteral("5,0,") + chosen.text() + QStringLiteral(",S1"));
        EXPECT_EQ(scalar("SELECT debt_flag FROM reader WHERE cert_id = 'D0031'"), (Money::fromFen(600) - chosen).text());
        DbRollback();
    }
}

TEST_F(SettleTest, NoDebtLeftAtTheLockClosesTheDialog)
{
    oneFine();
    frmLendFine *f = open("4.00");
    exec(QStringLiteral("UPDATE reader SET debt_flag = 0 WHERE cert_id = 'D0031'"));
    settle(f, "4.00", 0, {1});
    EXPECT_EQ(testsupport::lastBoxText(), shown(QStringLiteral("E读者无未处理超期违约金记录,请检查!")));
    EXPECT_EQ(basZE1Main::gdblCurDebt, Money());
    EXPECT_FALSE(frmLendFine::exists());
    EXPECT_TRUE(nothingWritten());
}

TEST_F(SettleTest, WaivingTheSelectedFines)
{
    threeFines();
    frmLendFine *f = open("6.00");
    f->txtBillNo->setText(QStringLiteral("w1"));
    f->txtRemark->setText(QStringLiteral("证明"));
    platform::seam::queueBoxAnswer(1);
    f->cmdCancelExceed_Click();
    EXPECT_EQ(boxTexts(), QStringList{shown(QStringLiteral("WLT285"))});
    EXPECT_EQ(fines(), QStringLiteral("1.00,0.00,1,W1|2.00,0.00,1,W1|3.00,0.00,1,W1"));
    EXPECT_EQ(rows("SELECT payment_item, payment_type, payment_flag, payment_money, bill_no, remark FROM deposit_account_lst "
                   "WHERE cert_id = 'D0031'"),
              QStringLiteral("6,0,1,6.00,W1,证明"));
    EXPECT_EQ(logs(), QStringLiteral("应交:1.00,实交:0|应交:2.00,实交:0|应交:3.00,实交:0"));
    EXPECT_EQ(work(), QStringLiteral("419,3,3,6.00"));
    EXPECT_EQ(reader(), QStringLiteral("0.00,30.00,120"));
    EXPECT_FALSE(gblnInTrans);  // the reload found nothing left
}

// After a waiver the dialog stays up with the focus in the bill box, whether fines are left or not, so
// the next scan and its Return press no button.
TEST_F(SettleTest, AfterAWaiverTheFocusIsInTheBillBox)
{
    const struct {
        const char *name;
        std::initializer_list<int> kept;  // rows clicked off before waiving
        int left;
    } cases[] = {{"one of three waived", {2, 3}, 2}, {"all three waived", {}, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM exceed_fine_lst WHERE cert_id = 'D0031' AND lend_date NOT LIKE '%09:00:00'"));
        exec(QStringLiteral("UPDATE exceed_fine_lst SET debt_deal_flag = '0' WHERE cert_id = 'D0031'"));
        threeFines();
        frmLendFine *f = open("6.00");
        f->show();
        f->activateWindow();
        QApplication::setActiveWindow(f);
        QApplication::processEvents();
        // the others clicked off, as staff choose them
        for (int r : c.kept)
            testsupport::clickCell(*f->spdFine, 1, r);
        f->txtBillNo->setText(QString::fromLatin1(c.name).left(3).toUpper() + QString::number(c.left));
        f->cmdCancelExceed->setFocus();
        platform::seam::queueBoxAnswer(1);
        f->cmdCancelExceed_Click();
        ASSERT_TRUE(frmLendFine::exists());
        ASSERT_EQ(f->spdFine->maxRows(), c.left) << qPrintable(boxTexts().join(u'|'));
        QApplication::processEvents();
        EXPECT_TRUE(f->txtBillNo->hasFocus())
            << qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("(none)"));
        frmLendFine::unload();
        DbRollback();
    }
}

// A bill number already in the cash book sends the focus to the bill box, from the button pressed.
TEST_F(SettleTest, AUsedBillNumberPutsTheFocusInTheBillBox)
{
    exec(QStringLiteral("INSERT INTO deposit_account_lst (cert_id, payment_item, payment_time, payment_flag, payment_money, "
                        "payment_type, bill_no) VALUES ('D0001', '5', '2020-01-0100:00:00', '1', 1, '0', 'USED')"));
    oneFine();
    for (bool waiver : {false, true}) {
        SCOPED_TRACE(waiver ? "waiver" : "settlement");
        frmLendFine *f = open("4.00");
        f->show();
        f->activateWindow();
        QApplication::setActiveWindow(f);
        QApplication::processEvents();
        f->txtBillNo->setText(QStringLiteral("used"));
        QPushButton *pressed = waiver ? f->cmdCancelExceed : f->cmdOK;
        pressed->setFocus();
        platform::seam::queueBoxAnswer(1);
        pressed->click();
        EXPECT_EQ(testsupport::lastBoxText(), shown(QStringLiteral("ELT179")));
        QApplication::processEvents();
        EXPECT_TRUE(f->txtBillNo->hasFocus())
            << qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("(none)"));
        EXPECT_TRUE(nothingWritten());
        frmLendFine::unload();
        DbRollback();
    }
}

TEST_F(SettleTest, RightsAndTheWaiverQuestion)
{
    setRights({"4024"});
    frmLendFine *f = open("6.00");
    settle(f, "4.00", 0, {});
    EXPECT_EQ(boxTexts().join(u'|').contains(QStringLiteral("4051")), true) << boxTexts().join(u'|').toStdString();
    setRights({"4051"});
    platform::seam::clear();
    f->cmdCancelExceed_Click();
    EXPECT_TRUE(boxTexts().join(u'|').contains(QStringLiteral("4024")));
    setRights({"4024"});
    platform::seam::clear();
    f->txtBillNo->setText(QStringLiteral("X"));
    platform::seam::queueBoxAnswer(2);
    f->cmdCancelExceed_Click();
    EXPECT_EQ(f->txtBillNo->text(), QString());
    EXPECT_TRUE(nothingWritten());
    EXPECT_EQ(rows("SELECT debt_deal_flag FROM exceed_fine_lst WHERE cert_id = 'D0031'"), "0");
}

TEST_F(SettleTest, TwoDesksOnOneReader)
{
    // the other desk holds the reader: told so, nothing written
    oneFine();
    frmLendFine *f = open("4.00");
    PGconn *other = otherDesk();
    ASSERT_EQ(testsupport::runOn(other, QStringLiteral("begin; select 1 from reader where cert_id = 'D0031' for update")),
              QString());
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        testsupport::runOn(other, QStringLiteral("commit"));
    });
    settle(f, "4.00", 0, {1});
    release.join();
    EXPECT_FALSE(boxTexts().isEmpty());
    EXPECT_TRUE(nothingWritten());
    EXPECT_TRUE(f->cmdOK->isEnabled());

    // the other desk settled the fine meanwhile: this stale list takes nothing a second time
    exec(QStringLiteral("UPDATE exceed_fine_lst SET debt_deal_flag = '1' WHERE cert_id = 'D0031'"));
    platform::seam::clear();
    settle(f, "4.00", 0, {1});
    EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("数据库操作失败!"));
    EXPECT_EQ(rows("SELECT debt_deal_flag FROM exceed_fine_lst WHERE cert_id = 'D0031'"), "1");
    EXPECT_TRUE(nothingWritten());
    EXPECT_FALSE(gblnInTrans);
}

TEST_F(SettleTest, UniversalCardUploadAfterTheCommit)
{
    basZE1Main::gintGeneralRedr = -1;
    basZE1Main::gintGeneralState = 3;
    basZE1Main::gstrGeneralLibCode = QStringLiteral("LIB9");
    for (const char *mode : {"accept", "refuse"}) {
        SCOPED_TRACE(mode);
        testsupport::UnicardServer server{QString::fromLatin1(mode)};
        ASSERT_TRUE(server.running());
        basZE1Main::gstrGeneralUrl = server.baseUrl();
        oneFine();
        frmLendFine *f = open("4.00");
        f->txtBillNo->setText(QString::fromLatin1(mode));
        settle(f, "4.00", 0, {1, 1});
        EXPECT_EQ(rows("SELECT debt_deal_flag FROM exceed_fine_lst WHERE cert_id = 'D0031'"), "1");
        ASSERT_EQ(server.requests().size(), 1);
        EXPECT_EQ(server.requests()[0].page, basLTFunc::GeneralPageDeal);
        const QString queued = rows("SELECT error_id, error_string FROM lt_up_error WHERE error_id = '3'");
        if (QLatin1String(mode) == QLatin1String("accept")) {
            EXPECT_EQ(queued, QString());
        } else {
            EXPECT_EQ(testsupport::lastBoxText().left(shown(QStringLiteral("ELT177")).size() + 1),
                      shown(QStringLiteral("ELT177")) + u'\n');
            EXPECT_TRUE(queued.startsWith(QStringLiteral("3,")) && queued.contains(QStringLiteral("D0031"))) << queued.toStdString();
        }
        exec(QStringLiteral("UPDATE exceed_fine_lst SET debt_deal_flag = '0' WHERE cert_id = 'D0031'"));
    }
}

TEST_F(SettleTest, ReceiptsGoToTheSlipWindow)
{
    QList<std::pair<basLibCommon::PrtTable, QString>> slips;
    printing::Seams().ShowSlip = [&](const basLibCommon::PrtTable &t, const QString &name) { slips.append({t, name}); };
    threeFines();
    basZE1Main::gintPrtExceed = 1;
    frmLendFine *f = open("6.00");
    f->txtBillNo->setText(QStringLiteral("R1"));
    settle(f, "3.00", 0, {1});
    ASSERT_EQ(slips.size(), 1);
    EXPECT_EQ(slips[0].second, QStringLiteral("超期违约金收款单"));
    using namespace printing::ExceedFineCol;
    const basLibCommon::PrtTable &t = slips[0].first;
    ASSERT_EQ(t.rowBound(), 3);
    ASSERT_EQ(t.colBound(), Kind);
    EXPECT_FALSE(t.at(0, 1).isValid());
    EXPECT_FALSE(t.at(1, 0).isValid());
    QStringList paid;
    for (int r = 1; r <= 3; ++r)
        paid << t.text(r, FineDue) + u':' + t.text(r, Paid);
    paid.sort();
    EXPECT_EQ(paid.join(u','), QStringLiteral("1.00:0.50,2.00:1.00,3.00:1.50"));
    QStringList tail;
    for (int c = Name; c <= Kind; ++c)
        tail << t.text(1, c);
    EXPECT_EQ(tail.join(u','), QStringLiteral("韩冬,D0031,R1,0001,R8000031,ExceedFine"));
    EXPECT_EQ(t.text(2, PropNo), rows("SELECT prop_no FROM exceed_fine_lst WHERE cert_id = 'D0031' LIMIT 1"));

    // the waiver's slip; none when receipts are off
    exec(QStringLiteral("UPDATE exceed_fine_lst SET debt_deal_flag = '0' WHERE cert_id = 'D0031'"));
    exec(QStringLiteral("UPDATE reader SET debt_flag = 6.00 WHERE cert_id = 'D0031'"));
    f = open("6.00");
    f->txtBillNo->setText(QStringLiteral("R2"));
    platform::seam::queueBoxAnswer(1);
    f->cmdCancelExceed_Click();
    ASSERT_EQ(slips.size(), 2);
    EXPECT_EQ(slips[1].second, QStringLiteral("超期违约金免交单"));
    EXPECT_EQ(slips[1].first.text(3, Paid), QStringLiteral("0"));
    basZE1Main::gintPrtExceed = 0;
    exec(QStringLiteral("UPDATE exceed_fine_lst SET debt_deal_flag = '0' WHERE cert_id = 'D0031'"));
    exec(QStringLiteral("UPDATE reader SET debt_flag = 6.00 WHERE cert_id = 'D0031'"));
    f = open("6.00");
    f->txtBillNo->setText(QStringLiteral("R3"));
    settle(f, "6.00", 0, {1});
    EXPECT_EQ(slips.size(), 2);
    EXPECT_EQ(rows("SELECT count(*) FROM deposit_account_lst WHERE bill_no = 'R3'"), "1");
}
