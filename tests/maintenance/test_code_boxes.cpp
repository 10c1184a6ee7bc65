// Codes scanned into the maintenance windows while a Chinese input method is on: a box that takes a
// copy's code takes no input method, as the desk's copy boxes do, so the scanner's keys reach it as they
// are, and a code the method commits all the same arrives whole. The open-shelf search cell takes none
// under the copy's own numbers and keeps it for the names typed under its title kinds.
#include "activation.h"
#include "deskfixture.h"
#include "imecommit.h"
#include "modalscript.h"

#include "circ/deskconfig.h"
#include "controls/flexgrid.h"
#include "controls/spreadsheet.h"
#include "maintenance/frmChg.h"
#include "maintenance/frmDenseBack.h"
#include "maintenance/frmDenseLst.h"
#include "maintenance/frmDenseOpen.h"
#include "maintenance/frmSimDeal.h"
#include "runtime/marc/marcidxpara.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <functional>

using testsupport::comeBackTo;
using testsupport::activate;
using testsupport::boxTexts;

namespace {
class CodeBoxes : public testsupport::DeskTest
{
protected:
    void SetUp() override
    {
        m_caches = CodeTables | OperLocations | MarcIdxPara;
        DeskTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        setRights({"4000", "4073", "4074", "4095"});
        ASSERT_EQ(basLTFunc::LoadBookIni(), 0);
        // a label with letters, as many libraries print them
        for (const char *table : {"indi_acct", "item"})
            exec(QString("update %1 set bar_code = 'TS0012345' where prop_no = 'P0000001'").arg(table));
    }
    void TearDown() override
    {
        closeAll();
        DeskTest::TearDown();
    }
    static void closeAll()
    {
        frmSimDeal::unload();
        frmChg::unload();
        frmDenseLst::unload();
        frmDenseOpen::unload();
        frmDenseBack::unload();
    }
    static QStringList column(controls::SpreadSheet *s, int col)
    {
        QStringList out;
        for (int r = 1; r <= s->maxRows(); ++r)
            out << s->text(col, r);
        return out;
    }
    static frmSimDeal *transfer(int kind)
    {
        frmSimDeal *f = frmSimDeal::instance();
        f->show();
        f->cboBook->setCurrentIndex(kind);
        comeBackTo(f);
        return f;
    }
    static frmDenseOpen *openShelf(const QString &kindCode)
    {
        frmDenseOpen *f = frmDenseOpen::instance();
        EXPECT_EQ(f->initForm(), 0);
        f->show();
        for (int i = 0; i < basBMFunc::gintIndexFieldCount; ++i)
            if (basBMFunc::gudtIndexField[i].Code == kindCode)
                f->cboQuickSearch->setCurrentIndex(i);
        comeBackTo(f);
        return f;
    }
    static frmDenseBack *putBack()
    {
        frmDenseBack *f = frmDenseBack::instance();
        f->show();
        comeBackTo(f);
        return f;
    }
    static frmChg *barcodeChange()
    {
        frmChg *f = frmChg::instance();
        f->show();
        comeBackTo(f);
        return f;
    }
};
}

TEST_F(CodeBoxes, CodeBoxesTakeNoInputMethodAndACommittedCodeArrivesWhole)
{
    const QString recordOf1 = scalar("select marc_rec_no from indi_acct where prop_no = 'P0000001'");
    const QString recordOf4 = scalar("select marc_rec_no from indi_acct where prop_no = 'P0000004'");
    struct Case {
        const char *box;
        // opens the window as the worker meets it, the box to scan into holding the focus
        std::function<QWidget *()> open;
        QString code;
        QStringList composing;  // what the method shows while the word is composed
        bool takesInputMethod;
        // what the worker sees once the code and the scanner's Return are in
        std::function<QString()> shown;
        QString expected;
    };
    const Case cases[] = {
        {"单本书刊调拨 barcode", [] { return transfer(0)->txtBar; }, "TS0012345", {}, false,
         [] { return frmSimDeal::instance()->vsBook->text(1, 8); }, "P0000001"},
        {"单本书刊调拨 barcode of digits", [] { return transfer(0)->txtBar; }, "10000004", {}, false,
         [] { return frmSimDeal::instance()->vsBook->text(1, 8); }, "P0000004"},
        {"单本书刊调拨 property number", [] { return transfer(1)->txtBar; }, "P0000004", {}, false,
         [] { return frmSimDeal::instance()->vsBook->text(3, 8); }, "10000004"},
        {"密集库回库管理 条码号", [] { return putBack()->txtBook; }, "TS0012345", {}, false,
         [] { return column(frmDenseBack::instance()->vsDense, frmDenseBack::ColBarcode).join(u','); }, "TS0012345"},
        {"密集库回库管理 条码号 of digits", [] { return putBack()->txtBook; }, "10000004", {}, false,
         [] { return column(frmDenseBack::instance()->vsDense, frmDenseBack::ColBarcode).join(u','); }, "10000004"},
        {"密集库查询管理 条码号", [] { return openShelf("93")->txtQuickSearch; }, "TS0012345", {}, false,
         [] { return column(frmDenseOpen::instance()->spdBook, frmDenseOpen::BookRecNo).join(u','); }, recordOf1},
        {"密集库查询管理 财产号", [] { return openShelf("92")->txtQuickSearch; }, "P0000004", {}, false,
         [] { return column(frmDenseOpen::instance()->spdBook, frmDenseOpen::BookRecNo).join(u','); }, recordOf4},
        {"密集库查询管理 题名", [] { return openShelf("01")->txtQuickSearch; }, "海洋简史",
         {"haiyang", "海洋", "海洋jianshi", "海洋简史"}, true,
         [] { return column(frmDenseOpen::instance()->spdBook, frmDenseOpen::BookRecNo).join(u','); }, recordOf1},
        {"书刊条码转换 原条码", [] { return barcodeChange()->txtFrom; }, "TS0012345", {}, false,
         [] { return frmChg::instance()->spdSm->text(2, 7); }, "P0000001"},
        {"书刊条码转换 转换成", [] {
             frmChg *f = barcodeChange();
             f->txtFrom->setText("10000004");
             QTest::keyClick(f->txtFrom, Qt::Key_Return);  // the lookup sends the focus on
             return f->txtTo;
         },
         "TS0099999", {}, false,
         [] {
             frmChg *f = frmChg::instance();
             return f->spdList->maxRows() ? f->spdList->text(1, 1) + u'>' + f->spdList->text(2, 1) : QString();
         },
         "10000004>TS0099999"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box);
        platform::seam::clear();
        QWidget *box = c.open();
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focus && (focus == box || box->isAncestorOf(focus))) << (focus ? qPrintable(focus->objectName()) : "");
        EXPECT_EQ(testsupport::focusTakesInputMethod(), c.takesInputMethod);
        testsupport::imeCommit(c.code, c.composing);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(c.shown(), c.expected) << boxes();
        EXPECT_EQ(boxTexts(), QStringList());
        // the box the next scan goes to answers alike
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(testsupport::focusTakesInputMethod(), c.takesInputMethod) << "after the scan";
        closeAll();
    }
}
