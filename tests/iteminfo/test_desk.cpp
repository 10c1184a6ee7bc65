// The item window as the desk opens it: a right click on a loan, then Enter in the preset cell.
#include "iteminfofixture.h"
#include "wireddesk.h"

#include "desk/frmAdmAuth.h"
#include "desk/frmCircMain.h"

#include <QLineEdit>
#include <QTabBar>
#include <QTest>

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
    static void scan(QLineEdit *box, const QString &code)
    {
        QTest::keyClicks(box, code);
        QTest::keyClick(box, Qt::Key_Return);
        QApplication::processEvents();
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
