// 账目清单查询 on the demo library: the desk command, the three query kinds, the list and the pages with
// their totals, the page marks, printing and export.
#include "deskfixture.h"
#include "imecommit.h"
#include "modalscript.h"

#include "app/wiring.h"
#include "cashbook/frmMoneyAccount.h"
#include "cashbook/seams.h"
#include "controls/spreadsheet.h"
#include "desk/frmCircMain.h"
#include "platform/modal.h"
#include "printing/frmFlexPrint.h"
#include "printing/frmPrtABF.h"
#include "printing/slips.h"
#include "runtime/printtable.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

using cashbook::frmMoneyAccount;
using controls::SpreadSheet;
using testsupport::boxTexts;

namespace {
// Every test here drives the real window through its own controls and then reads grids and labels
// back. The window lives as a singleton behind instance(), so the helpers share it through f, and
// TearDown unloads it together with the print windows a test may have opened.
class MoneyAccount : public testsupport::DeskTest
{
protected:
    // Windows behind a static instance() outlive a test body, so one left loaded would carry its
    // query and marks into the next test. exists() is asked first because a test may have closed
    // its window or opened none. The base tear-down comes last, after the windows are gone.
    void TearDown() override
    {
        if (frmMoneyAccount::exists())
            frmMoneyAccount::unload();
        if (printing::frmFlexPrint::exists())
            printing::frmFlexPrint::unload();
        if (printing::frmPrtABF::exists())
            printing::frmPrtABF::unload();
        DeskTest::TearDown();
    }
    // instance() makes the window when there is none. Events are processed after show() so that
    // layout and visibility are settled before a test reads sizes or isVisible(). No desk window
    // is involved, unlike in the test that goes through the desk's menu command.
    frmMoneyAccount *open()
    {
        f = frmMoneyAccount::instance();
        f->show();
        QApplication::processEvents();
        return f;
    }
    // Sets the controls in the order staff would and presses the query button. match picks the
    // radio button optRedr (1 serves the prefix searches below) and certKind the entry of cboCert.
    // click() does nothing on a disabled button, so a text that leaves cmdSeek disabled runs no
    // query and the old result stays.
    void readerQuery(const QString &text, int match = 0, int certKind = 0)
    {
        f->optSel[2]->click();
        f->cboCert->setCurrentIndex(certKind);
        f->txtRedrCert->setText(text);
        f->optRedr[match]->setChecked(true);
        f->cmdSeek->click();
    }
    static QString rowText(const SpreadSheet *g, int r)
    {
        QStringList cells;
        for (int c = 1; c <= cashbook::kCols; ++c)
            cells << g->text(c, r);
        return cells.join(u'|');
    }
    // Reads rows 1 to maxRows(), so list index i holds grid row i + 1 and the summary rows under
    // the payments are included. Callers that want payments only cut the list with mid(0, n).
    static QStringList column(const SpreadSheet *g, int c)
    {
        QStringList out;
        for (int r = 1; r <= g->maxRows(); ++r)
            out << g->text(c, r);
        return out;
    }
    // Borrowed: the window is freed by unload() or by its own deferred deletion after close(). A
    // test that closes it must fetch instance() again before using f.
    frmMoneyAccount *f = nullptr;
};
}

TEST_F(MoneyAccount, TheDeskCommandShowsOneWindowAndKeepsItsLastQuery)
{
    app::RegisterAll();
    openWindow();
    w->cmdBar_ItemClick(QStringLiteral("mnuMoney"));
    ASSERT_TRUE(frmMoneyAccount::exists());
    f = frmMoneyAccount::instance();
    EXPECT_TRUE(f->isVisible());
    // The desk is the parent, yet the window is not modal, so the desk stays usable beside it.
    EXPECT_EQ(f->parentWidget(), w);
    EXPECT_FALSE(f->isModal());
    EXPECT_TRUE(f->optSel[0]->isChecked());
    EXPECT_TRUE(f->optStatType[2]->isChecked());
    // day(n) is the date n days from the fixture's today, written yyyy-MM-dd; day(0) is today and
    // day(-3) three days back.
    EXPECT_EQ(f->dtpYMD->date().toString("yyyy-MM-dd"), day(0));
    EXPECT_EQ(f->cboPayType->currentText(), "不限定");
    EXPECT_EQ(f->lstWorker->item(0)->text(), "0001  (王明)");
    readerQuery("S000043");
    // A filled grid holds its payments first and 11 summary rows after them: 4 payments give 15
    // rows. The same 11 is added or taken off throughout these tests.
    ASSERT_EQ(f->spdAccountLst->maxRows(), 4 + 11);

    // The same command on an open window must bring that window back, not build or reset one: the
    // pointer, the 15 rows and the typed number all have to survive.
    w->cmdBar_ItemClick(QStringLiteral("mnuMoney"));
    EXPECT_EQ(frmMoneyAccount::instance(), f);
    EXPECT_EQ(f->spdAccountLst->maxRows(), 15);
    EXPECT_EQ(f->txtRedrCert->text(), "S000043");

    f->close();
    // Deletion after close() is deferred to an event that no event loop delivers inside a test, so
    // it is sent by hand. Only then can exists() turn false and the next command build a new
    // window.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frmMoneyAccount::exists());
    w->cmdBar_ItemClick(QStringLiteral("mnuMoney"));
    f = frmMoneyAccount::instance();
    // A new window starts from its opening state: first query kind, empty grid, and the count
    // label hidden until there is a result.
    EXPECT_TRUE(f->optSel[0]->isChecked());
    EXPECT_EQ(f->spdAccountLst->maxRows(), 0);
    EXPECT_FALSE(f->lblAccountLstNum->isVisible());
}

TEST_F(MoneyAccount, OneReadersDayFillsTheListAndThePagesWithTheirTotals)
{
    open();
    // The spaces and the small letter are deliberate: the query trims the text and raises it to
    // capitals, and writes the result back into the box.
    readerQuery(" s000043 ");
    EXPECT_EQ(f->txtRedrCert->text(), "S000043");
    SpreadSheet *list = f->spdAccountLst;
    ASSERT_EQ(list->maxRows(), 15);
    EXPECT_EQ(f->lblAccountLstNum->text(), "总记录：4");
    // The net is the debits less three deductions: 100.00 - 5.00 - 3.00 - 2.00 = 90.00. The debits
    // are 95.00 deposit, 2.00 violation paid from the prepaid money and 3.00 waived; the 5.00 is
    // the deposit given back.
    EXPECT_EQ(f->lblAccountLstAmt->text(),
              "【总计收入】：90.00 = [借方]100.00 - [贷方]5.00 - [免罚]3.00 - [预付款]2.00");
    // newest first; the credit row red, its amount in column 6
    EXPECT_EQ(column(list, 4).mid(0, 4), QStringList({"押金", "违章处理", "超期免交", "押金"}));
    EXPECT_EQ(list->text(3, 1), day(-3) + " 09:30:00");
    EXPECT_EQ(list->text(6, 1), "5.00");
    EXPECT_EQ(list->foreColor(1, 1), 0x0000FFu);
    // Row 5 is the first summary row, straight after the 4 payments. Its empty column 2 is what
    // tells a summary row from a payment, and later tests rely on that.
    EXPECT_EQ(list->text(2, 5), "");
    EXPECT_EQ(list->text(1, 5), "合计");
    // The second summary row carries the net of the label, 90.00. The row below it has 98.00 of
    // debits, which is 100.00 without the 2.00 prepaid, next to the 5.00 of credits.
    EXPECT_EQ(list->text(5, 6), "90.00");
    EXPECT_EQ(list->text(5, 7) + "|" + list->text(6, 7), "98.00|5.00");

    SpreadSheet *deposit = f->spdAccountPage[0];
    // A page repeats the list's layout for one payment item: 2 deposit rows, then 11 summary rows.
    // Its net stands in row 4, the second summary row: 95.00 - 5.00 = 90.00.
    EXPECT_EQ(deposit->maxRows(), 2 + 11);
    EXPECT_EQ(f->lblAccountPageNum[0]->text(), "总记录:2");
    EXPECT_EQ(deposit->text(5, 4), "90.00");
    SpreadSheet *waived = f->spdAccountPage[6];
    // With a single payment the net is in row 3. The waived 3.00 is both a debit and a deduction,
    // so 3.00 - 3.00 leaves 0.00, and a net of zero is written in the credit column in red, not in
    // the debit column.
    EXPECT_EQ(waived->text(6, 3), "0.00");
    EXPECT_EQ(waived->foreColor(6, 3), 0x0000FFu);
    EXPECT_EQ(f->lblAccountPageAmt[6]->text(), "【总计收入】：0.00 = [借方]3.00 - [贷方]0.00 - [免交]3.00 - [预付款]0.00");
    // A page without payments gets no summary rows either: its grid has 0 rows, not 11, and its
    // print button is off.
    EXPECT_EQ(f->spdAccountPage[5]->maxRows(), 0);
    EXPECT_TRUE(f->cmdPagePrint[0]->isEnabled());
    EXPECT_FALSE(f->cmdPagePrint[5]->isEnabled());

    // a second query: only its rows, and the page that now has none gets its design captions back
    readerQuery("D0005");
    // The reader's 2 payments replace the earlier 4, so the grid shrinks from 15 rows to 13. Rows
    // left over from the longer result would show up here.
    EXPECT_EQ(list->maxRows(), 2 + 11);
    EXPECT_EQ(deposit->maxRows(), 0);
    EXPECT_EQ(f->lblAccountPageNum[0]->text(), "总记录:");
    EXPECT_EQ(f->lblAccountPageAmt[0]->text(), "总计金额:");
    EXPECT_FALSE(f->cmdPagePrint[0]->isEnabled());
    EXPECT_EQ(column(list, 1).count("D0005"), 2);
}

// The cash book is a plain window, not a dialog: Return on the button that has the focus presses it.
TEST_F(MoneyAccount, ReturnPressesTheFocusedButton)
{
    open();
    // Keyboard focus exists only in the active window, so without this call setFocus() would not
    // make the button the application's focus widget.
    QApplication::setActiveWindow(f);
    // keyClick() sends the key straight to the widget it is given, focused or not. The check on
    // focusWidget() is what ties the key to the button that really has the focus. A failed ASSERT
    // leaves only the lambda, and the test goes on.
    auto returnOn = [](QPushButton *b) {
        b->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), b);
        QTest::keyClick(b, Qt::Key_Return);
    };
    // Ticking the box opens the chooser panel. 全选 and its opposite work on the list and leave the
    // panel open, which is why three buttons can be pressed in a row; the cancel button closes it.
    f->chkWorker->click();
    ASSERT_TRUE(f->picWorker->isVisible());
    returnOn(f->cmdAll);
    EXPECT_EQ(f->lstWorker->selectedItems().size(), f->lstWorker->count());
    returnOn(f->cmdNone);
    EXPECT_TRUE(f->lstWorker->selectedItems().isEmpty());
    returnOn(f->cmdCancel);
    EXPECT_FALSE(f->picWorker->isVisible());

    // The query button needs a reader's text before it is enabled, so kind and text are set before
    // Return is tried on it.
    f->optSel[2]->click();
    f->txtRedrCert->setText(QStringLiteral("S000043"));
    returnOn(f->cmdSeek);
    EXPECT_EQ(f->spdAccountLst->maxRows(), 15);
    EXPECT_EQ(f->lblAccountLstNum->text(), "总记录：4");
}

// Ticked by keys, the chooser takes the focus into its list; Escape there is 取消, from the list as from
// its buttons, and the focus comes back to the tick box.
TEST_F(MoneyAccount, TheWorkerChooserByKeys)
{
    open();
    QApplication::setActiveWindow(f);
    // The first round presses Escape in the list, the second on one of the chooser's buttons; both
    // must end in the same state.
    for (const bool fromButton : {false, true}) {
        SCOPED_TRACE(fromButton);
        f->chkWorker->setFocus();
        QTest::keyClick(f->chkWorker, Qt::Key_Space);
        ASSERT_TRUE(f->picWorker->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), f->lstWorker);
        // Down and Space together must leave exactly one worker selected, which shows that the
        // keys reached the list without a mouse click before them.
        QTest::keyClick(f->lstWorker, Qt::Key_Down);
        QTest::keyClick(f->lstWorker, Qt::Key_Space);
        EXPECT_EQ(f->lstWorker->selectedItems().size(), 1);
        if (fromButton)
            f->cmdNone->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(f->picWorker->isVisible());
        // Cancelling takes the tick back, so the query is not limited to workers, and it enables
        // cmdSeek again, which is off while the chooser is open.
        EXPECT_FALSE(f->chkWorker->isChecked());
        EXPECT_TRUE(f->cmdSeek->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), f->chkWorker);
        // The next round expects exactly one selected worker, so a choice left by this round has
        // to be cleared first.
        f->lstWorker->clearSelection();
    }
}

// Chosen by the arrow keys as by a click, the bill or reader query puts the focus in its box, so that
// what is typed or scanned next is the text searched.
TEST_F(MoneyAccount, AQueryKindChosenByArrowKeysTakesTheFocusIntoItsBox)
{
    open();
    f->activateWindow();
    QApplication::setActiveWindow(f);
    f->optSel[0]->setFocus();
    // The steps depend on each other because an arrow key moves from the current button: Down goes
    // from 0 to 1, Up from 1 back to 0, and Up from 0 wraps round to 2. Kind 0 has no text box,
    // hence the null pointer.
    const struct {
        Qt::Key key;
        int kind;
        QLineEdit *box;
    } steps[] = {{Qt::Key_Down, 1, f->txtBillNo}, {Qt::Key_Up, 0, nullptr}, {Qt::Key_Up, 2, f->txtRedrCert}};
    for (const auto &s : steps) {
        SCOPED_TRACE(s.kind);
        // The key goes to whatever has the focus, as a real key press would, and that must be a
        // radio button of the group at this point.
        QTest::keyClick(QApplication::focusWidget(), s.key);
        QApplication::processEvents();
        ASSERT_TRUE(f->optSel[s.kind]->isChecked());
        if (!s.box)
            continue;
        EXPECT_EQ(QApplication::focusWidget(), s.box);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("S000043"));
        EXPECT_EQ(s.box->text(), QStringLiteral("S000043"));
        EXPECT_TRUE(f->cmdSeek->isEnabled());
        // The text box has the focus now, and an arrow key there would move its cursor. Going back
        // to the radio button lets the next step move within the group. The step without a box
        // skips this because the focus never left the group.
        f->optSel[s.kind]->setFocus();
    }
}

TEST_F(MoneyAccount, TodaysPaymentsShowEveryItemAndTheOddRowsAsTheyAre)
{
    open();
    // Nothing is set beforehand: the opening state asks for payments by time with today as the
    // day.
    f->cmdSeek->click();
    const QStringList bills = column(f->spdAccountLst, 8);
    // payment_time is text that begins with the date, so a prefix match on day(0) counts the whole
    // day. n is then the number of payment rows the grid must hold above its 11 summary rows.
    const int n = scalar("select count(*) from deposit_account_lst where payment_time like '" + day(0) + "%'").toInt();
    ASSERT_GT(n, 12);
    EXPECT_EQ(f->spdAccountLst->maxRows(), n + 11);
    // item A on page 10 as 加工费1, B on page 11 as 加工费2
    EXPECT_EQ(f->spdAccountPage[10]->text(4, 1), "加工费1");
    EXPECT_EQ(f->spdAccountPage[11]->text(4, 1), "加工费2");
    // Finds a demo row by its remark in column 10. The search stops at n, so summary rows are not
    // looked at, and 0 means no such row.
    const auto rowOf = [&](const QString &remark) {
        for (int r = 1; r <= n; ++r)
            if (f->spdAccountLst->text(10, r) == remark)
                return r;
        return 0;
    };
    const SpreadSheet *list = f->spdAccountLst;
    int r = rowOf("红冲");  // flag 0, stored -3.00
    ASSERT_GT(r, 0);
    // A credit is shown by its magnitude: the stored -3.00 appears as 3.00 in column 6, and the
    // debit column stays empty.
    EXPECT_EQ(list->text(5, r) + "|" + list->text(6, r), "|3.00");
    r = rowOf("未知项目");
    // A code the program has no caption for leaves its cell empty, but the row is still listed.
    // The same holds for the payment method in column 7.
    EXPECT_EQ(list->text(4, r), "");
    r = rowOf("未知交款方式");
    EXPECT_EQ(list->text(7, r), "");
    r = rowOf("未知标志");
    // A flag that is neither debit nor credit puts the amount in neither column.
    EXPECT_EQ(list->text(5, r) + "|" + list->text(6, r), "|");
    // Adds up the payment rows of all the pages. An empty page has 0 rows and would count as -11,
    // so qMax() raises it to 0.
    int onPages = 0;
    for (int k = 0; k < cashbook::kPages; ++k)
        onPages += qMax(0, f->spdAccountPage[k]->maxRows() - 11);
    EXPECT_EQ(onPages, n - 1);  // all but the unknown item

    // the prepaid credit counts against its debit on the label
    f->cboPayType->setCurrentIndex(2);
    f->cmdSeek->click();
    // The expected figure is worked out in the database: debits add and credits subtract, each by
    // magnitude, so a debit of 10 and a credit of 3 give 7.00. The cast gives it the two decimals
    // of the label.
    const QString prepaid = scalar("select sum(case payment_flag when '1' then abs(payment_money) "
                                   "when '0' then -abs(payment_money) end)::numeric(12,2)::text from deposit_account_lst "
                                   "where payment_type = '2' and payment_time like '" + day(0) + "%'");
    EXPECT_TRUE(f->lblAccountLstAmt->text().endsWith("[预付款]" + prepaid)) << f->lblAccountLstAmt->text().toStdString();
    // When the query holds prepaid payments only, the deduction cancels the rest: a debit of 10
    // and a credit of 3 give 10 - 3 - 7 = 0.00.
    EXPECT_TRUE(f->lblAccountLstAmt->text().startsWith("【总计收入】：0.00")) << f->lblAccountLstAmt->text().toStdString();

    // workers: none chosen is refused, two chosen narrow the query, a bill query ignores them
    f->cboPayType->setCurrentIndex(8);
    // Opening the chooser switches the query button off until the choice is confirmed or
    // cancelled, so no query runs on half a choice.
    f->chkWorker->click();
    EXPECT_FALSE(f->cmdSeek->isEnabled());
    // Forgets the message boxes recorded so far, so that boxTexts() holds just what the next press
    // brings up.
    platform::seam::clear();
    f->cmdOK->click();
    EXPECT_EQ(boxTexts(), QStringList({"尚未选择工作人员!"}));
    EXPECT_TRUE(f->picWorker->isVisible());
    f->lstWorker->item(1)->setSelected(true);  // 0002
    f->cmdOK->click();
    EXPECT_FALSE(f->picWorker->isVisible());
    f->cmdSeek->click();
    // The 11 summary rows are cut off first, since they belong to no worker. Turned into a set,
    // the rest must shrink to the one chosen number.
    const QStringList wkrs = column(f->spdAccountLst, 9).mid(0, f->spdAccountLst->maxRows() - 11);
    EXPECT_FALSE(wkrs.isEmpty());
    EXPECT_EQ(QSet<QString>(wkrs.begin(), wkrs.end()), QSet<QString>({"0002"}));
    f->optSel[1]->click();
    // bills was read before the worker filter was set, so this is the newest payment of the whole
    // day, whoever took it.
    f->txtBillNo->setText(bills.first());
    f->cmdSeek->click();
    EXPECT_EQ(f->spdAccountLst->maxRows(), 1 + 11);
    f->optSel[0]->click();
    // Coming back to the query by time finds the worker tick removed, so the earlier choice does
    // not quietly narrow the next query.
    EXPECT_FALSE(f->chkWorker->isChecked());
}

TEST_F(MoneyAccount, CardPrefixListsEachPaymentOnceAndOddTextsAreLiterals)
{
    open();
    readerQuery("R", 1, 1);  // both of D0005's cards begin with R
    const QStringList certs = column(f->spdAccountLst, 1);
    // D0005 has 2 payments and 2 matching cards. A plain join with the cards would list 2 x 2 = 4
    // rows; each payment must appear once.
    EXPECT_EQ(certs.count("D0005"), 2);
    // exists asks only whether some card matches, so a payment counts once however many cards its
    // reader has. This is the number the grid is held against.
    const int payments = scalar("select count(*) from deposit_account_lst d where exists (select 1 from reader_cert c "
                                "where c.cert_id = d.cert_id and c.redr_cert_id like 'R%')").toInt();
    EXPECT_EQ(f->spdAccountLst->maxRows(), payments + 11);
    const QStringList bills = column(f->spdAccountLst, 8).mid(0, payments);
    // As many distinct bill numbers as payments means that no payment is listed twice.
    EXPECT_EQ(QSet<QString>(bills.begin(), bills.end()).size(), payments);

    // Each text tries one way a search can go wrong: a quote that would end an SQL string, a text
    // far longer than any number, characters outside the usual range, and a wildcard that would
    // match everything if used as a pattern. All must find nothing, without an error message.
    for (const QString &text : {QString("O'BRIEN"), QString(500, u'X'), QString::fromUtf8("𠀀\u00e9"), QString("%")}) {
        platform::seam::clear();
        readerQuery(text);
        EXPECT_EQ(f->spdAccountLst->maxRows(), 0) << text.toStdString();
        EXPECT_TRUE(boxTexts().isEmpty()) << boxes();
    }
    readerQuery("D000", 1);
    EXPECT_GT(f->spdAccountLst->maxRows(), 0);
    // Blanks count as no text, so the query button goes off; a single letter is enough to turn it
    // on.
    f->txtRedrCert->setText("   ");
    EXPECT_FALSE(f->cmdSeek->isEnabled());
    f->txtRedrCert->setText("D");
    EXPECT_TRUE(f->cmdSeek->isEnabled());
}

TEST_F(MoneyAccount, BackwardRangeIsRefusedAndAFailedQueryKeepsTheResult)
{
    open();
    readerQuery("S000043");
    f->optSel[0]->click();
    f->optStatType[3]->click();
    // Only the start is moved, to tomorrow, so it lies after the end date. The query must stop
    // before it reaches the grid, which keeps the 15 rows of the reader query.
    f->dtpBgn->setDate(QDate::fromString(day(1), "yyyy-MM-dd"));
    platform::seam::clear();
    f->cmdSeek->click();
    EXPECT_EQ(boxTexts(), QStringList({"时间区间选择错误!"}));
    EXPECT_EQ(f->spdAccountLst->maxRows(), 15);

    // equal dates cover the whole day
    f->dtpBgn->setDate(QDate::fromString(day(-3), "yyyy-MM-dd"));
    f->dtpEnd->setDate(QDate::fromString(day(-3), "yyyy-MM-dd"));
    f->cmdSeek->click();
    // Both ends are the same day, so the range has to run from its first to its last second.
    // Compared only by date text, times later in the day could fall outside.
    EXPECT_EQ(f->spdAccountLst->maxRows() - 11,
              scalar("select count(*) from deposit_account_lst where payment_time like '" + day(-3) + "%'").toInt());

    readerQuery("S000043");
    // Without its table the query fails in the database. The table gets its name back before the
    // results are checked, so the database is whole again whatever the checks say.
    exec("ALTER TABLE deposit_account_lst RENAME TO deposit_account_gone");
    platform::seam::clear();
    readerQuery("D0005");
    exec("ALTER TABLE deposit_account_gone RENAME TO deposit_account_lst");
    EXPECT_FALSE(boxTexts().isEmpty());
    // The rows and the count of S000043 must still be there: a failed query may not leave an empty
    // or half-filled grid.
    EXPECT_EQ(f->spdAccountLst->maxRows(), 15);
    EXPECT_EQ(f->lblAccountLstNum->text(), "总记录：4");
}

TEST_F(MoneyAccount, PageMarksAndTheDetailOpener)
{
    open();
    f->cmdSeek->click();
    QStringList opened;
    // The opener for page 5 is replaced by one that records the bill numbers, so the test sees
    // what would be handed to the detail window without opening it.
    cashbook::Seams().DetailOpeners[5] = [&](frmMoneyAccount *, const QStringList &bills) { opened << bills; };
    SpreadSheet *p2 = f->spdAccountPage[2], *p5 = f->spdAccountPage[5];
    ASSERT_GT(p5->maxRows(), 11);
    // The arguments are page, column and row; column 0 and row 0 mean the heading corner. The
    // expected results alternate over the three clicks and not page by page: the click on page 2
    // marks everything, the next one, on page 5, clears, and the third marks.
    f->spdAccountPage_Click(2, 0, 0);
    EXPECT_EQ(p2->selectedRowCount(), p2->maxRows());
    f->spdAccountPage_Click(5, 0, 0);
    EXPECT_EQ(p5->selectedRowCount(), 0);
    f->spdAccountPage_Click(5, 0, 0);
    EXPECT_EQ(p5->selectedRowCount(), p5->maxRows());
    EXPECT_TRUE(f->cmdCheck[5]->isEnabled());

    // 查看明细: summary rows unmarked, the payments' bill numbers handed over in grid order
    f->cmdCheck_Click(5);
    const int payments = p5->maxRows() - 11;
    // All rows were marked, yet only payments may be handed over. The summary rows lose their
    // marks on the way, which leaves exactly the payments selected.
    EXPECT_EQ(opened, column(p5, 8).mid(0, payments));
    EXPECT_EQ(p5->selectedRowCount(), payments);

    // a click or double click on a summary row leaves it unmarked and opens nothing
    opened.clear();
    // payments + 1 is the first summary row. It is marked by hand, as the grid would do on a real
    // click, so that the handler has something to take back.
    p5->setRowSelected(payments + 1, true);
    f->spdAccountPage_Click(5, 1, payments + 1);
    EXPECT_FALSE(p5->rowSelected(payments + 1));
    f->spdAccountPage_DblClick(5, 1, payments + 1);
    EXPECT_EQ(p5->selectedRowCount(), 0);
    EXPECT_TRUE(opened.isEmpty());
    f->spdAccountPage_DblClick(5, 1, 1);
    // A double click opens the one payment it hits and not the others marked before.
    EXPECT_EQ(opened, QStringList({p5->text(8, 1)}));

    // page 0: a double click only clears the marks
    SpreadSheet *p0 = f->spdAccountPage[0];
    p0->selectAllRows(true);
    f->spdAccountPage_DblClick(0, 1, 1);
    EXPECT_EQ(p0->selectedRowCount(), 0);
}

TEST_F(MoneyAccount, ListAndPagePrintsAndReceipts)
{
    open();
    readerQuery("S000041");
    // Holds what the preview showed while it was open. The -1 values can't come from a real table,
    // so a preview that never opened differs from an empty one.
    struct Shown {
        bool opened = false;
        QString report;
        QStringList info;
        int rows = -1, cols = -1;
        QStringList firstRow;
    };
    // Queues a handler for the next dialog, so it has to be called before the press that opens it.
    // It fills s by reference, and s must live until that press returns. The values are read
    // inside the handler because the print data are globals that the next print overwrites.
    const auto preview = [](Shown &s) {
        platform::seam::queueDialog([&s](QDialog *d) {
            if (!qobject_cast<printing::frmFlexPrint *>(d))
                return;
            s.opened = true;
            s.report = printing::frmFlexPrint::m_strApp;
            for (int i = 0; i < 7; ++i)
                s.info << printing::frmFlexPrint::instance()->lblInfo(i)->text();
            s.rows = basLibCommon::glngPrtRows;
            s.cols = basLibCommon::glngPrtCols;
            // Bounds are inclusive and row 0 holds the headings, so this reads the heading line
            // from column 0 to the last column.
            for (int c = 0; c <= s.cols; ++c)
                s.firstRow << basLibCommon::gvarPrtData.text(0, c);
        });
    };
    const QString library = basLibCommon::GetSysPara(1).toString();
    // The preview is a singleton with deferred deletion. Sending that event after each press
    // clears the old one away before the next print asks for its instance.
    const auto press = [](QPushButton *b) {
        b->click();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    Shown list;
    preview(list);
    press(f->cmdLstPrint);
    ASSERT_TRUE(list.opened);
    EXPECT_EQ(list.report, "账目清单_列表");
    EXPECT_EQ(list.info[0], library + "流水账目清单");
    EXPECT_EQ(list.info[5], f->lblAccountLstNum->text());
    EXPECT_EQ(list.info[6], f->lblAccountLstAmt->text());
    EXPECT_EQ(list.rows, f->spdAccountLst->maxRows());
    EXPECT_EQ(list.cols, 11);
    // Columns 4 to 6 of the heading line; mid(4, 3) lines up with the column numbers because the
    // list starts at column 0.
    EXPECT_EQ(list.firstRow.mid(4, 3), QStringList({"交款项目", "借方", "贷方"}));

    // page 5 without marks: the list at once, titled by the frame caption
    platform::seam::clear();
    Shown page;
    preview(page);
    press(f->cmdPagePrint[5]);
    // With no rows marked there is nothing to choose between, so the question whether to print the
    // marked ones is not asked.
    EXPECT_TRUE(boxTexts().isEmpty());
    EXPECT_EQ(page.report, "账目清单_分类5");
    EXPECT_EQ(page.info[0], library + "超期罚款账目清单");
    EXPECT_EQ(page.rows, f->spdAccountPage[5]->maxRows());

    // with marks and Cancel: the page as a list
    SpreadSheet *p5 = f->spdAccountPage[5];
    p5->selectAllRows(true);
    Shown cancelled;
    preview(cancelled);
    // The answers are the button codes of the message box: 2 is Cancel, which falls back to
    // printing the page as a list, and 1 is OK.
    platform::seam::queueBoxAnswer(2);
    press(f->cmdPagePrint[5]);
    EXPECT_EQ(cancelled.rows, p5->maxRows());

    // only summary rows marked and OK: refused
    p5->selectAllRows(false);
    // The last row is a summary row, so there is a mark, which brings up the question, but no
    // payment behind it.
    p5->setRowSelected(p5->maxRows(), true);
    platform::seam::clear();
    platform::seam::queueBoxAnswer(1);
    press(f->cmdPagePrint[5]);
    // The question itself is recorded first, so the refusal is the last text and not the only one.
    EXPECT_EQ(boxTexts().last(), "请选中需要打印的记录");

    // marked payments and OK: one receipt each, the summary rows left out
    p5->selectAllRows(true);
    bool slips = false;
    QString title;
    // Both the answer and the dialog handler must be waiting before the press, which returns only
    // after the question and the receipt window are done.
    platform::seam::queueBoxAnswer(1);
    platform::seam::queueDialog([&](QDialog *d) {
        if (qobject_cast<printing::frmPrtABF *>(d)) {
            slips = true;
            title = printing::frmPrtABF::m_strApp;
        }
    });
    press(f->cmdPagePrint[5]);
    EXPECT_TRUE(slips);
    EXPECT_EQ(title, "读者交款单");
}

TEST_F(MoneyAccount, ReceiptsOfMarkedPaymentsCarryTheirGridRowsAndLeaveNoBusyPointer)
{
    while (QApplication::overrideCursor())  // whatever an earlier test left
        QApplication::restoreOverrideCursor();
    open();
    readerQuery("S000041");
    SpreadSheet *p5 = f->spdAccountPage[5];
    ASSERT_GE(p5->maxRows(), 3);
    // Column 2, the time, is filled on payments and empty on summary rows. These checks make sure
    // rows 1 and 2 are payments before the test builds on them.
    ASSERT_FALSE(p5->text(2, 1).isEmpty());
    ASSERT_FALSE(p5->text(2, 2).isEmpty());
    ASSERT_TRUE(p5->text(2, p5->maxRows()).isEmpty()) << "the last row sums the page";
    p5->selectAllRows(false);
    // Two payments and one summary row are marked; the receipts must cover the first two only.
    for (int r : {1, 2, p5->maxRows()})
        p5->setRowSelected(r, true);
    // what the slip window must lay out: the two payments, columns 1-11 as the grid shows them, "print"
    // in column 12
    basLibCommon::PrtTable expected;
    expected.resize(2, 12);
    for (int i = 0; i < 2; ++i) {
        for (int c = 1; c <= 11; ++c)
            expected.set(i + 1, c, p5->text(c, i + 1));
        expected.set(i + 1, 12, QStringLiteral("print"));
    }
    // The expected table goes through the same layout function the receipt window uses, so the
    // test compares finished receipt lines and need not know how a line is put together.
    const printing::SlipSheet sheet = printing::LaySlips(expected, 1);
    ASSERT_EQ(sheet.lines, 2);
    QStringList laid, wanted;
    platform::seam::queueBoxAnswer(1);
    platform::seam::queueDialog([&](QDialog *d) {
        ASSERT_NE(qobject_cast<printing::frmPrtABF *>(d), nullptr);
        // Read while the receipt window is open, because gvarPrtData is shared by all prints and
        // holds this table only now.
        for (int r = 1; r <= sheet.lines; ++r) {
            laid << basLibCommon::gvarPrtData.text(r, 1);
            wanted << sheet.cells.text(r, 1);
        }
    });
    f->cmdPagePrint[5]->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(laid, wanted);
    // Pointers set with setOverrideCursor() are stacked. A null result means each one set during
    // the print was taken back.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MoneyAccount, ExportHandsTheGridToTheExport)
{
    open();
    readerQuery("S000043");
    // The export is reached through a replaceable function, so no file dialog or spreadsheet
    // program is needed. This first one does nothing and shows that the button opens no window of
    // its own.
    cashbook::Seams().ListExport = [](SpreadSheet *, QWidget *) {};
    f->cmdLstSave->click();  // an export that does nothing: nothing happens
    EXPECT_TRUE(platform::seam::shownDialogs().isEmpty());
    SpreadSheet *got = nullptr;
    QWidget *caller = nullptr;
    cashbook::Seams().ListExport = [&](SpreadSheet *g, QWidget *c) {
        got = g;
        caller = c;
    };
    f->cmdLstSave->click();
    EXPECT_EQ(got, f->spdAccountLst);
    EXPECT_EQ(caller, f);
    EXPECT_EQ(got->maxRows(), 15);  // summary rows included
    f->cmdPageSave[0]->click();
    // The same recorder serves both buttons; what changes is the grid handed over, here the one of
    // page 0.
    EXPECT_EQ(got, f->spdAccountPage[0]);
}

TEST_F(MoneyAccount, OpensWithoutCirculationWorkersAndSurvivesTinySizes)
{
    // With code1 changed on all workers none counts as circulation staff. The window must still
    // open after its message, with an empty worker list and the payment methods filled as usual.
    exec("UPDATE lib_worker SET code1 = '2'");
    open();
    EXPECT_EQ(boxTexts(), QStringList({"没有流通工作人员!"}));  // ITJ008
    EXPECT_EQ(f->lstWorker->count(), 0);
    EXPECT_EQ(f->cboPayType->count(), 9);

    for (const QSize &size : {QSize(1, 1), QSize(5, 30), QSize(1200, 900)}) {
        f->resize(size);
        QApplication::processEvents();
        // Children are placed by scaling, and at 1 x 1 a margin taken off a tiny width would go
        // below zero. No child may end up with a negative size or position.
        for (QWidget *child : f->findChildren<QWidget *>())
            EXPECT_TRUE(child->width() >= 0 && child->height() >= 0 && child->x() >= 0 && child->y() >= 0);
    }
    // scaled against the design size: back at it, the grid is where it was drawn
    f->resize((11175 + 150) / 15, 700);
    // (11175 + 150) / 15 = 755 pixels wide. Returning from 1200 must give the exact starting
    // place, so rounding may not add up from one resize to the next.
    QApplication::processEvents();
    EXPECT_EQ(f->spdAccountLst->x(), 5);
    EXPECT_EQ(f->spdAccountLst->width(), 725);
}

// Totals of seven digits: at the opening size the amount lines show their whole equation; in a window
// made narrower they show as much of it as fits, from its start, ended by "…", the whole as tooltip.
TEST_F(MoneyAccount, SevenDigitTotalsShowTheirWholeEquationOrItsStartWithTheWholeAsTooltip)
{
    // The reader's deposit debit becomes 5000000 and the other three payments 1000000 each. Debits
    // are then 5 + 1 + 1 = 7 million, and taking off 1 million each for credit, waived and prepaid
    // leaves 4 million.
    exec("update deposit_account_lst set payment_money = case when payment_item = '0' and payment_flag = '1' "
         "then 5000000 else 1000000 end where cert_id = 'S000043'");
    open();
    readerQuery("S000043");
    ASSERT_EQ(f->lblAccountLstAmt->text(), "【总计收入】：4000000.00 = [借方]7000000.00 - [贷方]1000000.00 - "
                                           "[免罚]1000000.00 - [预付款]1000000.00");
    // The list and page 0 go through the same checks. page is -1 for the list and otherwise the
    // page number, which also decides which view is brought to the front.
    const struct {
        QLabel *label;
        QWidget *frame, *button;
        int page;
    } lines[] = {{f->lblAccountLstAmt, f->fraAccountLst, f->cmdLstPrint, -1},
                 {f->lblAccountPageAmt[0], f->fraPage[0], f->cmdPagePrint[0], 0}};
    // The opening size has to come first, since the window is not widened again afterwards.
    for (const bool narrowed : {false, true}) {
        if (narrowed) {
            f->resize(f->width() * 2 / 3, f->height());
            QApplication::processEvents();
        }
        for (const auto &line : lines) {
            SCOPED_TRACE(std::to_string(line.page) + (narrowed ? " narrowed" : " opening size"));
            // Only the view in front is laid out and painted, so the one that holds this label is
            // chosen before measuring.
            f->optShow[line.page < 0 ? 0 : 1]->click();
            QApplication::processEvents();
            QLabel *l = line.label;
            const QString whole = l->text();
            // elidedText() returns the text unchanged when it fits the width. Comparing fits with
            // whole therefore tells whether the line had to be cut.
            const QString fits = l->fontMetrics().elidedText(whole, Qt::ElideRight, l->contentsRect().width());
            if (narrowed)
                EXPECT_NE(fits, whole);
            else
                EXPECT_EQ(fits, whole);
            EXPECT_EQ(l->toolTip(), whole);
            // The line must stay inside its frame and must not run under the button beside it,
            // where its end would be hidden.
            EXPECT_LE(l->geometry().right(), line.frame->width());
            EXPECT_FALSE(l->geometry().intersects(line.button->geometry()));
            // what it paints is the part that fits
            QLabel reference(fits, l->parentWidget());
            reference.setGeometry(l->geometry());
            reference.setFont(l->font());
            reference.setAlignment(l->alignment());
            // The reference label has the same parent, place, font and alignment, so the two
            // pictures can differ only in the text painted.
            reference.show();
            EXPECT_EQ(l->grab().toImage(), reference.grab().toImage());
        }
    }
}

TEST_F(MoneyAccount, TheChosenDateFitsItsFrame)
{
    open();
    // A date with two digits in both month and day gives the label a long text to fit.
    f->dtpYMD->setDate(QDate(2024, 12, 31));
    // The first size comes to 755 x 600 pixels in whole numbers; the second shows that the frames
    // grow along with the text.
    for (const QSize &size : {QSize((11175 + 150) / 15, (8610 + 400) / 15), QSize(1280, 1024)}) {
        f->resize(size);
        QApplication::processEvents();
        for (int i : {0, 1, 2}) {
            // Each of the first three period kinds writes the date in its own form, so the width
            // is checked for each of them.
            f->optStatType[i]->click();
            const QLabel *l = f->lblYMD;
            EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->width()) << l->text().toStdString();
            EXPECT_LE(l->geometry().right(), f->fraYMD->width()) << size.width();
            EXPECT_LE(f->fraYMD->geometry().right(), f->fraTime->width()) << size.width();
        }
    }
}

// The reader box takes a card or a reader's number a scanner reads: no input method, as the desk's
// reader box, and a code the method commits all the same arrives as its characters and finds the
// reader's rows.
TEST_F(MoneyAccount, TheReaderBoxTakesNoInputMethodAndACommittedCodeFindsTheReader)
{
    open();
    // min() picks one card, so the test has a single code even if the reader has several.
    const QString card = scalar("select min(redr_cert_id) from reader_cert where cert_id = 'S000043'");
    ASSERT_FALSE(card.isEmpty());
    const struct {
        const char *kind;
        int certKind;
        QString code;
    } cases[] = {
        {"证件号", 0, "S000043"},
        {"条码号", 1, card},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        QApplication::setActiveWindow(f);
        f->cboCert->setCurrentIndex(c.certKind);
        // The detour over kind 0 makes the click on kind 2 a change again in the second round, and
        // that change is what moves the focus into the box.
        f->optSel[0]->click();
        f->optSel[2]->click();
        QApplication::processEvents();
        // An input method delivers to the focus object, so the commit below reaches the reader box
        // only if this holds.
        ASSERT_EQ(QGuiApplication::focusObject(), f->txtRedrCert);
        EXPECT_FALSE(testsupport::focusTakesInputMethod());
        testsupport::imeCommit(c.code);
        // The text must be the code alone. In the second round this also shows that the first
        // round's number is gone and the card number was not added to it.
        EXPECT_EQ(f->txtRedrCert->text(), c.code);
        f->cmdSeek->click();
        EXPECT_EQ(f->lblAccountLstNum->text(), "总记录：4");
        // Column 1 shows the reader's number whichever code was searched, so both rounds must give
        // the same 4 rows.
        EXPECT_EQ(column(f->spdAccountLst, 1).count("S000043"), 4);
        EXPECT_EQ(boxTexts(), QStringList());
    }
}
