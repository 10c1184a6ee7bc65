// The desk's list print through its own menu, on the demo library, wired as the program wires it.
#include "keyentry.h"
#include "modalscript.h"
#include "wireddesk.h"

#include "controls/flexgrid.h"
#include "circ/signature.h"
#include "desk/frmAdmAuth.h"
#include "desk/frmCircMain.h"
#include "platform/modal.h"
#include "printing/frmFlexPrint.h"
#include "printing/frmPrtABF.h"
#include "desk/deskglobals.h"
#include "desk/upcalls.h"
#include "pdftext.h"
#include "runtime/printtable.h"

#include <QApplication>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using testsupport::scan;

using printing::frmFlexPrint;

namespace {
// What one printList() call saw. The defaults double as the answer for no preview: opened stays
// false and simple stays -1, so a missing window cannot be mistaken for an empty report.
struct Shown {
    bool opened = false;
    QString caption, app;
    QStringList lines;
    int simple = -1, rows = 0, cols = 0;
};

// Drives the desk's list print from the menu click to the preview window. printList() copies what
// the preview shows while it is open, because the window is closed again before the call returns.
class DeskPrintTest : public testsupport::WiredDesk<>
{
protected:
    void SetUp() override
    {
        // These members are set ahead of the base SetUp so that they are already in place while it
        // builds the desk.
        m_timeOfDay = QStringLiteral("10:30:00");
        m_caches = CodeTables | CreditTypes | Campus | OperLocations;
        m_itemBoxes = true;
        WiredDesk::SetUp();
    }
    void TearDown() override
    {
        // A test that stops at a failed assertion can leave a print window behind, so both kinds
        // are unloaded here before the desk itself is torn down.
        if (frmFlexPrint::exists())
            frmFlexPrint::unload();
        if (printing::frmPrtABF::exists())
            printing::frmPrtABF::unload();
        DeskTest::TearDown();
    }

    // 列表方式 from the menu; what the report preview was given, read while it is shown.
    Shown printList()
    {
        Shown s;
        // The handler is queued before the click because the dialog is answered from inside the
        // click: it fills s by reference and then rejects the dialog, which lets the menu command
        // return.
        platform::seam::queueDialog([&s](QDialog *d) {
            auto *p = qobject_cast<frmFlexPrint *>(d);
            if (!p)
                return;
            s.opened = true;
            s.caption = p->windowTitle();
            s.app = frmFlexPrint::m_strApp;
            s.simple = frmFlexPrint::m_iSimplePrint;
            // The seven caption boxes are copied in index order, empty ones included, so a test
            // can check the place of a caption as well as its text.
            for (int i = 0; i < 7; ++i)
                s.lines << p->lblInfo(i)->text();
            s.rows = p->grdOrder->rows();
            s.cols = p->grdOrder->cols();
            d->reject();
        });
        w->cmdBar_ItemClick(QStringLiteral("mnuPrintLst1"));
        // Drops the handler if no dialog came to use it; left in the queue, it would answer a
        // later dialog and write to an s that is gone.
        platform::seam::clear();
        return s;
    }
};
}

// Follows one reader through lending and returning and checks the captions, the counts and the
// grid the preview receives, then checks that a mode without a list opens no preview.
TEST_F(DeskPrintTest, LoanAndReturnListsGoToThePreviewOtherModesPrintNothing)
{
    const QString today = basLibCommon::GetSysInfo(1).toString();
    w->tbToolBar_ButtonClick(QStringLiteral("Lend"));
    scan(w->txtRedrBarCode, QStringLiteral("R0000001"));
    ASSERT_TRUE(w->txtLendBookBarCode->isEnabled()) << boxes();
    scan(w->txtLendBookBarCode, QStringLiteral("10000001"));
    scan(w->txtLendBookBarCode, QStringLiteral("10000101"));
    // Four rows are the heading and three loans: the two copies scanned here and one the reader
    // already had, which is why the total expected below is 3.
    ASSERT_EQ(w->vsLend->rows(), 4) << boxes();

    Shown loans = printList();
    ASSERT_TRUE(loans.opened);
    EXPECT_EQ(loans.caption, QStringLiteral("打印预览－书刊借阅"));
    EXPECT_EQ(loans.simple, 1);
    EXPECT_EQ(loans.lines,
              QStringList({w->m_strRedrName + QStringLiteral("借阅书刊情况"), QStringLiteral("证件号：D0001"),
                           QStringLiteral("单位：") + scalar("select dept from reader where cert_id='D0001'"),
                           QStringLiteral("制表日期：") + today, QString(), QStringLiteral("总借阅数：3"),
                           QStringLiteral("制表人：0001")}));
    // The preview's grid has two rows more than there are loans, one for the raw titles and one
    // for the heading shown, so three loans give five rows.
    EXPECT_EQ(loans.rows, 3 + 2);
    EXPECT_EQ(loans.cols, w->vsLend->cols());
    // Row 1 of the shared table is the first loan, as it is in the desk's list, since row 0 holds
    // the titles in both.
    EXPECT_EQ(basLibCommon::gvarPrtData.text(1, 1), w->vsLend->text(1, 1));
    EXPECT_EQ(frmFlexPrint::m_strApp, QString());   // reset by the closing step

    w->tbToolBar_ButtonClick(QStringLiteral("Ret"));
    Shown nothingYet = printList();
    EXPECT_FALSE(nothingYet.opened);                 // no return on the list yet
    scan(w->txtRetBookBarCode, QStringLiteral("10000001"));
    ASSERT_EQ(w->vsRet->rows(), 2) << boxes();
    Shown returns = printList();
    ASSERT_TRUE(returns.opened);
    EXPECT_EQ(returns.caption, QStringLiteral("打印预览－当前还书"));
    // The return list uses the boxes differently from the loan list: boxes 1 and 2 stay empty, the
    // worker moves from box 6 to box 4 and the total from box 5 to box 6.
    EXPECT_EQ(returns.lines,
              QStringList({w->m_strRedrName + QStringLiteral("当前还书情况"), QString(), QString(),
                           QStringLiteral("制表日期：") + today, QStringLiteral("制表人：0001"), QString(),
                           QStringLiteral("总还书册数：1")}));

    w->tbToolBar_ButtonClick(QStringLiteral("Preg"));
    // Confirms that the mode really changed, so that the missing preview below is not just an
    // empty return list.
    ASSERT_EQ(w->m_intStatus, 3);
    EXPECT_FALSE(printList().opened);
}

// Prints the loan list to a PDF through the preview's own print command and looks for the desk
// list's titles and the new loan's values in the text of the file.
TEST_F(DeskPrintTest, TheLoanListPrintsEveryColumnOfTheListOnPaper)
{
    w->tbToolBar_ButtonClick(QStringLiteral("Lend"));
    scan(w->txtRedrBarCode, QStringLiteral("R0000001"));
    ASSERT_TRUE(w->txtLendBookBarCode->isEnabled()) << boxes();
    scan(w->txtLendBookBarCode, QStringLiteral("10000001"));
    // The copy just lent is expected in the last row; the assertion below checks that before its
    // values are used.
    const int row = w->vsLend->rows() - 1;
    ASSERT_EQ(w->vsLend->text(row, 1), QStringLiteral("10000001"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("loans.pdf"));
    platform::seam::queueDialog([&](QDialog *d) {
        auto *p = qobject_cast<frmFlexPrint *>(d);
        ASSERT_NE(p, nullptr);
        // A second dialog is answered inside the first: the print dialog's answer must be queued
        // before the trigger that opens it.
        testsupport::queuePrintToPdf(pdf);
        p->menuPrint->trigger();
        d->reject();
    });
    w->cmdBar_ItemClick(QStringLiteral("mnuPrintLst1"));
    platform::seam::clear();
    // The pages are joined because a column may land on another page than its neighbours.
    const QString text = testsupport::pdfPages(pdf).join(QString());
    for (int c = 1; c < w->vsLend->cols(); ++c) {
        SCOPED_TRACE(c);
        const QString title = w->vsLend->text(0, c), value = w->vsLend->text(row, c).trimmed();
        EXPECT_TRUE(text.contains(title)) << title.toStdString();
        // Empty values would match trivially, and a long one may be broken over several lines in
        // its cell and so not be found as one string.
        if (!value.isEmpty() && value.size() < 12)
            EXPECT_TRUE(text.contains(value)) << value.toStdString();
    }
    // The loop above takes its titles from the list itself and would pass if a column vanished
    // from it; these three are named outright.
    for (const char *title : {"定价", "续借次数", "验证"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(title))) << title;
}

namespace {
// What one slipsOf() call saw. pdfText is filled only when printing was asked for and a slip
// window opened.
struct SlipShown {
    bool opened = false;
    QString caption;
    QStringList slips;   // the grid's slip cells, in order
    QString pdfText;
};

// Adds the slip window to the desk's print tests. The action is passed in because a slip can come
// from a menu command or directly from a scan.
class DeskSlipTest : public DeskPrintTest
{
protected:
    // Opens whatever slip window the action leads to; reads it and, when asked, prints it to a PDF.
    SlipShown slipsOf(const std::function<void()> &action, bool print = false)
    {
        SlipShown s;
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("slip.pdf"));
        platform::seam::queueDialog([&](QDialog *d) {
            auto *p = qobject_cast<printing::frmPrtABF *>(d);
            if (!p)
                return;
            s.opened = true;
            s.caption = p->windowTitle();
            // Slips start at row 2 of the grid, with the text in column 1, so a grid of three rows
            // holds one slip.
            for (int r = 2; r < p->grdOrder->rows(); ++r)
                s.slips << p->grdOrder->text(r, 1);
            if (print) {
                testsupport::queuePrintToPdf(pdf);
                p->menuPrint->trigger();
            }
            d->reject();
        });
        action();
        platform::seam::clear();
        // The PDF is read here, before dir goes out of scope and removes the file, and is skipped
        // when no window opened because nothing was written then.
        if (print && s.opened)
            s.pdfText = testsupport::pdfPages(pdf).join(QString());
        return s;
    }
};
}

// With the setting on, the scan that lends a copy also brings up its slip; the test checks the
// slip's contents and then two cases in which none may appear.
TEST_F(DeskSlipTest, ACommittedLoanPrintsItsLendingSlipWhenTheSettingAsks)
{
    basZE1Main::gintPrtLend = 1;
    w->tbToolBar_ButtonClick(QStringLiteral("Lend"));
    scan(w->txtRedrBarCode, QStringLiteral("R0000001"));
    ASSERT_TRUE(w->txtLendBookBarCode->isEnabled()) << boxes();
    const SlipShown lent = slipsOf([&] { scan(w->txtLendBookBarCode, QStringLiteral("10000001")); }, true);
    ASSERT_TRUE(lent.opened);
    EXPECT_EQ(lent.caption, QStringLiteral("打印预览－读者借阅单"));
    // One slip, although the reader has an older loan on the list as well: the slip covers the
    // loan just made.
    EXPECT_EQ(lent.slips.size(), 1);
    const int row = w->vsLend->rows() - 1;
    ASSERT_EQ(w->vsLend->text(row, 1), QStringLiteral("10000001"));
    // Of column 5 the first ten characters are expected, the length of a date written yyyy-mm-dd.
    for (const QString &expected : {scalar("select name from reader where cert_id='D0001'"), QStringLiteral("10000001"),
                                    w->vsLend->text(row, 5).left(10), QStringLiteral("0001"),
                                    basLibCommon::GetSysPara(1).toString(), basLibCommon::GetSysInfo(1).toString()})
        EXPECT_TRUE(lent.pdfText.contains(expected)) << expected.toStdString() << "\n" << lent.pdfText.toStdString();
    EXPECT_EQ(printing::frmPrtABF::m_strApp, QString());

    // a refused lend prints nothing, and neither does a loan with the setting off
    EXPECT_FALSE(slipsOf([&] { scan(w->txtLendBookBarCode, QStringLiteral("10000001")); }).opened);
    basZE1Main::gintPrtLend = 0;
    EXPECT_FALSE(slipsOf([&] { scan(w->txtLendBookBarCode, QStringLiteral("10000101")); }).opened);
    // The copy is on the list, so the loan went through and the slip is missing because of the
    // setting, not because of a refusal.
    EXPECT_EQ(w->vsLend->text(w->vsLend->rows() - 1, 1), QStringLiteral("10000101"));
}

// Checks that the receipt command makes one slip per row of the current list, for loans and for
// returns, and opens nothing in the two other modes tried.
TEST_F(DeskSlipTest, TheItemByItemReceiptPrintsOneSlipPerLoanOrReturn)
{
    auto receipt = [&] { return slipsOf([&] { w->cmdBar_ItemClick(QStringLiteral("mnuPrintLst2")); }); };
    const QString today = basLibCommon::GetSysInfo(1).toString();
    w->tbToolBar_ButtonClick(QStringLiteral("Lend"));
    EXPECT_FALSE(receipt().opened);   // no reader, no loans
    scan(w->txtRedrBarCode, QStringLiteral("R0000001"));
    scan(w->txtLendBookBarCode, QStringLiteral("10000001"));
    scan(w->txtLendBookBarCode, QStringLiteral("10000101"));
    ASSERT_EQ(w->vsLend->rows(), 4) << boxes();
    const SlipShown loans = receipt();
    ASSERT_TRUE(loans.opened);
    EXPECT_EQ(loans.caption, QStringLiteral("打印预览－读者借阅单"));
    ASSERT_EQ(loans.slips.size(), 3);
    // Slip i belongs to list row i + 1, because row 0 of the list is the heading.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(loans.slips[i].contains(w->vsLend->text(i + 1, 1))) << i;

    w->tbToolBar_ButtonClick(QStringLiteral("Ret"));
    scan(w->txtRetBookBarCode, QStringLiteral("10000001"));
    scan(w->txtRetBookBarCode, QStringLiteral("10000101"));
    ASSERT_EQ(w->vsRet->rows(), 3) << boxes();
    const SlipShown returns = receipt();
    ASSERT_TRUE(returns.opened);
    EXPECT_EQ(returns.caption, QStringLiteral("打印预览－读者还书单"));
    ASSERT_EQ(returns.slips.size(), 2);
    for (const QString &slip : returns.slips) {
        EXPECT_TRUE(slip.contains(QStringLiteral("读者还书单")));
        // The line break is part of the expected text, so a time of day printed after the date
        // would fail here.
        EXPECT_TRUE(slip.contains(QStringLiteral("【还书日期】：") + today + QStringLiteral("\r\n")));
        EXPECT_TRUE(slip.contains(QString(26, u' ') + QStringLiteral("0001\r\n")));   // the worker closes it
    }

    w->tbToolBar_ButtonClick(QStringLiteral("Preg"));
    EXPECT_FALSE(receipt().opened);
    w->tbToolBar_ButtonClick(QStringLiteral("SimLend"));
    ASSERT_EQ(w->m_intStatus, 4);
    EXPECT_FALSE(receipt().opened);
}

// Each slip names the reader of its own loan or return (columns 1-3 of the table the desk hands over): a
// renewal by barcode lists another reader's loans than the one last loaded, and a kept return list holds
// several readers' returns. A row whose reader is not known leaves the three columns empty.
TEST_F(DeskSlipTest, TheItemByItemReceiptNamesEachLoansOwnReader)
{
    QList<QStringList> readers;   // columns 1-3 of each slip handed over
    const auto showSlip = upcalls::Get().printing.ShowSlip;
    // The wrapper notes the readers and then calls the real hook, so the slip window still opens
    // and slipsOf() can close it.
    upcalls::Get().printing.ShowSlip = [&](const basLibCommon::PrtTable &table, const QString &name) {
        readers.clear();
        for (int r = 1; r <= table.rowBound(); ++r)
            readers << QStringList{table.text(r, 1), table.text(r, 2), table.text(r, 3)};
        showSlip(table, name);
    };
    // The hook outlives this test while the wrapper refers to its local variables, so it has to be
    // put back even when an assertion leaves the test early.
    const auto restore = qScopeGuard([&] { upcalls::Get().printing.ShowSlip = showSlip; });
    auto receipt = [&] {
        // Emptied first, so that a receipt that hands over no table returns an empty list and not
        // the one before.
        readers.clear();
        slipsOf([&] { w->cmdBar_ItemClick(QStringLiteral("mnuPrintLst2")); });
        return readers;
    };
    // Builds the expected columns 1 to 3 from the database: department, name, certificate number.
    auto reader = [&](const char *certId) {
        const QString id = QString::fromLatin1(certId);
        return QStringList{scalar("select dept from reader where cert_id='" + id + "'"),
                           scalar("select name from reader where cert_id='" + id + "'"), id};
    };
    const QStringList a = reader("D0024"), b = reader("D0001");
    // If the two readers looked alike, the comparisons below could not tell whose name was
    // printed.
    ASSERT_NE(a, b);

    // B borrows a copy; his loans come due within the renewal window, the demo's signed as this program
    // signs; then A is loaded
    w->tbToolBar_ButtonClick(QStringLiteral("Lend"));
    scan(w->txtRedrBarCode, QStringLiteral("R0000001"));
    scan(w->txtLendBookBarCode, QStringLiteral("10000001"));
    ASSERT_EQ(w->vsLend->text(w->vsLend->rows() - 1, 1), QStringLiteral("10000001")) << boxes();
    exec(QStringLiteral("update lend_lst set norm_ret_date='%1' where cert_id='D0001'").arg(day(5)));
    // The signature is computed from the lending date and the property number, so the due date
    // changed above plays no part in it.
    exec(QStringLiteral("update lend_lst set lend_flag='%1' where prop_no='P0000795'")
             .arg(basLTMore::LendSignature(scalar("select lend_date from lend_lst where prop_no='P0000795'"),
                                           QStringLiteral("P0000795"))));
    w->tbToolBar_ButtonClick(QStringLiteral("Lend"));
    scan(w->txtRedrBarCode, QStringLiteral("R0000024"));
    // A is now the current reader, so B's name on the slips below cannot have come from there.
    ASSERT_EQ(basZE1Main::gstrCurCertId, QStringLiteral("D0024")) << boxes();

    // renewed by barcode, B's copy lists B's loans
    basZE1Main::gintReNew = 1;
    w->tbToolBar_ButtonClick(QStringLiteral("Renew"));
    scan(w->txtLendBookBarCode, QStringLiteral("10000795"));
    // Counted in the database, so the expected number of slips does not depend on the list being
    // tested.
    const int bLoans = scalar("select count(*) from lend_lst where cert_id='D0001'").toInt();
    ASSERT_EQ(w->vsLend->rows(), bLoans + 1) << boxes();
    ASSERT_EQ(scalar("select renew_times from lend_lst where prop_no='P0000795'"), QStringLiteral("1")) << boxes();
    EXPECT_EQ(receipt(), QList<QStringList>(bLoans, b));

    // the same rows with no reader recorded: nobody's name, not A's
    for (int r = 1; r <= bLoans; ++r)
        w->vsLend->setRowData(r, QVariant());
    EXPECT_EQ(receipt(), QList<QStringList>(bLoans, QStringList{QString(), QString(), QString()}));

    // a kept return list: A's return, then B's
    basZE1Main::gintClear = 0;
    w->tbToolBar_ButtonClick(QStringLiteral("Ret"));
    scan(w->txtRetBookBarCode, QStringLiteral("10000491"));
    scan(w->txtRetBookBarCode, QStringLiteral("10000001"));
    ASSERT_EQ(w->vsRet->rows(), 3) << boxes();
    // The slips keep the order of the returns, each with its own reader, although both were
    // printed from one list.
    EXPECT_EQ(receipt(), (QList<QStringList>{a, b}));
}
