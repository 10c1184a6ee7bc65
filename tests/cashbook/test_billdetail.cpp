// The cash book's bill detail windows: overdue fines (paid and waived), violations and lost-item
// compensations of the bills the cash book hands over, their two views, prints and receipts.
#include "deskfixture.h"
#include "modalscript.h"

#include "app/wiring.h"
#include "cashbook/frmAccountAmends.h"
#include "cashbook/frmAccountE.h"
#include "cashbook/frmAccountVolt.h"
#include "cashbook/frmMoneyAccount.h"
#include "controls/flexgrid.h"
#include "controls/spreadsheet.h"
#include "platform/modal.h"
#include "printing/frmFlexPrint.h"
#include "printing/frmPrtABF.h"
#include "runtime/basLibCommon.h"
#include "runtime/printtable.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

using namespace cashbook;
using controls::SpreadSheet;
using testsupport::boxTexts;

TEST(BillDetailRules, SuffixesAndDealStates)
{
    for (const char *b : {"X123C", "X123E", "X123F", "X123"})
        EXPECT_EQ(frmAccountE::FineBill(b), "X123") << b;
    EXPECT_EQ(frmAccountE::FineBill("X123B"), "X123B");
    EXPECT_EQ(frmAccountAmends::RecoupBill("B12B"), "B12");
    EXPECT_EQ(frmAccountAmends::RecoupBill("B12"), "B12");
    EXPECT_EQ(frmAccountAmends::RecoupBill("BB1"), "BB1");
    const QStringList states = {"已处理", "停借", "交款", "交款并停借", "", "", ""};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(frmAccountVolt::DealStateText(QString::number(i)), states[i]) << i;
    EXPECT_EQ(frmAccountVolt::DealStateText(""), "");
}

namespace {
class BillDetailTest : public testsupport::DeskTest
{
protected:
    void SetUp() override
    {
        m_caches = CodeTables | MarcIdxPara;  // the copies' titles
        DeskTest::SetUp();
        d = day(-2).remove(u'-');
        library = basLibCommon::GetSysPara(1).toString();
    }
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
    QString bill(const char *n) const { return "RV" + d + QString::fromLatin1(n); }
    static QStringList boxes(const BillDetail &w)
    {
        QStringList out;
        for (QLineEdit *t : w.txt)
            out << t->text();
        return out;
    }
    static QStringList row(const SpreadSheet *g, int r)
    {
        QStringList out;
        for (int c = 1; c <= g->maxCols(); ++c)
            out << g->text(c, r);
        return out;
    }
    struct Print {
        QString report;
        QStringList info;
        int rows = -1, cols = -1;
        QStringList titles;
    };
    // The list print of the window, read when the preview is shown.
    static Print printList(BillDetail &w)
    {
        Print p;
        platform::seam::queueDialog([&p](QDialog *dlg) {
            if (!qobject_cast<printing::frmFlexPrint *>(dlg))
                return;
            p.report = printing::frmFlexPrint::m_strApp;
            for (int i = 0; i < 7; ++i)
                p.info << printing::frmFlexPrint::instance()->lblInfo(i)->text();
            p.rows = basLibCommon::glngPrtRows;
            p.cols = basLibCommon::glngPrtCols;
            for (int c = 0; c <= p.cols; ++c)
                p.titles << basLibCommon::gvarPrtData.text(0, c);
        });
        w.cmdPrint->setEnabled(true);
        w.cmdPrint->click();
        return p;
    }
    QString d, library;
};
}

TEST_F(BillDetailTest, OneFineOpensTheDetailViewThenTheList)
{
    // the bill's other fine names a copy that has left the library: not found
    frmAccountE w(nullptr, "Ein", {bill("03")});
    ASSERT_TRUE(w.loaded());
    EXPECT_EQ(w.windowTitle(), "超期违约金明细");
    EXPECT_EQ(w.fraPage->title(), "超期违约金");
    EXPECT_TRUE(w.fraPage->isVisibleTo(&w));
    EXPECT_FALSE(w.fraLst->isVisibleTo(&w));
    EXPECT_TRUE(w.cmdLst->isEnabled());
    EXPECT_FALSE(w.cmdPrint->isEnabled());
    EXPECT_TRUE(w.cmdPrtBill->isVisibleTo(&w));
    const QStringList t = boxes(w);
    EXPECT_EQ(t[0], "S000044");
    EXPECT_EQ(t[19] + "|" + t[20], "3.00|3.00");
    EXPECT_EQ(t[22], bill("03"));
    EXPECT_EQ(t[25], "R0000044");
    EXPECT_FALSE(t[14].isEmpty());  // the title from the copy's record
    EXPECT_EQ(w.txtValue[14]->text(1, 1), t[14]);

    w.cmdLst_Click();
    EXPECT_TRUE(w.fraLst->isVisibleTo(&w));
    EXPECT_FALSE(w.cmdLst->isEnabled());
    EXPECT_TRUE(w.cmdPrint->isEnabled());
    ASSERT_EQ(w.spd->maxRows(), 1);
    EXPECT_EQ(w.spd->text(20, 1) + "|" + w.spd->text(21, 1), "3.00|3.00");
}

TEST_F(BillDetailTest, SeveralFinesListAndPrint)
{
    // a bill ending in C names the fines of the bill without it
    frmAccountE w(nullptr, "Ein", {bill("01") + "C"});
    ASSERT_TRUE(w.loaded());
    EXPECT_TRUE(w.fraLst->isVisibleTo(&w));
    EXPECT_FALSE(w.cmdLst->isEnabled());
    EXPECT_TRUE(w.cmdPrint->isEnabled());
    ASSERT_EQ(w.spd->maxRows(), 3);
    QStringList paid;
    for (int r = 1; r <= 3; ++r)
        paid << w.spd->text(20, r);
    EXPECT_EQ(paid, QStringList({"3", "3", "4"}));  // as returned, no format
    EXPECT_EQ(w.spd->text(0 + 1, 0), "证 件 号");

    w.spd_DblClick(1, 2);
    EXPECT_EQ(boxes(w), row(w.spd, 2));
    EXPECT_EQ(boxes(w)[25], "R0000044");
    EXPECT_TRUE(w.fraPage->isVisibleTo(&w));
    EXPECT_TRUE(w.cmdLst->isEnabled());
    EXPECT_FALSE(w.cmdPrint->isEnabled());
    const QStringList shown = boxes(w);
    w.spd_DblClick(0, 1);
    w.spd_DblClick(1, 0);
    EXPECT_EQ(boxes(w), shown);

    w.cmdLst_Click();
    const Print p = printList(w);
    EXPECT_EQ(p.report, "超期违约金明细");
    EXPECT_EQ(p.info[0], library + "超期违约金明细帐目清单");
    EXPECT_EQ(p.info[5], "总记录：3");
    EXPECT_EQ(p.info[6], "");
    EXPECT_EQ(p.rows, 3);
    EXPECT_EQ(p.cols, 26);
    EXPECT_EQ(p.titles.value(1), "证 件 号");
    EXPECT_EQ(p.titles.value(26), "读者条码号");
    EXPECT_EQ(p.titles.value(0), "");

    // receipts of the marked rows only
    platform::seam::clear();
    w.cmdPrtBill_Click();
    EXPECT_EQ(boxTexts(), QStringList({"未选择需要打印的记录"}));
    w.spd->setRowSelected(1, true);
    w.spd->setRowSelected(3, true);
    const basLibCommon::PrtTable t = w.receiptTable();
    ASSERT_EQ(t.rowBound(), 2);
    EXPECT_EQ(t.colBound(), 17);
    for (int k = 1; k <= 2; ++k) {
        const int r = k == 1 ? 1 : 3;
        EXPECT_EQ(t.text(k, 17), "ExceedFine");
        EXPECT_EQ(t.text(k, 2) + t.text(k, 6), "");
        EXPECT_EQ(t.text(k, 1), w.spd->text(14, r));
        EXPECT_EQ(t.text(k, 7) + "|" + t.text(k, 11), w.spd->text(21, r) + "|" + w.spd->text(20, r));
        EXPECT_EQ(t.text(k, 13) + "|" + t.text(k, 16), "S000044|R0000044");
    }
    EXPECT_EQ(t.text(0, 1), "");
    bool slips = false;
    QString title;
    platform::seam::queueDialog([&](QDialog *dlg) {
        slips = qobject_cast<printing::frmPrtABF *>(dlg);
        title = printing::frmPrtABF::m_strApp;
    });
    w.cmdPrtBill_Click();
    EXPECT_TRUE(slips);
    EXPECT_EQ(title, "超期违约金交款单");
}

TEST_F(BillDetailTest, WaivedFinesSeveralBillsAndABillWithoutFines)
{
    frmAccountE waived(nullptr, "Ecancel", {bill("08")});
    ASSERT_TRUE(waived.loaded());
    EXPECT_EQ(waived.windowTitle(), "超期免交明细");
    EXPECT_EQ(waived.fraLst->title(), "超期免交");
    EXPECT_FALSE(waived.cmdPrtBill->isVisibleTo(&waived));
    EXPECT_EQ(boxes(waived)[20], "2.50");
    EXPECT_EQ(boxes(waived)[19], "0.00");

    // two marked bills: the upper bill's fines first; a bill without fines adds nothing
    frmAccountE two(nullptr, "Ein", {bill("03"), bill("07"), bill("01")});
    ASSERT_EQ(two.spd->maxRows(), 4);
    EXPECT_EQ(two.spd->text(23, 1), bill("03"));
    EXPECT_EQ(two.spd->text(23, 4), bill("01"));
    EXPECT_TRUE(two.fraLst->isVisibleTo(&two));

    // a bill without fines: both views hidden, 列表显示 does nothing, the print holds the titles only
    frmAccountE none(nullptr, "Ein", {bill("07")});
    ASSERT_TRUE(none.loaded());
    EXPECT_FALSE(none.fraPage->isVisibleTo(&none));
    EXPECT_FALSE(none.fraLst->isVisibleTo(&none));
    none.cmdLst_Click();
    EXPECT_FALSE(none.fraLst->isVisibleTo(&none));
    const Print p = printList(none);
    EXPECT_EQ(p.rows, 0);
    EXPECT_EQ(p.info[5], "总记录：0");
}

TEST_F(BillDetailTest, Violations)
{
    frmAccountVolt one(nullptr, {bill("12")});
    ASSERT_TRUE(one.loaded());
    EXPECT_EQ(one.windowTitle(), "违章处理明细");
    EXPECT_TRUE(one.fraPage->isVisibleTo(&one));
    EXPECT_EQ(one.cmdLst->text(), "显示列表");
    const QStringList t = boxes(one);
    EXPECT_EQ(t[4], "违反阅览规则");
    EXPECT_EQ(t[6], "2.5");
    EXPECT_EQ(t[9], bill("12"));
    EXPECT_EQ(t[10], "已处理");
    EXPECT_FALSE(t[2].isEmpty());
    EXPECT_NE(t[2], scalar("select redr_type_code from reader where cert_id = 'S000045'"));
    EXPECT_EQ(t[16], scalar("select location_name from location_lst where location = (select location_f from "
                            "reader_volt_lst where bill_no = '" + bill("12") + "')"));
    EXPECT_EQ(t[19], "R0000045");

    frmAccountVolt two(nullptr, {bill("12"), bill("11")});
    ASSERT_EQ(two.spd->maxRows(), 3);
    EXPECT_EQ(two.spd->text(10, 1), bill("12"));
    EXPECT_TRUE(two.cmdLst->isEnabled());
    EXPECT_TRUE(two.cmdPrint->isEnabled());
    exec("update reader_volt_lst set volt_deal_flag = '6' where bill_no = '" + bill("11") + "'");
    frmAccountVolt six(nullptr, {bill("11")});
    ASSERT_EQ(six.spd->maxRows(), 2);
    EXPECT_TRUE(six.fraLst->isVisibleTo(&six));
    EXPECT_EQ(six.spd->text(11, 1), "");

    frmAccountVolt none(nullptr, {"NOSUCH'BILL"});
    ASSERT_TRUE(none.loaded());
    EXPECT_TRUE(none.fraLst->isVisibleTo(&none));
    EXPECT_EQ(none.spd->maxRows(), 0);
    const Print p = printList(none);
    EXPECT_EQ(p.cols, 20);
    EXPECT_EQ(p.rows, 0);
    EXPECT_EQ(p.titles.value(1) + "|" + p.titles.value(20), "证件号|读者条码号");
    EXPECT_EQ(p.info[0], library + "违章处理明细账目清单");
    EXPECT_EQ(p.info[5], "总记录：0");
}

TEST_F(BillDetailTest, Compensations)
{
    frmAccountAmends back(nullptr, "Back", {bill("24") + "B"});
    ASSERT_TRUE(back.loaded());
    EXPECT_EQ(back.windowTitle(), "书刊退赔明细");
    EXPECT_EQ(back.fraPage->title(), "书刊退赔");
    EXPECT_EQ(back.lbl[11]->text(), "实际退赔额");
    EXPECT_EQ(back.spd->text(12, 0), "实际赔偿额");
    EXPECT_EQ(boxes(back)[14], bill("24"));
    EXPECT_EQ(boxes(back)[11], "25");
    EXPECT_FALSE(boxes(back)[5].isEmpty());
    EXPECT_EQ(back.txtValue[5]->text(1, 1), boxes(back)[5]);
    back.txtAmends_MouseMove(0);
    EXPECT_EQ(back.txt[0]->toolTip(), "R0000046");
    const Print p = printList(back);
    EXPECT_EQ(p.info[0], library + "书刊退赔明细帐目清单");
    EXPECT_EQ(p.report, "书刊退赔明细");

    // a bill with two rows of the kind: the first only
    frmAccountAmends two(nullptr, "Amends", {bill("23") + "B"});
    EXPECT_TRUE(two.fraPage->isVisibleTo(&two));
    EXPECT_EQ(two.spd->maxRows(), 1);
    EXPECT_EQ(boxes(two)[16], "");
    // no row of the kind: the detail view with every field empty, one empty list row behind it
    frmAccountAmends wrong(nullptr, "Rtn", {bill("23") + "B"});
    EXPECT_TRUE(wrong.fraPage->isVisibleTo(&wrong));
    EXPECT_EQ(boxes(wrong), QStringList(18, QString()));
    wrong.cmdLst_Click();
    EXPECT_EQ(wrong.spd->maxRows(), 1);
    EXPECT_TRUE(wrong.fraLst->isVisibleTo(&wrong));

    // two bills: one row each, upper first; a bill without a row of the kind adds none
    frmAccountAmends list(nullptr, "Rtn", {bill("27") + "B", bill("23") + "B", bill("27") + "B"});
    EXPECT_TRUE(list.fraLst->isVisibleTo(&list));
    EXPECT_EQ(list.spd->maxRows(), 2);
    list.spd_DblClick(1, 2);
    list.txtAmends_MouseMove(0);
    EXPECT_EQ(list.txt[0]->toolTip(), "R0000046");
}

// Staff reach a listed row's detail by keys: an arrow to the row, then Return, as the double click does.
TEST_F(BillDetailTest, ReturnOnAListedRowShowsItsDetail)
{
    frmAccountE fines(nullptr, "Ein", {bill("01") + "C"});
    frmAccountVolt violations(nullptr, {bill("12"), bill("11")});
    frmAccountAmends amends(nullptr, "Rtn", {bill("27") + "B", bill("23") + "B", bill("27") + "B"});
    for (BillDetail *w : std::initializer_list<BillDetail *>{&fines, &violations, &amends}) {
        SCOPED_TRACE(w->windowTitle().toStdString());
        ASSERT_TRUE(w->fraLst->isVisibleTo(w));
        ASSERT_GE(w->spd->maxRows(), 2);
        w->show();
        w->spd->view()->setFocus();
        w->spd->setActiveCell(1, 1);
        QApplication::processEvents();
        QTest::keyClick(w->spd->view(), Qt::Key_Down);
        QTest::keyClick(w->spd->view(), Qt::Key_Return);
        EXPECT_TRUE(w->fraPage->isVisibleTo(w));
        EXPECT_FALSE(w->fraLst->isVisibleTo(w));
        EXPECT_EQ(boxes(*w), row(w->spd, 2).mid(0, w->txt.size()));
        EXPECT_TRUE(w->cmdLst->isEnabled());
        w->hide();
    }
}

TEST_F(BillDetailTest, ALostDatabaseClosesTheWindowAndTheCashBookStaysUsable)
{
    exec("ALTER TABLE exceed_fine_lst RENAME TO exceed_fine_gone");
    platform::seam::clear();
    frmAccountE w(nullptr, "Ein", {bill("01"), bill("03")});
    exec("ALTER TABLE exceed_fine_gone RENAME TO exceed_fine_lst");
    EXPECT_FALSE(w.loaded());
    EXPECT_FALSE(boxTexts().isEmpty());
}

TEST_F(BillDetailTest, TheCashBookOpensTheDetailOfItsPage)
{
    app::RegisterAll();
    frmMoneyAccount *f = frmMoneyAccount::instance();
    f->show();
    f->optSel[2]->click();
    f->txtRedrCert->setText("S000044");
    f->cmdSeek->click();
    SpreadSheet *p5 = f->spdAccountPage[5];
    int r = 1;
    while (r <= p5->maxRows() && p5->text(8, r) != bill("01"))
        ++r;
    ASSERT_LE(r, p5->maxRows());
    QString title;
    int rows = -1;
    platform::seam::queueDialog([&](QDialog *dlg) {
        if (auto *e = qobject_cast<frmAccountE *>(dlg)) {
            title = e->windowTitle();
            rows = e->spd->maxRows();
        }
    });
    f->spdAccountPage_DblClick(5, 1, r);
    EXPECT_EQ(title, "超期违约金明细");
    EXPECT_EQ(rows, 3);

    // page 4's detail is the refund kind, handed the bill without its B
    f->txtRedrCert->setText("S000046");
    f->cmdSeek->click();
    ASSERT_GT(f->spdAccountPage[4]->maxRows(), 0);
    QString recoup, billShown;
    platform::seam::queueDialog([&](QDialog *dlg) {
        if (auto *a = qobject_cast<frmAccountAmends *>(dlg)) {
            recoup = a->recoup;
            billShown = a->txt[14]->text();
        }
    });
    f->spdAccountPage_DblClick(4, 1, 1);
    EXPECT_EQ(recoup, "Back");
    EXPECT_EQ(billShown, bill("24"));
}
