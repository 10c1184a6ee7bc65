// 书刊条码转换 on the demo library: the lookup, the replacement in both tables with its log row and
// list row, and what the window refuses.
#include "deskfixture.h"
#include "modalscript.h"

#include "app/wiring.h"
#include "controls/spreadsheet.h"
#include "desk/frmCircMain.h"
#include "maintenance/frmChg.h"
#include "platform/modal.h"

#include <QApplication>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <libpq-fe.h>

using testsupport::boxTexts;

namespace {
class BarcodeChange : public testsupport::DeskTest
{
protected:
    void SetUp() override
    {
        DeskTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        c = frmChg::instance();
        c->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        frmChg::unload();
        DeskTest::TearDown();
    }

    // Types the text into the emptied box (Enter alone for "") and presses Enter.
    static void type(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        if (!text.isEmpty())
            box->clear();
        // key events carry Latin-1 only: other text arrives as from an input method
        bool latin1 = true;
        for (QChar ch : text)
            latin1 = latin1 && ch.unicode() < 0x80;
        if (latin1)
            QTest::keyClicks(box, text);
        else
            box->insert(text);
        QTest::keyClick(box, Qt::Key_Return);
        QApplication::processEvents();
    }
    // Barcodes of the copy in both tables, and its log rows.
    QString barcodes(const QString &prop)
    {
        return scalar(QStringLiteral("select concat_ws('|', (select bar_code from indi_acct where prop_no = '%1'), "
                                     "(select bar_code from item where prop_no = '%1'))")
                          .arg(prop));
    }
    QString logRows()
    {
        return scalar("select string_agg(concat_ws('/', marc_rec_no, prop_no, data1, data2, data3), ',' order by rowid) "
                      "from log_detl where log_type = '20006'");
    }
    QString panel() const
    {
        QStringList cells;
        for (int r = 1; r <= 9; ++r)
            cells << c->spdSm->text(2, r);
        return cells.join(u'|');
    }
    QStringList listRows() const
    {
        QStringList rows;
        for (int r = 1; r <= c->spdList->maxRows(); ++r)
            rows << c->spdList->text(1, r) + u'>' + c->spdList->text(2, r);
        return rows;
    }

    frmChg *c = nullptr;
};
}

TEST_F(BarcodeChange, DeskCommandOpensTheWindowAndAReplacementChangesBothTablesLogsAndLists)
{
    exec("update indi_acct set bar_code = 'AB000001' where prop_no = 'P0000001'");
    exec("update item set bar_code = 'AB000001' where prop_no = 'P0000001'");
    frmChg::unload();
    app::RegisterAll();
    setRights({"4000", "4074"});
    openWindow();
    QString looked, afterReplace, focus;
    QStringList list;
    platform::seam::queueDialog([&](QDialog *d) {
        auto *w = qobject_cast<frmChg *>(d);
        ASSERT_TRUE(w);
        type(w->txtFrom, "ab000001 ");
        looked = w->txtFrom->text() + u'#';
        for (int r = 1; r <= 9; ++r)
            looked += w->spdSm->text(2, r) + u'|';
        type(w->txtTo, "xy000001");
        afterReplace = w->txtFrom->text() + u'#' + w->txtTo->text();
        focus = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        for (int r = 1; r <= w->spdList->maxRows(); ++r)
            list << w->spdList->text(1, r) + u'>' + w->spdList->text(2, r) + (w->spdList->activeRow() == r ? "*" : "");
        d->reject();
    });
    w->cmdBar_ItemClick(QStringLiteral("mnuChgBar"));
    EXPECT_EQ(platform::seam::shownDialogs().size(), 1);

    const QueryResult t = check("select m_title, m_author, m_publisher, m_pub_year, m_isbn from marc m join item i "
                                "on i.marc_rec_no = m.marc_rec_no where i.prop_no = 'P0000001'");
    const QueryResult a = check("select call_no, in_date from indi_acct where prop_no = 'P0000001'");
    EXPECT_EQ(looked, QStringLiteral("AB000001#%1|%2|%3|%4|%5|%6|P0000001|%7|中文图书借阅室|")
                          .arg(t.text(2, 0), t.text(2, 1), t.text(2, 2), t.text(2, 3), t.text(2, 4), a.text(2, 0),
                               a.text(2, 1)));
    EXPECT_EQ(afterReplace, "#");
    EXPECT_EQ(focus, "txtFrom");
    EXPECT_EQ(list, QStringList{"AB000001>XY000001*"});
    EXPECT_EQ(barcodes("P0000001"), "XY000001|XY000001");
    EXPECT_EQ(logRows(), scalar("select marc_rec_no from item where prop_no = 'P0000001'")
                             + "/P0000001/流通修改书刊条码号/AB000001|XY000001");
    EXPECT_FALSE(basLibCommon::gblnInTrans);

    // without the right the window does not open
    platform::seam::clear();
    setRights({"4000"});
    w->cmdBar_ItemClick(QStringLiteral("mnuChgBar"));
    EXPECT_TRUE(platform::seam::shownDialogs().isEmpty());
    EXPECT_TRUE(boxTexts().join(u'|').contains("4074")) << boxes();
}

TEST_F(BarcodeChange, ReplacementCases)
{
    // unknown old barcode: message, box emptied, panel unchanged
    type(c->txtFrom, "10000004");
    const QString shown = panel();
    platform::seam::clear();
    type(c->txtFrom, "NOSUCH99");
    EXPECT_EQ(boxTexts(), QStringList{"库中无此条码，请重先输入"});
    EXPECT_EQ(c->txtFrom->text(), "");
    EXPECT_EQ(panel(), shown);

    // a new barcode another copy carries: nothing changes, boxes keep their text
    platform::seam::clear();
    type(c->txtFrom, "10000004");
    type(c->txtTo, "10000001");
    EXPECT_EQ(boxTexts(), QStringList{"条码号重复!"});
    EXPECT_EQ(barcodes("P0000004"), "10000004|10000004");
    EXPECT_EQ(logRows(), "");
    EXPECT_TRUE(listRows().isEmpty());
    EXPECT_EQ(c->txtFrom->text() + u'#' + c->txtTo->text(), "10000004#10000001");
    EXPECT_FALSE(basLibCommon::gblnInTrans);

    // a holdings row without an item row changes alone, logged and listed
    platform::seam::clear();
    c->txtTo->clear();
    type(c->txtFrom, "90000001");
    type(c->txtTo, "90000011");
    EXPECT_EQ(barcodes("P9000001"), "90000011");
    EXPECT_EQ(listRows(), QStringList{"90000001>90000011"});

    // a copy whose record is missing: empty title rows, the other four filled; the replacement works
    type(c->txtFrom, "90000002");
    EXPECT_EQ(panel(), QStringLiteral("||||||P9000002|%1|中文图书借阅室").arg(day(-30)));
    type(c->txtTo, "90000012");
    EXPECT_EQ(barcodes("P9000002"), "90000012|90000012");
    EXPECT_TRUE(boxTexts().isEmpty()) << boxes();
    EXPECT_EQ(scalar("select count(*) from log_detl where log_type = '20006'"), "2");

    // Enter in txtTo after txtFrom was edited without a lookup: refused, nothing written
    type(c->txtFrom, "10000004");
    QTest::keyClick(c->txtFrom, Qt::Key_Backspace);
    QTest::keyClicks(c->txtFrom, "5");
    c->txtTo->setText("ZZ000005");
    type(c->txtTo, "");
    EXPECT_EQ(barcodes("P0000004") + u'/' + barcodes("P0000005"), "10000004|10000004/10000005|10000005");
    EXPECT_EQ(scalar("select count(*) from indi_acct where bar_code = 'ZZ000005'"), "0");
    EXPECT_EQ(listRows().size(), 2);
    EXPECT_EQ(QApplication::focusWidget(), c->txtFrom);
}

TEST_F(BarcodeChange, TenInARowAreListedOldestFirstAndCmdSearchLooksUpOrReplaces)
{
    // cmdSearch with the old barcode alone looks up; with both it replaces and does not look up again
    c->txtFrom->setText("10000101");
    c->cmdSearch->click();
    EXPECT_EQ(c->spdSm->text(2, 7), "P0000101");
    EXPECT_EQ(c->txtTo->text(), "");
    c->txtTo->setText("N0000101");
    c->cmdSearch->click();
    EXPECT_EQ(barcodes("P0000101"), "N0000101|N0000101");
    for (int k = 102; k <= 110; ++k) {
        type(c->txtFrom, QString::number(10000000 + k));
        type(c->txtTo, QStringLiteral("N%1").arg(k, 7, 10, QLatin1Char('0')));
    }
    QStringList expected;
    for (int k = 101; k <= 110; ++k)
        expected << QStringLiteral("%1>N%2").arg(10000000 + k).arg(k, 7, 10, QLatin1Char('0'));
    EXPECT_EQ(listRows(), expected);
    EXPECT_EQ(scalar("select count(*) from log_detl where log_type = '20006'"), "10");
    EXPECT_EQ(scalar("select count(*) from item where bar_code like 'N0000%'"), "10");
    EXPECT_EQ(c->spdList->activeRow(), 10);
}

TEST_F(BarcodeChange, OddTextGivesAMessageOrNothingNeverAnSqlError)
{
    const struct {
        const char *what;
        QString old, replacement;
        QString box;  // "" for none
    } cases[] = {
        {"quotes in the old barcode", "10'; delete from item; --", "", "库中无此条码，请重先输入"},
        {"200 characters", QString(200, u'7'), "", "库中无此条码，请重先输入"},
        {"GBK text", "条码一二三", "", "库中无此条码，请重先输入"},
        {"only blanks", "   ", "", ""},
        {"quotes in the new barcode", "10000004", "A'B", ""},
        {"a new barcode of 200 characters", "10000005", QString(200, u'8'), "新条码号太长，最多40个字符!"},
    };
    for (const auto &k : cases) {
        platform::seam::clear();
        type(c->txtFrom, k.old);
        if (!k.replacement.isEmpty())
            type(c->txtTo, k.replacement);
        EXPECT_EQ(boxTexts(), k.box.isEmpty() ? QStringList() : QStringList{k.box}) << k.what;
        EXPECT_FALSE(basLibCommon::gblnInTrans) << k.what;
    }
    EXPECT_EQ(barcodes("P0000004"), "A'B|A'B");
    EXPECT_EQ(barcodes("P0000005"), "10000005|10000005");
    EXPECT_EQ(scalar("select count(*) from item"), scalar("select count(*) from indi_acct where prop_no not in ('P9000001', 'P9100008')"));
}

TEST_F(BarcodeChange, ACopyLockedByAnotherDeskGivesTheLockMessageAndWritesNothing)
{
    ASSERT_EQ(testsupport::runOn(otherDesk(), "begin"), "");
    ASSERT_EQ(testsupport::runOn(otherDesk(), "select 1 from indi_acct where prop_no = 'P0000004' for update"), "");
    type(c->txtFrom, "10000004");
    QElapsedTimer t;
    t.start();
    type(c->txtTo, "L0000004");
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_EQ(boxTexts(), QStringList{"该记录已经被锁定!"});
    EXPECT_FALSE(basLibCommon::gblnInTrans);
    ASSERT_EQ(testsupport::runOn(otherDesk(), "commit"), "");
    EXPECT_EQ(barcodes("P0000004"), "10000004|10000004");
    EXPECT_EQ(logRows(), "");
    // the operator tries again once the other desk is done
    type(c->txtTo, "");
    EXPECT_EQ(barcodes("P0000004"), "L0000004|L0000004");
}

// Keys that change nothing in the old barcode keep its lookup; an edit drops it, and the replacement
// then says why it is refused.
TEST_F(BarcodeChange, OnlyAnEditOfTheOldBarcodeDropsItsLookup)
{
    type(c->txtFrom, "10000004");
    c->txtFrom->setFocus();
    QTest::keyClick(c->txtFrom, Qt::Key_Left);
    QTest::keyClick(c->txtFrom, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClick(c->txtFrom, Qt::Key_Shift);
    QTest::keyClick(c->txtFrom, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(c->txtFrom, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(c->rememberedOld(), "10000004");
    type(c->txtTo, "K0000004");
    EXPECT_TRUE(boxTexts().isEmpty()) << boxes();
    EXPECT_EQ(barcodes("P0000004"), "K0000004|K0000004");
    EXPECT_EQ(listRows(), QStringList{"10000004>K0000004"});

    // one typed character: refused with its message, focus back on the old barcode, nothing written
    type(c->txtFrom, "10000005");
    c->txtFrom->setFocus();
    QTest::keyClicks(c->txtFrom, "9");
    type(c->txtTo, "K0000005");
    EXPECT_EQ(boxTexts(), QStringList{"请先查询原条码!"});
    EXPECT_EQ(QApplication::focusWidget(), c->txtFrom);
    EXPECT_EQ(barcodes("P0000005"), "10000005|10000005");
    EXPECT_EQ(listRows().size(), 1);
}

// Each activation of the window puts the focus into the old-barcode box, ready for the next scan;
// coming back from a box of the window's own is no new activation.
TEST_F(BarcodeChange, EachActivationPutsTheFocusIntoTheOldBarcodeBox)
{
    QApplication::setActiveWindow(c);
    auto focused = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
    type(c->txtFrom, scalar("select bar_code from indi_acct where bar_code is not null order by prop_no limit 1"));
    ASSERT_EQ(focused(), "txtTo") << boxes();

    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QApplication::setActiveWindow(c);
    EXPECT_EQ(focused(), "txtFrom");

    c->txtTo->setFocus();
    QDialog box(c);
    box.setModal(true);
    box.show();
    QApplication::setActiveWindow(&box);
    box.hide();
    QApplication::setActiveWindow(c);
    EXPECT_EQ(focused(), "txtTo");
}

// The list of replacements is the session's only record of them: Escape, wherever it is pressed,
// leaves the window open with its list; the close box and 退出 close it.
TEST_F(BarcodeChange, EscapeKeepsTheWindowAndItsListTheCloseBoxAndExitCloseIt)
{
    QApplication::setActiveWindow(c);
    type(c->txtFrom, "10000004");
    type(c->txtTo, "K0000004");
    ASSERT_EQ(listRows(), QStringList{"10000004>K0000004"}) << boxes();
    type(c->txtFrom, "10000005");  // a lookup under way, its panel filled
    const QString title = c->spdSm->text(2, 1);
    QPointer<frmChg> window(c);
    for (QWidget *w : {static_cast<QWidget *>(c->txtTo), static_cast<QWidget *>(c->txtFrom),
                       static_cast<QWidget *>(c->spdList->view()), static_cast<QWidget *>(c)}) {
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Escape);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(window && window->isVisible()) << qPrintable(w->objectName());
        EXPECT_EQ(listRows(), QStringList{"10000004>K0000004"}) << qPrintable(w->objectName());
        EXPECT_EQ(c->spdSm->text(2, 1), title);
    }
    // the lookup still stands: the next scan replaces
    type(c->txtTo, "K0000005");
    EXPECT_EQ(listRows(), QStringList({"10000004>K0000004", "10000005>K0000005"})) << boxes();

    c->close();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window && window->isVisible());

    c = frmChg::instance();
    c->show();
    QApplication::processEvents();
    window = c;
    QTest::mouseClick(c->cmdExit, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frmChg::exists());
    c = nullptr;
}
