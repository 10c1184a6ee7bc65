// A list without a data row, printed from each window that prints one: the desk's lists, the item and
// reader windows, the reservation shelf, the logs, the statistics and the compact store open nothing;
// the bill details, the cash book's list and the location restore open the preview on the titles alone.
#include "modalscript.h"
#include "wireddesk.h"

#include "cashbook/frmAccountAmends.h"
#include "cashbook/frmAccountE.h"
#include "cashbook/frmAccountVolt.h"
#include "cashbook/frmMoneyAccount.h"
#include "circ/deskconfig.h"
#include "controls/flexgrid.h"
#include "iteminfo/frmBookInfo.h"
#include "logs/frmLTLog.h"
#include "logs/frmLogSearch.h"
#include "logs/frmLogStat.h"
#include "maintenance/frmCurLoca.h"
#include "maintenance/frmDenseBack.h"
#include "maintenance/frmDenseOpen.h"
#include "maintenance/frmDenseStat.h"
#include "platform/modal.h"
#include "printing/frmFlexPrint.h"
#include "readerinfo/frmRedrInfo.h"
#include "reservations/frmPregBrowse.h"
#include "runtime/printtable.h"

#include <QApplication>
#include <QComboBox>

#include <functional>

namespace {
class EmptyLists : public testsupport::WiredDesk<>
{
protected:
    void SetUp() override
    {
        m_caches = CodeTables | CreditTypes | Campus | OperLocations | MarcIdxPara;
        WiredDesk::SetUp();
    }
    void beforeWindow() override
    {
        ASSERT_EQ(basLTFunc::LoadBookIni(), 0);
        ASSERT_EQ(basLTFunc::LoadReaderIni(), 0);
    }
    void TearDown() override
    {
        for (const auto &unload : {&frmLTLog::unload, &frmCurLoca::unload, &frmDenseBack::unload, &frmDenseOpen::unload,
                                   &frmDenseStat::unload, &frmLogStat::unload, &frmLogSearch::unload,
                                   &frmPregBrowse::unload, &cashbook::frmMoneyAccount::unload,
                                   &iteminfo::frmBookInfo::unload, &readerinfo::frmRedrInfo::unload,
                                   &printing::frmFlexPrint::unload})
            unload();
        QApplication::processEvents();
        DeskTest::TearDown();
    }
};
}

TEST_F(EmptyLists, OnlyTheAccountListsAndTheRestoreOpenThePreviewOnTheirTitles)
{
    const struct {
        const char *window;
        std::function<void()> print;
        bool opens;
    } cases[] = {
        {"desk, loans", [&] { w->tbToolBar_ButtonClick(QStringLiteral("Lend")); w->PrintReaderLists(); }, false},
        {"desk, returns", [&] { w->tbToolBar_ButtonClick(QStringLiteral("Ret")); w->PrintReaderLists(); }, false},
        {"item window", [] {
             iteminfo::frmBookInfo *b = iteminfo::frmBookInfo::instance();
             b->pInitialize();
             b->PrintInfo();
         }, false},
        {"reader window", [] {
             readerinfo::frmRedrInfo *r = readerinfo::frmRedrInfo::instance();
             r->pInitialize();
             r->PrintInfo();
         }, false},
        {"reservation shelf", [] { frmPregBrowse::instance()->cmdPrt_Click(); }, false},
        {"lending log", [] { frmLTLog::instance()->cmdPrint_Click(); }, false},
        {"return log", [] {
             frmLTLog *f = frmLTLog::instance();
             f->cboType->setCurrentIndex(1);
             emit f->cboType->activated(1);
             f->cmdPrint_Click();
         }, false},
        {"operation-log search", [] {
             frmLogSearch::ShowModeless(nullptr, QString());
             frmLogSearch::instance()->Toolbar1_ButtonClick(QStringLiteral("print"));
         }, false},
        {"operation-log statistics", [] {
             frmLogStat::ShowModeless(nullptr, QString());
             frmLogStat::instance()->Toolbar1_ButtonClick(QStringLiteral("print"));
         }, false},
        {"queue statistics", [] { frmDenseStat::instance()->print(); }, false},
        {"compact store, put-back", [] { frmDenseBack::instance()->cmdPrt_Click(); }, false},
        {"compact store, open requests", [] { frmDenseOpen::instance()->cmdPrt_Click(); }, false},
        {"overdue-fine detail", [] { cashbook::frmAccountE(nullptr, "Ein", {"NOSUCH"}).cmdPrint_Click(); }, true},
        {"violation detail", [] { cashbook::frmAccountVolt(nullptr, {"NOSUCH"}).cmdPrint_Click(); }, true},
        {"compensation detail", [] { cashbook::frmAccountAmends(nullptr, "Rtn", {"NOSUCH1B", "NOSUCH2B"}).cmdPrint_Click(); }, true},
        {"cash book list", [] { cashbook::frmMoneyAccount::instance()->cmdLstPrint_Click(); }, true},
        {"location restore", [] { frmCurLoca::instance()->cmdPrint_Click(); }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window);
        platform::seam::clear();
        int gridRows = -1;
        QString firstTitle;
        platform::seam::queueDialog([&](QDialog *d) {
            if (auto *p = qobject_cast<printing::frmFlexPrint *>(d)) {
                gridRows = p->grdOrder->rows();
                firstTitle = p->grdOrder->text(0, 1);
            }
            d->reject();
        });
        c.print();
        EXPECT_EQ(platform::seam::shownDialogs().contains(QStringLiteral("frmFlexPrint")), c.opens);
        if (c.opens) {
            EXPECT_EQ(basLibCommon::glngPrtRows, 0);
            EXPECT_EQ(gridRows, 2);  // the visible and the raw title rows
            EXPECT_FALSE(firstTitle.isEmpty());
        }
        EXPECT_TRUE(testsupport::boxTexts().isEmpty());
    }
}
