// The item window as the desk opens it: a right click on a loan, then Enter in the preset cell.
#include "keyentry.h"
#include "platformqueue.h"
#include "press.h"
#include "iteminfofixture.h"
#include "wireddesk.h"

#include "desk/frmAdmAuth.h"
#include "desk/frmCircMain.h"
#include "platform/sound.h"
#include "runtime/marc/marcdisplay.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <functional>

using testsupport::scan;

using namespace iteminfo;

namespace {
class ItemWindowFromDesk : public testsupport::WiredDesk<>
{
protected:
    void SetUp() override
    {
        m_caches = CodeTables | CreditTypes | Campus | OperLocations | MarcIdxPara;
        m_itemBoxes = true;
        WiredDesk::SetUp();
    }
    void beforeWindow() override
    {
        ASSERT_EQ(basLTFunc::LoadBookIni(), 0);
        basZE1Main::gintBookBar = 0;
    }
    void TearDown() override
    {
        if (frmBookInfo::exists())
            frmBookInfo::unload();
        DeskTest::TearDown();
    }
    // Records no loan of D0001 shows.
    const QStringList kReal{QStringLiteral("0000900006"), QStringLiteral("0000900008")};

    // D0001 with two more loans at the desk, and the item window opened from it.
    frmBookInfo *openWithLoans()
    {
        w->tbToolBar_ButtonClick(QStringLiteral("Lend"));
        scan(w->txtRedrBarCode, QStringLiteral("R0000001"));
        scan(w->txtLendBookBarCode, QStringLiteral("10000001"));
        scan(w->txtLendBookBarCode, QStringLiteral("10000004"));
        w->cmdBar_ItemClick(QStringLiteral("mnuInfoSeekBook"));
        EXPECT_TRUE(frmBookInfo::exists());
        return frmBookInfo::instance();
    }

    // Fills the title list with 400 numbers without a record, then kReal, their brief records loaded
    // as a search loads them; the steps run one after the other at the fill's first rows. The names
    // of the steps that ran while the list was filling.
    QStringList fillWhile(frmBookInfo *b, const QList<QPair<const char *, std::function<void()>>> &steps)
    {
        QueryResult list(402, 1);
        for (int i = 0; i < 400; ++i)
            list.set(i + 2, 0, QStringLiteral("NONE%1").arg(i, 6, 10, QLatin1Char('0')));
        list.set(402, 0, kReal[0]);
        list.set(403, 0, kReal[1]);
        basBMFunc::gvarMarcNoList = list;
        basBMFunc::GetBriefMarcInfo(basBMFunc::RecordNumberList(kReal), 0);
        platform::seam::clear();

        QStringList ran;
        std::function<void(int)> next;
        QObject scope;  // a step still waiting when the fill ends is dropped with it
        next = [&](int i) {
            if (i >= steps.size() || !b->busy())
                return;
            steps[i].second();
            ran << QString::fromLatin1(steps[i].first);
            QTimer::singleShot(0, &scope, [&next, i] { next(i + 1); });
        };
        QTimer::singleShot(0, &scope, [&next] { next(0); });
        QPointer<frmBookInfo> watch(b);
        b->vsBookInfo->setRows(1);
        b->frmBookInfoSet();
        EXPECT_TRUE(watch);
        return ran;
    }
};
}

TEST_F(ItemWindowFromDesk, RightClickOnALoanThenEnterSearchesItsBarcode)
{
    w->tbToolBar_ButtonClick(QStringLiteral("Lend"));
    scan(w->txtRedrBarCode, QStringLiteral("R0000001"));
    scan(w->txtLendBookBarCode, QStringLiteral("10000001"));
    int row = -1;
    for (int r = 1; r < w->vsLend->rows(); ++r)
        if (w->vsLend->text(r, 1) == QLatin1String("10000001"))
            row = r;
    ASSERT_GT(row, 0) << boxes();
    w->vsLend->select(row, 1);
    w->vsLend_MouseDown(2);
    ASSERT_TRUE(frmBookInfo::exists());
    frmBookInfo *b = frmBookInfo::instance();
    QApplication::processEvents();
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(b->cboQuickSearch->currentText(), QStringLiteral("条码号"));
    EXPECT_EQ(b->m_strMarcNo, QStringLiteral("0000000001"));

    b->txtQuickSearch_Click();
    QLineEdit *editor = b->txtQuickSearch->findChild<QLineEdit *>();
    ASSERT_TRUE(editor && editor->isVisible());
    EXPECT_EQ(editor->text(), QStringLiteral("10000001"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(boxes(), "");
    ASSERT_EQ(b->vsBookInfo->rows(), 2);
    EXPECT_EQ(b->vsBookInfo->text(1, 11), QStringLiteral("0000000001"));
    EXPECT_EQ(b->tbsBookInfo->tabText(b->tbsBookInfo->currentIndex()), QStringLiteral("馆藏情况"));
    EXPECT_EQ(b->vsBook->text(1, 2), scalar("select m_title from marc where marc_rec_no = '0000000001'"));
}

// The desk goes on working while the item window fills a long title list: a reader load and a return
// load brief records of their own.
TEST_F(ItemWindowFromDesk, DeskLoadsDuringALongTitleFillLeaveEveryRowItsOwnTitle)
{
    frmBookInfo *b = openWithLoans();
    const QStringList steps = fillWhile(b, {{"reader", [this] {
                                                  w->tbToolBar_ButtonClick(QStringLiteral("Lend"));
                                                  scan(w->txtRedrBarCode, QStringLiteral("R0000001"));
                                              }},
                                             {"return", [this] {
                                                  w->tbToolBar_ButtonClick(QStringLiteral("Ret"));
                                                  scan(w->txtRetBookBarCode, QStringLiteral("10000001"));
                                              }}});
    EXPECT_EQ(steps, QStringList({"reader", "return"}));
    EXPECT_EQ(boxes(), "");
    // the desk's loads replaced the shared cache under the fill
    EXPECT_EQ(w->vsLend->rows(), scalar("select count(*) from lend_lst where cert_id = 'D0001'").toInt() + 1);
    EXPECT_EQ(basBMFunc::FindMarcBrief(kReal[0]), basBMFunc::gudtMarcBrief.size() - 1);
    ASSERT_EQ(b->vsBookInfo->rows(), 403);
    for (int r = 401; r <= 402; ++r) {
        const QString recNo = b->vsBookInfo->text(r, 11);
        EXPECT_EQ(recNo, kReal[r - 401]);
        EXPECT_EQ(b->vsBookInfo->text(r, 1), scalar("select m_title from marc where marc_rec_no = '" + recNo + "'"));
        EXPECT_EQ(b->vsBookInfo->text(r, 2), scalar("select m_author from marc where marc_rec_no = '" + recNo + "'"));
    }
}

// The desk's item command and the window's own search while the list fills would empty it under the
// loop: both are refused with a beep.
TEST_F(ItemWindowFromDesk, ItemCommandAndSearchDuringATitleFillBeepAndLeaveTheList)
{
    frmBookInfo *b = openWithLoans();
    const int beeps = platform::beepCount();
    const QStringList steps =
        fillWhile(b, {{"item command", [this] { w->cmdBar_ItemClick(QStringLiteral("mnuInfoSeekBook")); }},
                      {"search", [b] { b->tbStandard_ButtonClick(QStringLiteral("Search")); }}});
    EXPECT_EQ(steps, QStringList({"item command", "search"}));
    EXPECT_EQ(platform::beepCount() - beeps, 2);
    EXPECT_TRUE(platform::seam::shownDialogs().isEmpty());
    ASSERT_EQ(b->vsBookInfo->rows(), 403);
    EXPECT_EQ(b->vsBookInfo->text(402, 11), kReal[1]);
    EXPECT_EQ(b->vsBookInfo->text(402, 1), scalar("select m_title from marc where marc_rec_no = '" + kReal[1] + "'"));
    // once the list is filled, the search runs again
    b->tbStandard_ButtonClick(QStringLiteral("Search"));
    EXPECT_EQ(platform::seam::shownDialogs().size(), 1);
}

// A barcode scanned while the title list fills, its head during the fill and its tail with its Return
// after it, into the quick search cell or the kind list: refused whole with one beep, nothing searched,
// the cell keeps the code typed before and the kind stays; the next code scanned at rest is searched
// whole. A word the input method commits into the cell meanwhile is refused too.
TEST_F(ItemWindowFromDesk, ABarcodeScannedAcrossTheEndOfATitleFillIsRefusedWhole)
{
    frmBookInfo *b = openWithLoans();
    b->show();
    QApplication::setActiveWindow(b);
    QApplication::processEvents();
    const int barcodes = b->cboQuickSearch->findText(QStringLiteral("条码号"));
    ASSERT_GE(barcodes, 0);
    const auto openCell = [b] {
        b->txtQuickSearch_Click();
        for (QLineEdit *e : b->txtQuickSearch->findChildren<QLineEdit *>())
            if (e->isVisible())
                return QPointer<QLineEdit>(e);
        return QPointer<QLineEdit>();
    };
    for (const bool intoCell : {true, false}) {
        SCOPED_TRACE(intoCell ? "the search cell" : "the kind list");
        b->cboQuickSearch->setCurrentIndex(barcodes);
        b->setQuickText(QString());
        const QPointer<QLineEdit> editor = openCell();
        ASSERT_TRUE(editor);
        QTest::keyClicks(editor, QStringLiteral("10000001"));
        QWidget *control = intoCell ? static_cast<QWidget *>(editor) : b->cboQuickSearch;
        control->setFocus();
        QApplication::processEvents();
        testsupport::PacedKeys scanner(10);
        int beeps = -1;
        QList<QPair<const char *, std::function<void()>>> steps;
        if (intoCell)
            steps.append({"input method", [&] {
                              ASSERT_TRUE(editor && editor->isVisible());
                              QInputMethodEvent composing(QStringLiteral("ji"), {});
                              QCoreApplication::sendEvent(editor, &composing);
                              QInputMethodEvent commit;
                              commit.setCommitString(QStringLiteral("计算机"));
                              QCoreApplication::sendEvent(editor, &commit);
                          }});
        steps.append({"scan", [&] {
                          beeps = platform::beepCount();
                          scanner.type(testsupport::queuedTarget(control), QStringLiteral("1000"));
                          QApplication::processEvents();
                      }});
        EXPECT_EQ(fillWhile(b, steps).size(), steps.size()) << "every step came while the list filled";
        scanner.type(testsupport::queuedTarget(control), QStringLiteral("0004\r"));
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(platform::beepCount(), beeps + 1) << "one beep for the code";
        EXPECT_EQ(boxes(), "");
        ASSERT_EQ(b->vsBookInfo->rows(), 403) << "nothing searched";
        EXPECT_EQ(b->cboQuickSearch->currentIndex(), barcodes);
        EXPECT_EQ(b->txtQuickSearch->text(1, 1), QStringLiteral("10000001"));
    }

    const QPointer<QLineEdit> editor = openCell();
    ASSERT_TRUE(editor);
    editor->setFocus();
    testsupport::PacedKeys next(10);
    next.type(testsupport::queuedTarget(editor), QStringLiteral("10000004\r"));
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(boxes(), "");
    ASSERT_EQ(b->vsBookInfo->rows(), 2);
    EXPECT_EQ(b->vsBookInfo->text(1, 11), scalar("select marc_rec_no from item where bar_code = '10000004'"));
}
