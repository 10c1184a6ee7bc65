// Odd terms in the holdings windows' search boxes: the transfer window's scan, the barcode change's
// lookup, the compact-shelving windows' quick search and scan. Nothing found and said so, never a
// failed statement and never a transaction left open.
#include "deskfixture.h"

#include "badterms.h"
#include "circ/deskconfig.h"
#include "controls/flexgrid.h"
#include "controls/spreadsheet.h"
#include "maintenance/frmChg.h"
#include "maintenance/frmDenseBack.h"
#include "maintenance/frmDenseOpen.h"
#include "maintenance/frmSimDeal.h"
#include "runtime/basLibCommon.h"
#include "runtime/marc/marcidxpara.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace maintenance;
using testsupport::BadTerms;
using testsupport::FailureShown;

namespace {
// Runs each term of BadTerms() through the scan and search boxes of four windows and compares the
// message boxes that result with an exact expected list. Each attempt starts with seam::clear(),
// so boxTexts() holds only what that attempt caused, and FailureShown() is asked separately about
// failed statements. The windows are shared instances that stay open from one term to the next, so
// a term also meets whatever the previous one left behind.
class HoldingsBadInput : public testsupport::DeskTest
{
protected:
    void SetUp() override
    {
        m_caches = CodeTables | OperLocations | MarcIdxPara;
        DeskTest::SetUp();
        // A skip or fatal failure in the base SetUp ends only that function, so it has to be
        // tested here before the steps below run.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(basLTFunc::LoadBookIni(), 0);
        setRights({"4000", "4073", "4095"});
    }
    void TearDown() override
    {
        // The compact-shelving test ends with this global set to true; resetting it here keeps
        // that from reaching later tests, even when a test stops early.
        basLibCommon::gblnMarc03Short = false;
        frmSimDeal::unload();
        frmChg::unload();
        frmDenseOpen::unload();
        frmDenseBack::unload();
        DeskTest::TearDown();
    }
    std::string where(const char *name, const char *box) const { return std::string(name) + " in " + box + ": " + boxes(); }
};
}

TEST_F(HoldingsBadInput, TransferScanAndBarcodeLookupFindNothing)
{
    frmSimDeal *f = frmSimDeal::instance();
    f->show();
    frmChg *c = frmChg::instance();
    c->show();
    QApplication::processEvents();
    for (const auto &t : BadTerms()) {
        for (int kind : {0, 1}) {  // barcode, property number
            platform::seam::clear();
            f->cboBook->setCurrentIndex(kind);
            f->txtBar->setText(t.text);
            QTest::keyClick(f->txtBar, Qt::Key_Return);
            EXPECT_FALSE(FailureShown()) << where(t.name, "txtBar");
            // Comparing whole lists demands exactly one box: a second message fails the check just
            // as a missing one does.
            EXPECT_EQ(testsupport::boxTexts(), QStringList{QStringLiteral("未检索到记录")}) << where(t.name, "txtBar");
            EXPECT_FALSE(basLibCommon::gblnInTrans);
        }
        platform::seam::clear();
        c->txtFrom->setText(t.text);
        QTest::keyClick(c->txtFrom, Qt::Key_Return);
        EXPECT_FALSE(FailureShown()) << where(t.name, "txtFrom");
        EXPECT_EQ(testsupport::boxTexts(), QStringList{QStringLiteral("库中无此条码，请重先输入")}) << where(t.name, "txtFrom");
        // The refused barcode must be gone from the box, so the next scan does not land behind it.
        EXPECT_EQ(c->txtFrom->text(), QString());
        EXPECT_FALSE(basLibCommon::gblnInTrans);
    }
}

TEST_F(HoldingsBadInput, CompactShelvingSearchAndScanFindNothing)
{
    frmDenseOpen *o = frmDenseOpen::instance();
    ASSERT_EQ(o->initForm(), 0);
    o->show();
    frmDenseBack *b = frmDenseBack::instance();
    b->show();
    QApplication::processEvents();
    const QString nothing = basLibCommon::GetMsgText(QStringLiteral("IBM001"));
    // Every search kind is tried under both values of the flag; with 3 kinds, each term would be
    // searched 6 times.
    for (const bool dumpForm : {false, true}) {
        basLibCommon::gblnMarc03Short = dumpForm;
        for (int kind = 0; kind < o->cboQuickSearch->count(); ++kind) {
            for (const auto &t : BadTerms()) {
                platform::seam::clear();
                o->cboQuickSearch->setCurrentIndex(kind);
                o->setQuickText(t.text);
                // Calls the key handler directly with 13, the carriage return code, so no focus or
                // key event is involved.
                o->txtQuickSearch_KeyPress(13);
                const std::string at = where(t.name, "txtQuickSearch") + " kind " + std::to_string(kind);
                EXPECT_FALSE(FailureShown()) << at;
                // a lone "%" or "_" is a pattern, as in the item window, and may find titles
                if (t.text == QLatin1String("%") || t.text == QLatin1String("_")) {
                    // Titles found by the pattern are dropped here, so they cannot count against
                    // the zero-row check of a later term.
                    o->spdBook->setMaxRows(0);
                    continue;
                }
                EXPECT_EQ(testsupport::boxTexts(), QStringList{nothing}) << at;
                EXPECT_EQ(o->spdBook->maxRows(), 0) << at;
            }
        }
    }
    for (const auto &t : BadTerms()) {
        platform::seam::clear();
        b->txtBook->setText(t.text);
        b->txtBook_Enter();
        EXPECT_FALSE(FailureShown()) << where(t.name, "txtBook");
        // Unlike the other boxes, this scan is expected to stay silent when nothing matches.
        EXPECT_EQ(testsupport::boxTexts(), QStringList()) << where(t.name, "txtBook");
        // Row counts are not negative, so a sum of 0 means all three grids are empty, the two
        // error grids included.
        EXPECT_EQ(b->vsDense->maxRows() + b->vsError1->maxRows() + b->vsError2->maxRows(), 0) << t.name;
    }
}
