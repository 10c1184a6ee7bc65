// The cash book's bill detail windows: overdue fines (paid and waived), violations and lost-item
// compensations of the bills the cash book hands over, their two views, prints and receipts.
#include "deskfixture.h"
#include "modalscript.h"
#include "press.h"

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
#include "printing/seams.h"
#include "runtime/basLibCommon.h"
#include "runtime/marc/MarcRecord.h"
#include "runtime/marc/marcdisplay.h"
#include "runtime/printtable.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include <functional>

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
    // The cash book on a reader's payments with page k in front, as staff bring it up.
    SpreadSheet *cashBookPage(const QString &reader, int k)
    {
        app::RegisterAll();
        frmMoneyAccount *f = frmMoneyAccount::instance();
        f->show();
        f->optSel[2]->click();
        f->txtRedrCert->setText(reader);
        f->cmdSeek->click();
        if (!f->optShow[1]->isChecked())
            testsupport::clickBox(f->optShow[1]);
        QTabBar *tabs = f->stbAccountPage->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(k).center());
        QApplication::processEvents();
        return f->spdAccountPage[k];
    }
    static int pageRow(const SpreadSheet &page, const QString &bill)
    {
        for (int r = 1; r <= page.maxRows(); ++r)
            if (page.text(8, r) == bill)
                return r;
        return 0;
    }
    // Opens the detail window of the page's bills: one by a double click on its row, several by marking
    // their rows (Ctrl held) and "查看明细". look runs on the window while it is up.
    void openBills(SpreadSheet &page, int k, const QStringList &bills, const std::function<void(BillDetail &)> &look)
    {
        QVector<int> rows;
        for (const QString &b : bills) {
            rows << pageRow(page, b);
            ASSERT_GT(rows.back(), 0) << qPrintable(b);
        }
        bool opened = false;
        platform::seam::queueDialog([&](QDialog *dlg) {
            auto *w = qobject_cast<BillDetail *>(dlg);
            ASSERT_NE(w, nullptr);
            opened = true;
            look(*w);
        });
        if (rows.size() == 1) {
            testsupport::doubleClickCell(page, 1, rows[0]);
        } else {
            for (int i = 0; i < rows.size(); ++i)
                testsupport::clickCell(page, 1, rows[i], i ? Qt::ControlModifier : Qt::NoModifier);
            QTest::mouseClick(frmMoneyAccount::instance()->cmdCheck[k], Qt::LeftButton);
        }
        EXPECT_TRUE(opened) << qPrintable(bills.join(','));
    }
    // The rows of a query on the test's own connection, by the text of a key field.
    QMap<QString, QStringList> rowsBy(int key, const QString &sql)
    {
        const QueryResult q = check(sql);
        QMap<QString, QStringList> out;
        for (int r = 2; r < q.recordCount() + 2; ++r) {
            QStringList texts;
            for (int i = 0; i < q.fieldCount(); ++i)
                texts << q.text(r, i);
            out.insert(texts[key], texts);
        }
        return out;
    }
    // The copy's texts as its record gives them: title, statement of responsibility, publisher, call number.
    static QStringList recordTexts(const QString &recNo)
    {
        const basBMFunc::MarcRecord rec = basBMFunc::ReadMarcRecord(recNo);
        QStringList out;
        for (int kind : {0, 1, 3, 4})
            out << basBMFunc::GetMarcTitle(rec, kind);
        return out;
    }
    // An amount as its plain number text ("2.5", "10").
    static QString plain(const QString &amount) { return QString::number(amount.toDouble()); }
    // The listed copies: the bills in their listed order, each bill's copies sorted (the database
    // gives a bill's rows in no set order).
    static QString copiesByBill(const SpreadSheet *g, int billCol, int propCol)
    {
        QStringList out;
        for (int r = 1; r <= g->maxRows();) {
            QStringList group;
            const QString b = g->text(billCol, r);
            while (r <= g->maxRows() && g->text(billCol, r) == b)
                group << g->text(propCol, r++);
            group.sort();
            out += group;
        }
        return out.join(u',');
    }
    // Back to the list by 列表显示 when the detail is up, then a double click on listed row r: true when
    // its detail is up.
    static bool openListedRow(BillDetail &w, int r)
    {
        if (w.fraPage->isVisible())
            QTest::mouseClick(w.cmdLst, Qt::LeftButton);
        EXPECT_TRUE(w.fraLst->isVisible());
        testsupport::doubleClickCell(*w.spd, 3, r);
        return w.fraPage->isVisible();
    }
    static std::string joined(const QStringList &texts) { return texts.join(u'|').toStdString(); }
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

    // a bill with two rows of the kind: the first only, its reader's barcode in the hint, though the
    // second row is another reader's
    exec("update lost_recoup_lst set cert_id = 'S000045' where bill_no = '" + bill("23") + "' and remark = '第二行'");
    frmAccountAmends two(nullptr, "Amends", {bill("23") + "B"});
    EXPECT_TRUE(two.fraPage->isVisibleTo(&two));
    EXPECT_EQ(two.spd->maxRows(), 1);
    EXPECT_EQ(boxes(two)[16], "");
    EXPECT_EQ(boxes(two)[0], "S000046");
    two.txtAmends_MouseMove(0);
    EXPECT_EQ(two.txt[0]->toolTip(), "R0000046");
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

// Every field of a violation, in the detail view and in each listed row, is that row's own: the rows
// differ in every field they can (copy, place, state, dates, worker, remark), and the copies' titles,
// authors, publishers and call numbers all differ.
TEST_F(BillDetailTest, AViolationShowsEveryFieldOfItsOwnRow)
{
    exec("update reader_volt_lst set remark = '说明' || prop_no, resp_wkr = '00' || right(prop_no, 2), "
         "froz_end_date = to_char(date '2027-01-01' + right(prop_no, 2)::int, 'YYYY-MM-DD'), "
         "fine_date = left(fine_date, 10) || ' 12:' || right(prop_no, 2) || ':00', "
         "volt_deal_flag = case prop_no when 'P0000048' then '2' when 'P0000049' then '3' else '1' end, "
         "location_f = case prop_no when 'P0000049' then '02' else location_f end "
         "where bill_no like 'RV%'");
    // written from the tables: the copy's texts are those of its record
    const QMap<QString, QStringList> want = rowsBy(
        11, "select r.cert_id, r.name, t.redr_type_name, r.dept, c.volt_name, v.punish_date, v.real_fine_amt, "
            "v.fine_date, v.froz_end_date, v.bill_no, v.volt_deal_flag, v.prop_no, i.marc_rec_no, '', '', '', "
            "l.location_name, v.resp_wkr, v.remark, r.code08 "
            "from reader_volt_lst v join reader r on r.cert_id = v.cert_id "
            "join reader_type t on t.redr_type_code = r.redr_type_code "
            "join violate_code c on c.volt_code = v.volt_code join item i on i.prop_no = v.prop_no "
            "join location_lst l on l.location = v.location_f where v.bill_no like 'RV%'");
    ASSERT_EQ(want.size(), 3);
    const QMap<QString, QString> deal = {{"1", "停借"}, {"2", "交款"}, {"3", "交款并停借"}};
    const auto shown = [&](const QString &prop) {
        QStringList t = want.value(prop);
        t[6] = plain(t[6]);
        t[10] = deal.value(t[10]);
        const QStringList copy = recordTexts(t[12]);
        for (int k = 0; k < 4; ++k)
            t[12 + k] = copy[k];
        return t;
    };

    SpreadSheet *page = cashBookPage("S000045", 2);
    // the upper page row's bill is listed first
    const bool elevenAbove = pageRow(*page, bill("11")) < pageRow(*page, bill("12"));
    const struct {
        QStringList bills;
        QStringList props;  // the rows shown, in their order
    } cases[] = {
        {{bill("12")}, {"P0000050"}},
        {{bill("11")}, {"P0000048", "P0000049"}},
        {{bill("11"), bill("12")},
         elevenAbove ? QStringList{"P0000048", "P0000049", "P0000050"} : QStringList{"P0000050", "P0000048", "P0000049"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bills.join(',').toStdString());
        openBills(*page, 2, c.bills, [&](BillDetail &w) {
            ASSERT_EQ(w.spd->maxRows(), c.props.size());
            if (c.props.size() == 1) {
                ASSERT_TRUE(w.fraPage->isVisible());
                EXPECT_EQ(joined(boxes(w)), joined(shown(c.props[0])));
            }
            QStringList props;
            for (int r = 1; r <= w.spd->maxRows(); ++r) {
                props << w.spd->text(12, r);
                EXPECT_EQ(joined(row(w.spd, r)), joined(shown(props.back()))) << "list row " << r;
            }
            EXPECT_EQ(copiesByBill(w.spd, 10, 12), c.props.join(',')) << "the upper page row's bill first";
            if (c.props.size() == 1)
                return;
            // each listed row's detail by a double click on it
            for (int r = w.spd->maxRows(); r >= 1; --r) {
                ASSERT_TRUE(openListedRow(w, r));
                EXPECT_EQ(joined(boxes(w)), joined(shown(props[r - 1]))) << "detail of row " << r;
            }
        });
    }
}

// Every field of an overdue fine is its own row's: the detail of a bill's one fine shows the copy's texts
// from its record and the amounts with two decimals; a list shows the brief texts (here made to differ
// from the record's), the amounts as stored, and a copy whose record is not among the briefs without
// texts; a listed row's detail shows that row.
TEST_F(BillDetailTest, AFineShowsEveryFieldOfItsOwnRow)
{
    exec("update exceed_fine_lst set time_unit = right(prop_no, 1), "
         "ret_date = to_char(date '2026-12-01' + right(prop_no, 2)::int % 9, 'YYYY-MM-DD') || ' 16:00:00', "
         "norm_ret_date = to_char(date '2026-11-01' + right(prop_no, 2)::int % 9, 'YYYY-MM-DD'), "
         "renew_date = to_char(date '2026-10-01' + right(prop_no, 2)::int % 9, 'YYYY-MM-DD'), "
         "renew_times = right(prop_no, 2)::int - 40, "
         "asback_date = to_char(date '2026-09-01' + right(prop_no, 2)::int % 9, 'YYYY-MM-DD'), "
         "asback_times = right(prop_no, 2)::int - 30, rule_no_f = '00000000' || right(prop_no, 2), "
         "fine_amt = real_fine_amt + 0.5, fine_date = left(fine_date, 10) || ' 10:' || right(prop_no, 2) || ':00', "
         "resp_wkr = '00' || right(prop_no, 2), remark = '第' || right(prop_no, 2) || '条' "
         "where bill_no like 'RV%' and prop_no like 'P%'");
    const QString sql =
        "select f.cert_id, r.name, t.redr_type_name, r.dept, f.lend_date, f.time_unit, f.ret_date, "
        "f.norm_ret_date, f.renew_date, f.renew_times, f.asback_date, f.asback_times, f.rule_no_f, f.prop_no, "
        "m.m_title, m.m_author, m.m_publisher, m.m_call_no, l.location_name, f.real_fine_amt, f.fine_amt, "
        "f.fine_date, f.bill_no, f.resp_wkr, f.remark, r.code08, i.marc_rec_no "
        "from exceed_fine_lst f join reader r on r.cert_id = f.cert_id "
        "join reader_type t on t.redr_type_code = r.redr_type_code join item i on i.prop_no = f.prop_no "
        "left join marc m on m.marc_rec_no = i.marc_rec_no join location_lst l on l.location = f.location_f "
        "where f.bill_no like 'RV%'";
    // the record's texts, before the briefs are made to differ from them
    QMap<QString, QStringList> record = rowsBy(13, sql);
    for (QStringList &t : record) {
        const QStringList copy = recordTexts(t.takeLast());
        for (int k = 0; k < 4; ++k)
            t[14 + k] = copy[k];
        for (int i : {19, 20})
            t[i] = QString::number(t[i].toDouble(), 'f', 2);
    }
    exec("update marc set m_title = m_title || '（简）', m_author = m_author || '等', "
         "m_publisher = m_publisher || '社', m_call_no = m_call_no || '-1' "
         "where marc_rec_no in (select i.marc_rec_no from item i join exceed_fine_lst f on f.prop_no = i.prop_no "
         "where f.bill_no like 'RV%')");
    exec("update item set marc_rec_no = '9999999999' where prop_no = 'P0000043'");
    QMap<QString, QStringList> brief = rowsBy(13, sql);
    for (QStringList &t : brief) {
        t.removeLast();
        for (int i : {19, 20})
            t[i] = plain(t[i]);
    }
    ASSERT_EQ(brief.value("P0000043").mid(14, 4), QStringList(4, QString()));
    ASSERT_NE(brief.value("P0000041")[14], record.value("P0000041")[14]);

    const struct {
        int page;
        QStringList bills;  // the marked page rows
        QStringList props;  // the rows shown, in their order
    } cases[] = {
        {5, {bill("03")}, {"P0000046"}},
        {6, {bill("08")}, {"P0000047"}},
        {5, {bill("01")}, {"P0000041", "P0000042", "P0000043"}},
        {5, {bill("01"), bill("03")}, {"P0000041", "P0000042", "P0000043", "P0000046"}},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.bills.join(',').toStdString());
        SpreadSheet *page = cashBookPage("S000044", c.page);
        // the upper page row's bill is listed first
        if (c.bills.size() == 2 && pageRow(*page, c.bills[1]) < pageRow(*page, c.bills[0]))
            c.props = c.props.mid(3) + c.props.mid(0, 3);
        openBills(*page, c.page, c.bills, [&](BillDetail &w) {
            ASSERT_EQ(w.spd->maxRows(), c.props.size());
            if (c.props.size() == 1) {
                ASSERT_TRUE(w.fraPage->isVisible());
                const QStringList want = record.value(c.props[0]);
                EXPECT_EQ(joined(boxes(w)), joined(want));
                for (int i : {14, 15, 16})
                    EXPECT_EQ(w.txtValue[i]->text(1, 1), want[i]) << "box " << i;
                EXPECT_EQ(joined(row(w.spd, 1)), joined(want));
                return;
            }
            QStringList props;
            for (int r = 1; r <= w.spd->maxRows(); ++r) {
                props << w.spd->text(14, r);
                EXPECT_EQ(joined(row(w.spd, r)), joined(brief.value(props.back()))) << "list row " << r;
            }
            EXPECT_EQ(copiesByBill(w.spd, 23, 14), c.props.join(',')) << "the upper page row's bill first";
            if (c.page == 5) {
                // receipts of the first and the last row, marked by clicks: every printed field of its own row
                const int last = w.spd->maxRows();
                testsupport::clickCell(*w.spd, 1, 1);
                testsupport::clickCell(*w.spd, 1, last, Qt::ControlModifier);
                basLibCommon::PrtTable slips;
                printing::Seams().ShowSlip = [&](const basLibCommon::PrtTable &t, const QString &) { slips = t; };
                QTest::mouseClick(static_cast<frmAccountE &>(w).cmdPrtBill, Qt::LeftButton);
                ASSERT_EQ(slips.rowBound(), 2);
                // receipt column <- field of the fine (-1: empty)
                const int field[] = {-1, 13, -1, 14, 4, 6, -1, 20, 18, 7, 24, 19, 1, 0, 22, 23, 25};
                for (int k = 1; k <= 2; ++k) {
                    const QStringList want = brief.value(props[k == 1 ? 0 : last - 1]);
                    QStringList printed, wanted;
                    for (int col = 1; col <= 16; ++col) {
                        printed << slips.text(k, col);
                        wanted << (field[col] < 0 ? QString() : want[field[col]]);
                    }
                    EXPECT_EQ(joined(printed), joined(wanted)) << "receipt " << k;
                    EXPECT_EQ(slips.text(k, 17), "ExceedFine");
                }
            }
            for (int r = w.spd->maxRows(); r >= 1; --r) {
                ASSERT_TRUE(openListedRow(w, r));
                const QStringList want = brief.value(props[r - 1]);
                EXPECT_EQ(joined(boxes(w)), joined(want)) << "detail of row " << r;
                for (int i : {14, 15, 16})
                    EXPECT_EQ(w.txtValue[i]->text(1, 1), want[i]) << "row " << r << " box " << i;
            }
        });
    }
}

// Every field of a compensation is its own row's, for each of the three kinds opened from its page; a
// bill with two rows of the kind shows one of them whole.
TEST_F(BillDetailTest, ACompensationShowsEveryFieldOfItsOwnRow)
{
    exec("update lost_recoup_lst set tech_fee = right(prop_no, 1)::int, serv_fee = right(prop_no, 1)::int + 0.5, "
         "src_price = right(prop_no, 2)::int + 0.25, resp_wkr = '00' || right(prop_no, 2), "
         "remark = '说明' || prop_no, location_f = case prop_no when 'P0000053' then '02' else location_f end "
         "where bill_no in ('" + bill("24") + "', '" + bill("27") + "')");
    const QMap<QString, QStringList> want = rowsBy(
        4, "select c.cert_id, r.name, t.redr_type_name, r.dept, c.prop_no, i.marc_rec_no, '', '', '', "
           "l.location_name, c.src_price, c.real_recoup_amt, c.tech_fee, c.serv_fee, c.bill_no, c.resp_wkr, "
           "c.remark, r.code08 from lost_recoup_lst c join reader r on r.cert_id = c.cert_id "
           "join reader_type t on t.redr_type_code = r.redr_type_code join item i on i.prop_no = c.prop_no "
           "join location_lst l on l.location = c.location_f where c.bill_no like 'RV%'");
    ASSERT_EQ(want.size(), 4);
    const auto shown = [&](const QString &prop) {
        QStringList t = want.value(prop);
        if (t.isEmpty())
            return t;
        const QStringList copy = recordTexts(t[5]);
        for (int k = 0; k < 4; ++k)
            t[5 + k] = copy[k];
        for (int i : {10, 11, 12, 13})
            t[i] = plain(t[i]);
        return t;
    };

    const struct {
        int page;
        QString bill;
        QStringList props;  // the rows of the kind under the bill
    } cases[] = {
        {3, bill("23") + "B", {"P0000051", "P0000054"}},
        {4, bill("24") + "B", {"P0000052"}},
        {7, bill("27") + "B", {"P0000053"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bill.toStdString());
        SpreadSheet *page = cashBookPage("S000046", c.page);
        openBills(*page, c.page, {c.bill}, [&](BillDetail &w) {
            ASSERT_TRUE(w.fraPage->isVisible());
            const QStringList t = boxes(w);
            EXPECT_TRUE(c.props.contains(t[4])) << qPrintable(t[4]);
            EXPECT_EQ(joined(t), joined(shown(t[4])));
            for (int i : {5, 6, 7})
                EXPECT_EQ(w.txtValue[i]->text(1, 1), t[i]) << "box " << i;
            QTest::mouseClick(w.cmdLst, Qt::LeftButton);
            ASSERT_EQ(w.spd->maxRows(), 1);
            EXPECT_EQ(joined(row(w.spd, 1)), joined(t));
        });
    }
}
