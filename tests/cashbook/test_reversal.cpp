// 对帐红冲: the rules on bill numbers, amounts and shares, the opening checks on the cash book's page,
// the booking with its copies, counter-entry and log row in one transaction, and the receipt.
#include "deskfixture.h"
#include "modalscript.h"
#include "press.h"
#include "zovi_testpaths.h"

#include "cashbook/frmChkBalance.h"
#include "cashbook/frmMoneyAccount.h"
#include "cashbook/reversal.h"
#include "controls/spreadsheet.h"
#include "platform/modal.h"
#include "printing/frmPrtABF.h"
#include "runtime/basLibCommon.h"
#include "runtime/printtable.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <chrono>
#include <thread>

using cashbook::frmChkBalance;
using cashbook::frmMoneyAccount;
using cashbook::ReversalJob;
using controls::SpreadSheet;
using testsupport::boxTexts;

// SpreadShares divides an amount over the fines of a bill in proportion to their sizes, with the
// sign turned. 5 over 3, 3 and 4 is half of each: -1.50, -1.50, -2.00. The last share takes what
// is left, so rounding can't change the total: 0.05 over two equal fines gives -0.02 and then
// -0.03.
TEST(ReversalRules, SharesAddUpToTheCounterEntry)
{
    const auto m = [](const char *t) { return Money::parse(QString::fromLatin1(t)); };
    struct Case {
        const char *amount;
        QVector<const char *> rows, shares;
    } cases[] = {
        {"10", {"3", "3", "4"}, {"-3.00", "-3.00", "-4.00"}},
        {"5", {"3", "3", "4"}, {"-1.50", "-1.50", "-2.00"}},
        {"2.5", {"2.5"}, {"-2.50"}},           // cents, not whole units
        {"0.3", {"1", "1", "1"}, {"-0.10", "-0.10", "-0.10"}},
        {"0.05", {"1", "1"}, {"-0.02", "-0.03"}},  // -0.025: the half goes to the even cent
        {"1", {"0", "0"}, {"0.00", "-1.00"}},  // a bill that sums to 0: no division
        {"1", {}, {}},
    };
    for (const Case &c : cases) {
        QVector<Money> rows;
        for (const char *r : c.rows)
            rows << m(r);
        QStringList got, want;
        // The shares are added up as Money to compare with the whole amount. An empty bill has no
        // share to carry it, so the sum is checked only when there are rows.
        Money sum;
        for (Money s : cashbook::SpreadShares(m(c.amount), rows)) {
            got << s.text();
            sum += s;
        }
        for (const char *s : c.shares)
            want << QString::fromLatin1(s);
        EXPECT_EQ(got, want) << c.amount;
        if (!rows.isEmpty())
            EXPECT_EQ(sum, -m(c.amount)) << c.amount;
    }
}

TEST(ReversalRules, BillNumbersAndTypedAmounts)
{
    // The number proposed is HC and the old bill number, with an E at its end dropped. A bill of
    // just E leaves the bare HC.
    EXPECT_EQ(cashbook::ProposedBill("F123E"), "HCF123");
    EXPECT_EQ(cashbook::ProposedBill("F123"), "HCF123");
    EXPECT_EQ(cashbook::ProposedBill("E"), "HC");
    // Two kinds of bill are refused: those starting with HC, which are reversals themselves, and
    // those ending in C. A C at the front does no harm, as C123 shows.
    EXPECT_FALSE(cashbook::BillReversible("HC20240105101010"));
    EXPECT_FALSE(cashbook::BillReversible("123C"));
    EXPECT_TRUE(cashbook::BillReversible("C123"));
    // Turns the caption in the grid back into the stored item code. A caption that names no item,
    // such as the one of a summary row, gives an empty code.
    EXPECT_EQ(cashbook::ItemCode("超期违约金"), "5");
    EXPECT_EQ(cashbook::ItemCode("加工费2"), "B");
    EXPECT_EQ(cashbook::ItemCode("合计"), "");

    // Up to four digits before the point and two after it are taken. Either side of the point may
    // be empty but not both, and leading zeros do not hurt.
    for (const char *ok : {"12.5", "9999.99", ".5", "5.", "0010"}) {
        Money a;
        EXPECT_TRUE(cashbook::ParseReversalAmount(QString::fromUtf8(ok), &a)) << ok;
    }
    Money a;
    ASSERT_TRUE(cashbook::ParseReversalAmount(".5", &a));
    EXPECT_EQ(a.text(), "0.50");
    // Refused are the empty text, comma, exponent, signs, full-width digits, spaces, a fifth digit
    // before the point, a third after it, and a point alone. The text is judged as typed; nothing
    // is trimmed or converted first.
    for (const char *bad : {"", "12,5", "1e3", "-5", "+5", "１２", "10000", "1.234", " 5", "5 5", "."})
        EXPECT_FALSE(cashbook::ParseReversalAmount(QString::fromUtf8(bad), &a)) << bad;
}

namespace {
// Tests run on two levels: through the cash book's page and its dialog, or on a ReversalJob filled
// from a page row without any window. In both, openPage() must come first, because the rows are
// looked up in its grids.
class Reversal : public testsupport::DeskTest
{
protected:
    // 4038 is the right the reversal asks for; a test that wants the refusal takes it away again.
    // d is the date without its dashes, 2024-01-07 becoming 20240107, as the demo's bill numbers
    // contain it.
    void SetUp() override
    {
        DeskTest::SetUp();
        setRights({"4038"});
        d = day(-2).remove(u'-');
    }
    void TearDown() override
    {
        if (frmMoneyAccount::exists())
            frmMoneyAccount::unload();
        if (printing::frmPrtABF::exists())
            printing::frmPrtABF::unload();
        DeskTest::TearDown();
    }
    // The cash book on reader S000044's payments, page 5 in front.
    frmMoneyAccount *openPage(const QString &reader = QStringLiteral("S000044"))
    {
        // May be called again in the same test: it runs the new query in the window already open.
        // Row numbers found before that no longer apply.
        f = frmMoneyAccount::instance();
        f->show();
        f->optSel[2]->click();
        f->txtRedrCert->setText(reader);
        f->cmdSeek->click();
        return f;
    }
    // Looks for the bill number in column 8 and returns its first row, or 0 when the page does not
    // have it. Rows are looked up like this because their order depends on the query.
    int rowOf(int page, const QString &bill)
    {
        const SpreadSheet *g = f->spdAccountPage[page];
        for (int r = 1; r <= g->maxRows(); ++r)
            if (g->text(8, r) == bill)
                return r;
        return 0;
    }
    // Clears all marks before setting one, since the reversal wants exactly one. Row 0 leaves
    // nothing marked, which one of the refusal cases uses.
    void markOnly(int page, int row)
    {
        f->spdAccountPage[page]->selectAllRows(false);
        if (row > 0)
            f->spdAccountPage[page]->setRowSelected(row, true);
    }
    // A job on the page row of the bill, as the dialog would fill it.
    ReversalJob job(int page, const QString &bill, const QString &amount, const QString &note = QStringLiteral("退款"))
    {
        ReversalJob j;
        const int r = rowOf(page, bill);
        EXPECT_GT(r, 0) << bill.toStdString();
        // The ten cells are added in column order, so index 0 is grid column 1. The row's key is
        // not copied, so a job made here finds its entry by the bill number.
        for (int c = 1; c <= 10; ++c)
            j.source.cells << f->spdAccountPage[page]->text(c, r);
        j.amountText = amount;
        // Starts with the number the dialog would propose. Tests overwrite or empty it to try
        // other numbers.
        j.billText = cashbook::ProposedBill(bill);
        j.note = note;
        j.worker = QStringLiteral("0001");
        return j;
    }
    // Lists a bill's amounts in the order they were written, by rowid, as one text such as
    // -3.00,-3.00,-4.00. A bill without rows gives an empty text, since the aggregate is null
    // then.
    QString amounts(const QString &table, const QString &bill)
    {
        return scalar("select string_agg(real_fine_amt::text, ',' order by rowid) from " + table + " where bill_no = '"
                      + bill + "'");
    }
    // The database as a library had it before reversals were linked to their entries, with rows booked
    // then, brought up to date by the schema file that adds the link.
    void bookedBeforeTheLink(const QString &rows)
    {
        // The order matters: the column has to be gone while the old rows are inserted, and the
        // schema file runs last so that it finds them and links them.
        exec("alter table deposit_account_lst drop column reversal_of");
        exec(rows);
        QFile file(QStringLiteral(ZOVI_SOURCE_DIR "/db/schema/101_reversal_link.sql"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        exec(QString::fromUtf8(file.readAll()));
    }
    // Counts reversal entries, copied fines, copied violations and log rows, joined by slashes.
    // Equal texts before and after mean that no part of a reversal was stored, not even one that
    // should have been rolled back.
    QString written() { return scalar("select count(*) from deposit_account_lst where bill_no like 'HC%'") + "/"
                                + scalar("select count(*) from exceed_fine_lst where bill_no like 'HC%'") + "/"
                                + scalar("select count(*) from reader_volt_lst where bill_no like 'HC%'") + "/"
                                + scalar("select count(*) from log_detl where log_type = '42032'"); }

    frmMoneyAccount *f = nullptr;
    QString d;  // the day of the demo's reversal bills, yyyymmdd
};
}

TEST_F(Reversal, OpeningRefusesWhatCannotBeReversed)
{
    openPage();
    const QString before = written();
    // mark is a function and not a row number, so the row is looked up when its case runs.
    struct Case {
        QString what;
        std::function<void()> mark;
        QString box;
    } cases[] = {
        {"all rows", [&] { f->spdAccountPage[5]->selectAllRows(true); }, "只允许选择一条需红冲记录"},
        {"none", [&] { markOnly(5, 0); }, "请选择一条需红冲记录"},
        {"a reversal's row", [&] { markOnly(5, rowOf(5, "HC20240105101010")); }, "该账目不能做红冲处理"},
        {"a bill ending in C", [&] { markOnly(5, rowOf(5, "RV" + d + "05C")); }, "该账目不能做红冲处理"},
        {"a summary row", [&] { markOnly(5, f->spdAccountPage[5]->maxRows()); }, "该账目不能做红冲处理"},
        {"HC number taken", [&] { markOnly(5, rowOf(5, "RV" + d + "06")); }, "该账目已存在红冲处理记录"},
    };
    // Each case has to stop with its one message and no dialog. The last one shows the check on
    // the number: RV…06 would become HCRV…06, and the demo already holds a reversal under that.
    for (const Case &c : cases) {
        platform::seam::clear();
        c.mark();
        f->cmdBalance_Click(5);
        EXPECT_EQ(boxTexts(), QStringList({c.box})) << c.what.toStdString();
        EXPECT_TRUE(platform::seam::shownDialogs().isEmpty()) << c.what.toStdString();
    }

    // a credit row of page 5 (S000041's reversal of today) has no debit
    openPage("S000041");
    const SpreadSheet *p5 = f->spdAccountPage[5];
    int credit = 0;
    // A filled time marks a payment, and an empty debit cell marks it as a credit. The summary
    // rows have no time and are passed over.
    for (int r = 1; r <= p5->maxRows(); ++r)
        if (!p5->text(2, r).isEmpty() && p5->text(5, r).isEmpty())
            credit = r;
    ASSERT_GT(credit, 0);
    platform::seam::clear();
    markOnly(5, credit);
    f->cmdBalance_Click(5);
    EXPECT_EQ(boxTexts(), QStringList({"该账目不能做红冲处理"}));

    // without the right: its message only, after the selection tests
    openPage();
    setRights({});
    platform::seam::clear();
    markOnly(5, rowOf(5, "RV" + d + "01"));
    f->cmdBalance_Click(5);
    EXPECT_EQ(boxTexts(), QStringList({"您没有该操作的权限!权限代码:4038"}));
    // Taken after all the refusals together: none of them may have written anything.
    EXPECT_EQ(written(), before);
}

TEST_F(Reversal, TheWindowBooksCopiesCounterEntryAndLogThenPrintsTheReceipt)
{
    openPage();
    // RV…01 is the demo bill used most here: a debit of 10.00 made up of three fines of 3, 3 and
    // 4.
    const QString bill = "RV" + d + "01", hc = "HCRV" + d + "01";
    const int row = rowOf(5, bill);
    ASSERT_GT(row, 0);
    // the page in front, its row clicked as staff click it
    if (!f->optShow[1]->isChecked())
        testsupport::clickBox(f->optShow[1]);
    QTabBar *tabs = f->stbAccountPage->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(5).center());
    QApplication::processEvents();
    ASSERT_TRUE(f->spdAccountPage[5]->isVisible());
    testsupport::clickCell(*f->spdAccountPage[5], 1, row);
    ASSERT_TRUE(f->cmdBalance[5]->isEnabled());
    // isVisibleTo() asks whether the button would show if its frame did, so it also works for
    // pages that are behind. Pages 2 and 5 offer the reversal, page 3 does not.
    EXPECT_TRUE(f->cmdBalance[5]->isVisibleTo(f->fraPage[5]));
    EXPECT_TRUE(f->cmdBalance[2]->isVisibleTo(f->fraPage[2]));
    EXPECT_FALSE(f->cmdBalance[3]->isVisibleTo(f->fraPage[3]));

    QStringList shown, receipt;
    QString title;
    int rows = -1, cols = -1;
    // The click below runs the dialog, the question and the receipt window before it returns, so
    // the reactions are queued beforehand, in the order they will be needed.
    platform::seam::queueDialog([&](QDialog *dlg) {
        auto *chk = qobject_cast<frmChkBalance *>(dlg);
        ASSERT_NE(chk, nullptr);
        for (QLineEdit *box : chk->txtChk)
            shown << box->text();
        shown << chk->txtBalance[1]->text() << chk->txtBalance[2]->text();
        // The four input boxes are amount, bill number, worker and note, from 0 to 3. The note has
        // blanks at both ends on purpose; the stored remark must not have them.
        chk->txtBalance[0]->setText("10");
        chk->txtBalance[3]->setText(" 多收退回 ");
        chk->cmdOK->click();
    });
    platform::seam::queueBoxAnswer(1);  // print the receipt
    platform::seam::queueDialog([&](QDialog *dlg) {
        if (!qobject_cast<printing::frmPrtABF *>(dlg))
            return;
        title = printing::frmPrtABF::m_strApp;
    });
    QTest::mouseClick(f->cmdBalance[5], Qt::LeftButton);

    // The ten read-only boxes repeat columns 1 to 10 of the clicked row. The bill number and the
    // worker are filled in before anything is typed.
    EXPECT_EQ(shown.mid(0, 10), (QStringList{"S000044", f->spdAccountPage[5]->text(2, row), day(-2) + " 10:00:00",
                                             "超期违约金", "10.00", "", "现金", bill, "0001", ""}));
    EXPECT_EQ(shown.mid(10), QStringList({hc, "0001"}));
    EXPECT_EQ(boxTexts(), QStringList({"是否需要打印票据?"}));
    EXPECT_EQ(title, "读者交款单");

    // Reversing the full 10.00 turns the sign of each fine: one copy per source row, not one row
    // for the sum.
    EXPECT_EQ(amounts("exceed_fine_lst", hc), "-3.00,-3.00,-4.00");
    // distinct folds equal rows, so a single text without a semicolon means that all three copies
    // carry the same remark, worker and flag.
    EXPECT_EQ(scalar("select string_agg(distinct remark || '|' || resp_wkr || '|' || debt_deal_flag, ';') from "
                     "exceed_fine_lst where bill_no = '" + hc + "'"),
              "对账红冲：多收退回|0001|1");
    const QueryResult entry = check("select cert_id, payment_item, payment_flag, payment_type, payment_money::text, "
                                    "resp_wkr, remark, payment_time from deposit_account_lst where bill_no = '" + hc + "'");
    ASSERT_EQ(entry.recordCount(), 1);
    QStringList e;
    // The first seven columns are compared here. The eighth, the time, is not known beforehand and
    // is held against the copies below.
    for (int i = 0; i < 7; ++i)
        e << entry.text(2, i);
    EXPECT_EQ(e, QStringList({"S000044", "5", "0", "0", "-10.00", "0001", "红冲对账：多收退回"}));
    // The copies share one time, and it is also the time of the counter-entry, so the booking must
    // read the clock once and use that value for all rows.
    EXPECT_EQ(scalar("select count(distinct fine_date) from exceed_fine_lst where bill_no = '" + hc + "'"), "1");
    EXPECT_EQ(scalar("select fine_date from exceed_fine_lst where bill_no = '" + hc + "' limit 1"), entry.text(2, 7));
    // The log keeps the amount as it was typed, 10, not the stored form 10.00.
    EXPECT_EQ(scalar("select cert_id || '|' || data1 || '|' || data2 || '|' || data3 from log_detl "
                     "where log_type = '42032'"),
              "S000044|" + hc + "|超期违约金|10");
    // The flag says that a transaction is open. Left set after the commit, it would mislead the
    // next booking.
    EXPECT_FALSE(basLibCommon::gblnInTrans);
    // the cash book shows the reversal at the next query only
    EXPECT_EQ(rowOf(5, hc), 0);
}

TEST_F(Reversal, SharesCopiesAndTheReceiptTableOfJobs)
{
    openPage();
    // 5.00 over 3, 3 and 4; 1.00 over a bill whose fines sum to 0
    ReversalJob part = job(5, "RV" + d + "01", "5");
    // check() validates the input and settles the bill number; book() then writes. Both return 0
    // on success, and book() relies on what check() prepared.
    ASSERT_EQ(part.check(), 0);
    ASSERT_EQ(part.book(), 0);
    EXPECT_EQ(amounts("exceed_fine_lst", "HCRV" + d + "01"), "-1.50,-1.50,-2.00");
    // The fines of this bill sum to 0, so there is no proportion to divide by: the last copy takes
    // the whole 1.00 and the others stay at 0.00.
    ReversalJob zero = job(5, "RV" + d + "02", "1");
    ASSERT_EQ(zero.check(), 0);
    ASSERT_EQ(zero.book(), 0);
    EXPECT_EQ(amounts("exceed_fine_lst", "HCRV" + d + "02"), "0.00,-1.00");
    // a fine whose copy has left the library is copied all the same: the copies follow the bill
    ReversalJob gone = job(5, "RV" + d + "03", "3");
    ASSERT_EQ(gone.check(), 0);
    ASSERT_EQ(gone.book(), 0);
    EXPECT_EQ(amounts("exceed_fine_lst", "HCRV" + d + "03"), "-2.00,-1.00");

    // 2.50 over one violation: the copy holds the counter-entry's amount and is stored as dealt with,
    // even when its source is a live violation
    openPage("S000045");
    // Makes the source a live violation, so that a copy taking over its flag would give the reader
    // a second one.
    exec("update reader_volt_lst set volt_deal_flag = '1' where bill_no = 'RV" + d + "12'");
    const QString voltFlag = scalar("select volt_flag from reader where cert_id = 'S000045'");
    ReversalJob volt = job(2, "RV" + d + "12", "2.5");
    // A typed number is raised to capitals and gets HC in front, so x1 becomes HCX1.
    volt.billText = "x1";
    ASSERT_EQ(volt.check(), 0);
    EXPECT_EQ(volt.bill, "HCX1");
    ASSERT_EQ(volt.book(), 0);
    EXPECT_EQ(amounts("reader_volt_lst", "HCX1"), "-2.50");
    EXPECT_EQ(scalar("select volt_deal_flag || '|' || remark from reader_volt_lst where bill_no = 'HCX1'"),
              "0|红冲对账：退款");
    EXPECT_EQ(scalar("select payment_money::text from deposit_account_lst where bill_no = 'HCX1'"), "-2.50");
    // The reader's own violation flag must be as before: a reversal moves money and does not
    // change what the reader is held to have done.
    EXPECT_EQ(scalar("select volt_flag from reader where cert_id = 'S000045'"), voltFlag);
    // The one live violation left is the source. The copy has flag 0 and is not counted.
    EXPECT_EQ(scalar("select count(*) from reader_volt_lst where cert_id = 'S000045' and volt_deal_flag in ('1','2','3')"),
              "1");

    // The receipt table has one data row and columns up to 12; row 0 is left for headings and is
    // empty. The amount is shown without its minus, 2.50, and column 12 says money, where receipts
    // from marked payments say print.
    const basLibCommon::PrtTable t = volt.receiptTable();
    EXPECT_EQ(t.rowBound(), 1);
    EXPECT_EQ(t.colBound(), 12);
    QStringList cells;
    for (int c = 0; c <= 12; ++c)
        cells << t.text(1, c);
    EXPECT_EQ(cells, (QStringList{"", "S000045", f->spdAccountPage[2]->text(2, 1), "", "现金", "2.50", "0",
                                  volt.bookingTime, "HCX1", "0001", "违章处理", "退款", "money"}));
    EXPECT_EQ(t.text(0, 1), "");

    // an emptied bill box: "HC" and the date and time of one clock read
    setServerNow(day(-2) + " 23:59:59");
    ReversalJob gen = job(2, "RV" + d + "11", "1");
    gen.billText.clear();
    ASSERT_EQ(gen.check(), 0);
    // The time is set to one second before midnight, where two separate readings could fall on
    // different days. The number must hold the date and 235959.
    EXPECT_EQ(gen.bill, "HC" + d + "235959");
    // Stored times have no blank between date and time; the grid puts one in when it shows them.
    EXPECT_EQ(gen.bookingTime, day(-2) + "23:59:59");
}

TEST_F(Reversal, TheDialogRefusesBadInputAndKeepsIt)
{
    openPage();
    const QString bill = "RV" + d + "01";
    const int row = rowOf(5, bill);
    frmChkBalance dlg(f);
    // The dialog is built and filled here by hand, in place of the page, so that it stays open
    // across all the cases. Box c - 1 takes grid column c.
    for (int c = 1; c <= 10; ++c)
        dlg.txtChk[c - 1]->setText(f->spdAccountPage[5]->text(c, row));
    dlg.txtBalance[1]->setText("HC" + bill);
    dlg.txtBalance[2]->setText("0001");
    // show() with this modality returns at once, where exec() would block, so the test can press
    // OK again and again on the same open dialog.
    dlg.setWindowModality(Qt::ApplicationModal);  // as the page runs it
    dlg.show();
    const QString before = written();
    struct Case {
        const char *amount, *note, *bill;
        const char *box;
        QLineEdit *focus;
    } cases[] = {
        {"0", "n", "", "红冲金额错误", dlg.txtBalance[0]},
        {"0.00", "n", "", "红冲金额错误", dlg.txtBalance[0]},
        {"", "n", "", "红冲金额错误", dlg.txtBalance[0]},
        {"10.01", "n", "", "红冲金额错误", dlg.txtBalance[0]},
        {"12,5", "n", "", "红冲金额错误", dlg.txtBalance[0]},
        {"1e1", "n", "", "红冲金额错误", dlg.txtBalance[0]},
        {"-5", "n", "", "红冲金额错误", dlg.txtBalance[0]},
        {"５", "n", "", "红冲金额错误", dlg.txtBalance[0]},
        {"10000", "n", "", "红冲金额错误", dlg.txtBalance[0]},
        {"10", "   ", "", "必须输入红冲说明", dlg.txtBalance[3]},
        {"10", "n", "rv{day}06", "该票据号已经使用过!", dlg.txtBalance[1]},  // HC is put in front
    };
    for (const Case &c : cases) {
        platform::seam::clear();
        dlg.txtBalance[0]->setText(QString::fromUtf8(c.amount));
        dlg.txtBalance[3]->setText(QString::fromUtf8(c.note));
        // The cases are plain literals, so the day is put in here. An empty bill stands for the
        // proposed number and keeps that check out of the other cases.
        const QString typed = QString::fromUtf8(c.bill).replace("{day}", d);
        dlg.txtBalance[1]->setText(typed.isEmpty() ? "HC" + bill : typed);
        dlg.cmdOK->click();
        // Exactly one message: the checks stop at the first thing wrong. In the amount cases the
        // note and number are good, so only the amount can be the cause.
        EXPECT_EQ(boxTexts(), QStringList({QString::fromUtf8(c.box)})) << c.amount << c.note;
        // The focus goes to the box that has to be corrected, so staff can type the new value at
        // once.
        EXPECT_EQ(dlg.focusWidget(), c.focus) << c.amount << c.note;
        EXPECT_TRUE(dlg.isVisible());
    }
    EXPECT_EQ(dlg.txtBalance[1]->text(), "");  // the used number is emptied
    EXPECT_EQ(dlg.txtBalance[3]->text(), "n");
    EXPECT_EQ(written(), before);

    // the amount box takes only what the mask lets through
    dlg.txtBalance[0]->clear();
    for (const char *k : {"1", "2", "3", "4", "5", ".", "6", ".", "7", "8", "x", "-"}) {
        // The handler returns the character to keep, or 0 to drop it. 5 is dropped as a fifth
        // digit before the point, the second point as one too many, 8 as a third decimal, and x
        // and - as no digits, which leaves 1234.67.
        const int kept = dlg.txtBalance_KeyPress(0, k[0]);
        if (kept)
            dlg.txtBalance[0]->insert(QString(QChar(kept)));
    }
    EXPECT_EQ(dlg.txtBalance[0]->text(), "1234.67");
    // The note box is not filtered: the character comes back as it went in.
    EXPECT_EQ(dlg.txtBalance_KeyPress(3, 'x'), 'x');
}

TEST_F(Reversal, AFailedWriteStoresNothingAndKeepsTheDialogOpen)
{
    openPage();
    const QString bill = "RV" + d + "01";
    // setup makes one step of the booking fail in the database. The trigger on the copies lets the
    // first through and stops the second, so there is a written row to take back. The commit case
    // uses a deferred trigger, which fires only when everything has been written. An empty
    // typedBill stands for the proposed number.
    struct Case {
        const char *what;
        QStringList setup;
        QString note;
        QString typedBill = {};
    } cases[] = {
        {"the second of three copies",
         {"create function fail_copy() returns trigger language plpgsql as $$ begin if (select count(*) from "
          "exceed_fine_lst where bill_no = new.bill_no) >= 1 then raise exception 'copy refused'; end if; "
          "return new; end $$",
          "create trigger fail_copy before insert on exceed_fine_lst for each row execute function fail_copy()"},
         "退款"},
        {"the counter-entry",
         {"create function fail_entry() returns trigger language plpgsql as $$ begin raise exception 'entry "
          "refused'; end $$",
          "create trigger fail_entry before insert on deposit_account_lst for each row execute function fail_entry()"},
         "退款"},
        {"the log row",
         {"create function fail_log() returns trigger language plpgsql as $$ begin raise exception 'log refused'; "
          "end $$",
          "create trigger fail_log before insert on log_detl for each row execute function fail_log()"},
         "退款"},
        {"the commit",
         {"create function fail_commit() returns trigger language plpgsql as $$ begin raise exception 'commit "
          "refused'; end $$",
          "create constraint trigger fail_commit after insert on deposit_account_lst deferrable initially deferred "
          "for each row execute function fail_commit()"},
         "退款"},
        {"a note longer than its column", {}, QString(500, u'长')},
        {"a bill longer than its column", {}, "退款", "HC" + QString(198, u'9')},
    };
    const QString before = written();
    for (const Case &c : cases) {
        for (const QString &sql : c.setup)
            exec(sql);
        // Each case gets its own dialog, so nothing typed or reported in one can carry over to the
        // next.
        frmChkBalance dlg(f);
        const int row = rowOf(5, bill);
        for (int col = 1; col <= 10; ++col)
            dlg.txtChk[col - 1]->setText(f->spdAccountPage[5]->text(col, row));
        const QString typed = c.typedBill.isEmpty() ? "HC" + bill : c.typedBill;
        dlg.txtBalance[1]->setText(typed);
        dlg.txtBalance[2]->setText("0001");
        dlg.txtBalance[0]->setText("10");
        dlg.txtBalance[3]->setText(c.note);
        dlg.setWindowModality(Qt::ApplicationModal);  // as the page runs it
        dlg.show();
        platform::seam::clear();
        dlg.cmdOK->click();
        EXPECT_FALSE(boxTexts().isEmpty()) << c.what;
        // The receipt question belongs to a finished booking and must not come up after a failed
        // one.
        EXPECT_FALSE(boxTexts().contains("是否需要打印票据?")) << c.what;
        EXPECT_TRUE(dlg.isVisible()) << c.what;
        EXPECT_NE(dlg.result(), QDialog::Accepted) << c.what;
        // The typed amount and number stay in their boxes, so the booking can be tried again
        // without typing them anew.
        EXPECT_EQ(dlg.txtBalance[0]->text() + dlg.txtBalance[1]->text(), "10" + typed) << c.what;
        // Equal counts show that the rows written before the failing step were rolled back with
        // it.
        EXPECT_EQ(written(), before) << c.what;
        EXPECT_FALSE(basLibCommon::gblnInTrans) << c.what;
        // All four are dropped each time, with if exists because at most one is there. A trigger
        // left behind would stop the next case at the wrong step.
        for (const char *t : {"fail_copy on exceed_fine_lst", "fail_entry on deposit_account_lst",
                              "fail_log on log_detl", "fail_commit on deposit_account_lst"})
            exec(QString("drop trigger if exists %1").arg(QString::fromLatin1(t)));
    }
}

TEST_F(Reversal, TwoDesksUnderTheProposedNumberBookOnce)
{
    openPage();
    ReversalJob mine = job(5, "RV" + d + "01", "10");
    ASSERT_EQ(mine.check(), 0);  // the number was free when this desk looked
    // the other desk books under it first
    EXPECT_EQ(testsupport::runOn(otherDesk(), "insert into deposit_account_lst (cert_id, payment_item, payment_time, "
                                              "payment_flag, payment_money, payment_type, bill_no, resp_wkr) values "
                                              "('S000044','5','2026-01-0100:00:00','0',-10,'0','HCRV" + d + "01','0002')"),
              "");
    platform::seam::clear();
    EXPECT_EQ(mine.book(), -1);
    // The other desk's row is not linked to the entry, so it takes nothing off the rest of 10.00.
    // It is the number already in use that stops the counter-entry.
    EXPECT_EQ(mine.stop, ReversalJob::EntryFailed);
    EXPECT_FALSE(boxTexts().isEmpty());
    EXPECT_EQ(scalar("select count(*) from deposit_account_lst where bill_no = 'HCRV" + d + "01'"), "1");
    // The copies and the log row must be gone too: losing the race leaves nothing but the other
    // desk's row.
    EXPECT_EQ(scalar("select count(*) from exceed_fine_lst where bill_no = 'HCRV" + d + "01'"), "0");
    EXPECT_EQ(scalar("select count(*) from log_detl where log_type = '42032'"), "0");
}

// The reversals of one entry never add up to more than its debit, whatever numbers they carry: 6.00
// of RV01's 10.00 under an edited number, then 4.01 is refused at the next opening and 4.00 booked.
TEST_F(Reversal, TheReversalsOfAnEntryStopAtItsDebit)
{
    openPage();
    const QString bill = "RV" + d + "01";
    // The entry's rowid, which its reversals store in reversal_of. The amounts are added up by
    // that link and not by bill numbers, so an edited number can't hide a reversal.
    const QString key = scalar("select rowid from deposit_account_lst where bill_no = '" + bill + "'");
    // Runs one whole reversal from the page. The dialog handler and the answer to the receipt
    // question are queued first, because the last call returns only when both have been used.
    const auto reverse = [&](const std::function<void(frmChkBalance *)> &fill) {
        markOnly(5, rowOf(5, bill));
        platform::seam::clear();
        platform::seam::queueDialog([&](QDialog *dlg) { fill(qobject_cast<frmChkBalance *>(dlg)); });
        platform::seam::queueBoxAnswer(2);  // no receipt
        f->cmdBalance_Click(5);
    };
    reverse([](frmChkBalance *chk) {
        chk->txtBalance[0]->setText("6");
        chk->txtBalance[1]->setText("x6");
        chk->txtBalance[3]->setText("部分退回");
        chk->cmdOK->click();
    });
    // the receipt declined: the booking stands, the dialog is closed and says so
    EXPECT_EQ(boxTexts(), QStringList({"是否需要打印票据?", "操作完成!"}));
    EXPECT_EQ(scalar("select payment_money || '|' || reversal_of from deposit_account_lst where bill_no = 'HCX6'"),
              "-6.00|" + key);

    QStringList refused;
    bool focusOnAmount = false, stillOpen = false;
    QString writtenBefore, writtenAfterRefusal;
    reverse([&](frmChkBalance *chk) {
        EXPECT_EQ(chk->txtBalance[1]->text(), "HC" + bill) << "the proposed number is still free";
        // 10.00 less the 6.00 already reversed leaves 4.00, so 4.01 is the smallest amount that
        // must be refused.
        chk->txtBalance[0]->setText("4.01");
        chk->txtBalance[3]->setText("余款退回");
        writtenBefore = written();
        chk->cmdOK->click();
        // The messages are copied while the dialog is still open, since they are cleared below
        // before the second attempt.
        refused = boxTexts();
        focusOnAmount = chk->focusWidget() == chk->txtBalance[0];
        stillOpen = chk->isVisible();
        writtenAfterRefusal = written();
        platform::seam::clear();
        platform::seam::queueBoxAnswer(2);  // no receipt
        // The same dialog takes the corrected amount: a refusal at the booking leaves it ready for
        // another try.
        chk->txtBalance[0]->setText("4");
        chk->cmdOK->click();
    });
    EXPECT_EQ(refused, QStringList({"红冲金额超过该账目未红冲余额:4.00"}));
    EXPECT_TRUE(focusOnAmount);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(writtenAfterRefusal, writtenBefore);
    EXPECT_EQ(scalar("select string_agg(bill_no || ' ' || payment_money, ',' order by bill_no) from deposit_account_lst "
                     "where reversal_of = " + key),
              "HC" + bill + " -4.00,HCX6 -6.00");
    // The shares follow the original fines: 4.00 over 3, 3 and 4 is 1.20, 1.20 and 1.60. Together
    // the two reversals come to exactly 10.00.
    EXPECT_EQ(amounts("exceed_fine_lst", "HC" + bill), "-1.20,-1.20,-1.60");
}

// Bad amounts stop at the check; amounts past the rest stop at the booking, whatever the bill box
// holds: emptied (a generated number) or another entry's reversal number. Nothing is written.
TEST_F(Reversal, AmountsPastTheRestAreRefusedUnderAnyNumber)
{
    openPage();
    const QString bill = "RV" + d + "07";  // 7.00, no fine rows
    // Takes 5.00 of the 7.00, which leaves the 2.00 all the cases below are measured against.
    ReversalJob first = job(5, bill, "5");
    first.billText = "Y5";
    ASSERT_EQ(first.check(), 0);
    ASSERT_EQ(first.book(), 0);
    const QString before = written();
    const struct {
        const char *amount, *bill;
        ReversalJob::Stop stop;
        const char *box;
    } cases[] = {
        {"0", "", ReversalJob::BadAmount, "红冲金额错误"},
        {"-1", "", ReversalJob::BadAmount, "红冲金额错误"},
        {"10.001", "", ReversalJob::BadAmount, "红冲金额错误"},
        {"abc", "", ReversalJob::BadAmount, "红冲金额错误"},
        {"2.01", "", ReversalJob::OverRest, "红冲金额超过该账目未红冲余额:2.00"},
        {"2.01", "HCRV{day}01", ReversalJob::OverRest, "红冲金额超过该账目未红冲余额:2.00"},
        {"7", "z7", ReversalJob::OverRest, "红冲金额超过该账目未红冲余额:2.00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.amount) + " " + c.bill);
        ReversalJob j = job(5, bill, QString::fromUtf8(c.amount));
        j.billText = QString::fromUtf8(c.bill).replace("{day}", d);
        platform::seam::clear();
        // A bad amount ends at check(), and book() is then not called. An amount past the rest
        // passes check(), because the rest is compared only at the booking. Either way the job
        // keeps its reason in stop.
        if (j.check() == 0)
            EXPECT_EQ(j.book(), -1);
        EXPECT_EQ(j.stop, c.stop);
        EXPECT_EQ(boxTexts(), QStringList({QString::fromUtf8(c.box)}));
        EXPECT_EQ(written(), before);
        EXPECT_FALSE(basLibCommon::gblnInTrans);
    }
    // The exact rest must still go through, here under a generated number, since the bill text is
    // empty.
    ReversalJob rest = job(5, bill, "2");
    rest.billText.clear();
    ASSERT_EQ(rest.check(), 0);
    ASSERT_EQ(rest.book(), 0);
    EXPECT_EQ(scalar("select sum(payment_money) from deposit_account_lst where reversal_of = (select rowid from "
                     "deposit_account_lst where bill_no = '" + bill + "')"),
              "-7.00");
}

// Entries reversed before reversals were linked: their counter-entries count against the rest once the
// database has the link, so neither is reversed again in full under another number. RV07 (7.00) was
// reversed by 5.00 under its proposed number, RV04E (6.00) in full under HCRV04.
TEST_F(Reversal, ReversalsBookedBeforeTheLinkCountAgainstTheRest)
{
    // Builds the values of one old counter-entry: credit flag, negative amount, and no link to the
    // entry it reverses.
    const auto old = [&](const QString &bill, const char *amount) {
        return "('S000044', '5', '" + day(-2) + "16:00:00', '0', " + amount + ", '0', '" + bill
            + "', '0001', '红冲对账：旧')";
    };
    // The helper contains an ASSERT, which would end only the helper. The wrapper stops this test
    // as well if the schema file can't be opened.
    ASSERT_NO_FATAL_FAILURE(bookedBeforeTheLink(
        "insert into deposit_account_lst (cert_id, payment_item, payment_time, payment_flag, payment_money, "
        "payment_type, bill_no, resp_wkr, remark) values " + old("HCRV" + d + "07", "-5") + ", "
        + old("HCRV" + d + "04", "-6")));
    openPage();
    // The rests are 7.00 - 5.00 = 2.00 and 6.00 - 6.00 = 0.00. RV…04E was reversed under HCRV…04,
    // without the E, so the link must be found by the same rule that proposes numbers.
    const struct {
        QString bill;
        const char *amount, *box;
    } cases[] = {
        {"RV" + d + "07", "7", "红冲金额超过该账目未红冲余额:2.00"},
        {"RV" + d + "07", "2.01", "红冲金额超过该账目未红冲余额:2.00"},
        {"RV" + d + "04E", "0.01", "红冲金额超过该账目未红冲余额:0.00"},
    };
    const QString before = written();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bill.toStdString() + " " + c.amount);
        ReversalJob again = job(5, c.bill, QString::fromLatin1(c.amount));
        // A number that is still free, so check() passes and only the rest can refuse the job.
        again.billText = "Z1";
        ASSERT_EQ(again.check(), 0);
        platform::seam::clear();
        EXPECT_EQ(again.book(), -1);
        EXPECT_EQ(again.stop, ReversalJob::OverRest);
        EXPECT_EQ(boxTexts(), QStringList({QString::fromUtf8(c.box)}));
    }
    EXPECT_EQ(written(), before);
    ReversalJob rest = job(5, "RV" + d + "07", "2");
    rest.billText = "Z1";
    ASSERT_EQ(rest.check(), 0);
    ASSERT_EQ(rest.book(), 0);
    // The sum runs over linked rows only. It reaches -7.00 because the schema file has linked the
    // old -5 to its entry, and the new -2 is added to it.
    EXPECT_EQ(scalar("select sum(payment_money) from deposit_account_lst where reversal_of = (select rowid from "
                     "deposit_account_lst where bill_no = 'RV" + d + "07')"),
              "-7.00");
}

// Two desks reverse 6.00 of RV01's 10.00 at once: while the other desk holds the entry this desk's
// booking is refused as a busy row and waits for it; once the other committed, the rest refuses it.
// One is stored.
TEST_F(Reversal, TwoDesksReversingOneEntryAtOnceStoreOne)
{
    openPage();
    const QString bill = "RV" + d + "01";
    // The second connection locks the entry and inserts a reversal of 6.00 without committing.
    // Until it commits, this desk can't see that row, only the lock.
    PGconn *other = otherDesk();
    ASSERT_EQ(testsupport::runOn(other, "begin; select 1 from deposit_account_lst where bill_no = '" + bill + "' for update; "
                                        "insert into deposit_account_lst (cert_id, payment_item, payment_time, payment_flag, "
                                        "payment_money, payment_type, bill_no, resp_wkr, reversal_of) select 'S000044', '5', "
                                        "'2026-01-0100:00:00', '0', -6, '0', 'HCOTHER', '0002', rowid from deposit_account_lst "
                                        "where bill_no = '" + bill + "'"),
              "");
    ReversalJob mine = job(5, bill, "6");
    // Passes, because the number is free and the amount is well formed.
    ASSERT_EQ(mine.check(), 0);
    platform::seam::clear();
    QString committed = "not yet";
    // The other desk commits from a second thread while this one is held up in book(). Neither the
    // connection nor committed may be touched here before join().
    std::thread release([other, &committed] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        committed = testsupport::runOn(other, QStringLiteral("commit"));
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(mine.book(), -1);
    const qint64 waited = clock.elapsed();
    release.join();
    EXPECT_EQ(mine.stop, ReversalJob::SourceFailed);
    EXPECT_FALSE(boxTexts().isEmpty());
    EXPECT_EQ(boxTexts(), QStringList({"该记录已经被锁定!"}));
    // The lock is held for 400 ms; 300 leaves room for the time between starting the thread and
    // the clock. A booking that gave up at once would come in far below.
    EXPECT_GE(waited, 300);
    EXPECT_EQ(scalar("select count(*) from deposit_account_lst where bill_no = 'HC" + bill + "'"), "0");
    EXPECT_FALSE(basLibCommon::gblnInTrans);
    // the wait leaves nothing locked
    EXPECT_EQ(testsupport::runOn(other, "begin; select 1 from deposit_account_lst where bill_no = '" + bill
                                            + "' for update nowait; rollback"),
              "");

    ASSERT_EQ(committed, "");
    // With the other reversal committed, 10.00 - 6.00 leaves 4.00. The same 6 is now refused for
    // its amount and no longer for the lock.
    ReversalJob again = job(5, bill, "6");
    ASSERT_EQ(again.check(), 0);
    platform::seam::clear();
    EXPECT_EQ(again.book(), -1);
    EXPECT_EQ(again.stop, ReversalJob::OverRest);
    EXPECT_EQ(boxTexts(), QStringList({"红冲金额超过该账目未红冲余额:4.00"}));
    EXPECT_EQ(scalar("select count(*) from deposit_account_lst where reversal_of is not null"), "1");
    EXPECT_EQ(amounts("exceed_fine_lst", "HC" + bill), "");
}

// An entry without a bill number is found by its key, which only the cash book's row carries.
TEST_F(Reversal, AnEntryWithoutABillNumberIsFoundByItsKey)
{
    // bill_no is left out and so stays null, which makes the entry impossible to find by number.
    exec("insert into deposit_account_lst (cert_id, payment_item, payment_time, payment_flag, payment_money, payment_type) "
         "values ('S000044', '5', '" + day(-2) + "11:00:00', '1', 10, '0')");
    openPage();
    const SpreadSheet *g = f->spdAccountPage[5];
    int row = 0;
    // A payment has a time in column 2; the wanted one also has an empty bill number. Summary rows
    // lack the time and are not taken.
    for (int r = 1; r <= g->maxRows(); ++r)
        if (!g->text(2, r).isEmpty() && g->text(8, r).isEmpty())
            row = r;
    ASSERT_GT(row, 0);
    QStringList refused;
    markOnly(5, row);
    platform::seam::clear();
    platform::seam::queueDialog([&](QDialog *dlg) {
        auto *chk = qobject_cast<frmChkBalance *>(dlg);
        chk->txtBalance[0]->setText("6");
        // There is no old number to build on, so one is typed. It already starts with HC.
        chk->txtBalance[1]->setText("HCNB1");
        chk->txtBalance[3]->setText("退款");
        chk->cmdOK->click();
    });
    platform::seam::queueBoxAnswer(2);
    f->cmdBalance_Click(5);
    EXPECT_EQ(scalar("select payment_money::text from deposit_account_lst where reversal_of = (select rowid from "
                     "deposit_account_lst where cert_id = 'S000044' and bill_no is null)"),
              "-6.00");

    // without the key there is nothing to find it by
    ReversalJob j;
    // Only the cells are copied, as the grid shows them, and the key is left unset. Neither key
    // nor bill number is there to lead to the entry.
    for (int c = 1; c <= 10; ++c)
        j.source.cells << g->text(c, row);
    j.amountText = "1";
    j.note = "退款";
    j.worker = "0001";
    // The checks on amount, note and number all pass, so it is book() that looks for the entry and
    // refuses when it has nothing to search by.
    ASSERT_EQ(j.check(), 0);
    platform::seam::clear();
    EXPECT_EQ(j.book(), -1);
    EXPECT_EQ(boxTexts(), QStringList({"该账目不能做红冲处理"}));
    // The one linked row is the reversal made through the page; the job without a key has added
    // none.
    EXPECT_EQ(scalar("select count(*) from deposit_account_lst where reversal_of is not null"), "1");
}
