// A list without a data row, printed from each window that prints one: the desk's lists, the item and
// reader windows, the reservation shelf, the logs, the statistics and the compact store open nothing;
// the bill details, the cash book's list and the location restore open the preview on the titles alone.
// Those that open nothing ask the server nothing either, so a lost connection shows no box there.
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
#include "runtime/db.h"
#include "runtime/printtable.h"

#include <QApplication>
#include <QComboBox>

#include <libpq-fe.h>

#include <functional>
#include <vector>

namespace {
// Both tests walk the table from cases(), so an entry added there is checked for whether the
// preview appears and, if it opens nothing, for its silence towards the server.
class EmptyLists : public testsupport::WiredDesk<>
{
protected:
    void SetUp() override
    {
        // The flags are set before the base SetUp runs, so the choice of caches is in place when
        // the desk is prepared.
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
        // The windows are singletons reached through instance(), so one left loaded would carry
        // its state into the next test. The braces deduce a single element type, so each unload
        // listed must be a static function of the same signature. The three bill details are
        // missing because cases() builds them as temporaries.
        for (const auto &unload : {&frmLTLog::unload, &frmCurLoca::unload, &frmDenseBack::unload, &frmDenseOpen::unload,
                                   &frmDenseStat::unload, &frmLogStat::unload, &frmLogSearch::unload,
                                   &frmPregBrowse::unload, &cashbook::frmMoneyAccount::unload,
                                   &iteminfo::frmBookInfo::unload, &readerinfo::frmRedrInfo::unload,
                                   &printing::frmFlexPrint::unload})
            unload();
        // Events posted by the unloading are handled while the desk still exists.
        QApplication::processEvents();
        DeskTest::TearDown();
    }

    // Each window that prints a list: how it is opened empty, how its list is printed, and whether the
    // preview then opens on the titles alone.
    struct Case {
        const char *window;
        std::function<void()> open, print;
        bool opens;
    };
    // Building the table opens no window, because the lambdas run only when a test calls open and
    // print. The desk's entries reach w through the captured fixture, so the table must not
    // outlive the test.
    std::vector<Case> cases()
    {
        // For the bill details: their window is built inside print and destroyed at the end of
        // that one statement, so there is nothing to open beforehand.
        auto none = [] {};
        return {
            {"desk, loans", [&] { w->tbToolBar_ButtonClick(QStringLiteral("Lend")); }, [&] { w->PrintReaderLists(); }, false},
            {"desk, returns", [&] { w->tbToolBar_ButtonClick(QStringLiteral("Ret")); }, [&] { w->PrintReaderLists(); }, false},
            {"item window", [] { iteminfo::frmBookInfo::instance()->pInitialize(); },
             [] { iteminfo::frmBookInfo::instance()->PrintInfo(); }, false},
            {"reader window", [] { readerinfo::frmRedrInfo::instance()->pInitialize(); },
             [] { readerinfo::frmRedrInfo::instance()->PrintInfo(); }, false},
            {"reservation shelf", [] { frmPregBrowse::instance(); }, [] { frmPregBrowse::instance()->cmdPrt_Click(); }, false},
            {"lending log", [] { frmLTLog::instance(); }, [] { frmLTLog::instance()->cmdPrint_Click(); }, false},
            {"return log",
             [] {
                 frmLTLog *f = frmLTLog::instance();
                 f->cboType->setCurrentIndex(1);
                 // setCurrentIndex does not emit activated, which Qt sends only for an operator's
                 // choice, so the signal is emitted by hand to make the window react to the new
                 // type.
                 emit f->cboType->activated(1);
             },
             [] { frmLTLog::instance()->cmdPrint_Click(); }, false},
            {"operation-log search", [] { frmLogSearch::ShowModeless(nullptr, QString()); },
             [] { frmLogSearch::instance()->Toolbar1_ButtonClick(QStringLiteral("print")); }, false},
            {"operation-log statistics", [] { frmLogStat::ShowModeless(nullptr, QString()); },
             [] { frmLogStat::instance()->Toolbar1_ButtonClick(QStringLiteral("print")); }, false},
            {"queue statistics", [] { frmDenseStat::instance(); }, [] { frmDenseStat::instance()->print(); }, false},
            {"compact store, put-back", [] { frmDenseBack::instance(); }, [] { frmDenseBack::instance()->cmdPrt_Click(); }, false},
            {"compact store, open requests", [] { frmDenseOpen::instance(); },
             [] { frmDenseOpen::instance()->cmdPrt_Click(); }, false},
            {"overdue-fine detail", none, [] { cashbook::frmAccountE(nullptr, "Ein", {"NOSUCH"}).cmdPrint_Click(); }, true},
            {"violation detail", none, [] { cashbook::frmAccountVolt(nullptr, {"NOSUCH"}).cmdPrint_Click(); }, true},
            {"compensation detail", none,
             [] { cashbook::frmAccountAmends(nullptr, "Rtn", {"NOSUCH1B", "NOSUCH2B"}).cmdPrint_Click(); }, true},
            {"cash book list", [] { cashbook::frmMoneyAccount::instance(); },
             [] { cashbook::frmMoneyAccount::instance()->cmdLstPrint_Click(); }, true},
            {"location restore", [] { frmCurLoca::instance(); }, [] { frmCurLoca::instance()->cmdPrint_Click(); }, true},
        };
    }
    void dropConnection()
    {
        // The server process behind the program's own connection is ended by its pid, so the loss
        // comes from the server's side and the client's connection object is not closed by the
        // program.
        exec(QStringLiteral("select pg_terminate_backend(%1)").arg(PQbackendPID(basLibCommon::RawConnection())));
    }
};
}

TEST_F(EmptyLists, OnlyTheAccountListsAndTheRestoreOpenThePreviewOnTheirTitles)
{
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.window);
        // Each pass starts from an empty record, so a dialog or box shown for one window is not
        // counted against the next.
        platform::seam::clear();
        // The value stays -1 if no preview runs, so a missing preview cannot pass the row check
        // below.
        int gridRows = -1;
        QString firstTitle;
        // The grid is read while the dialog is up, since the preview may be gone once print
        // returns. The reject stands outside the type check, so a dialog of another kind is ended
        // too and cannot hold the test in its modal loop.
        platform::seam::queueDialog([&](QDialog *d) {
            if (auto *p = qobject_cast<printing::frmFlexPrint *>(d)) {
                gridRows = p->grdOrder->rows();
                firstTitle = p->grdOrder->text(0, 1);
            }
            d->reject();
        });
        c.open();
        c.print();
        EXPECT_EQ(platform::seam::shownDialogs().contains(QStringLiteral("frmFlexPrint")), c.opens);
        if (c.opens) {
            // No data row in the table plus the two title rows gives the grid's 2. The heading is
            // read from column 1 because column 0 carries the row number.
            EXPECT_EQ(basLibCommon::glngPrtRows, 0);
            EXPECT_EQ(gridRows, 2);  // the visible and the raw title rows
            EXPECT_FALSE(firstTitle.isEmpty());
        }
        EXPECT_TRUE(testsupport::boxTexts().isEmpty());
    }
}

// The server gone while an empty list waits: printing it neither sends a statement nor asks to
// reconnect. The item and reader windows print the marked rows of a filled list when told to, and
// none is marked.
TEST_F(EmptyLists, ThoseThatOpenNothingAskTheServerNothing)
{
    // Sizes the list to 3 by 3 and fills columns 1 and 2, from "0-1" to "2-2". Column 0 is left
    // alone and nothing marks a row, so the list has contents but no selection to print.
    auto unmarkedRows = [](controls::FlexGrid *g) {
        g->setRows(3);
        g->setCols(3);
        for (int r = 0; r < 3; ++r)
            for (int c = 1; c < 3; ++c)
                g->setText(r, c, QStringLiteral("%1-%2").arg(r).arg(c));
    };
    std::vector<Case> all = cases();
    all.push_back({"item window, marked rows only",
                   [&] {
                       iteminfo::frmBookInfo *b = iteminfo::frmBookInfo::instance();
                       b->pInitialize();
                       unmarkedRows(b->vsInfo);
                   },
                   [] {
                       // The answer is queued here and not in open, because the loop calls clear()
                       // between the two; it must be waiting before PrintInfo asks its question.
                       platform::seam::queueBoxAnswer(2);  // not all: the marked ones
                       iteminfo::frmBookInfo::instance()->PrintInfo();
                   },
                   false});
    all.push_back({"reader window, marked rows only",
                   [&] {
                       readerinfo::frmRedrInfo *r = readerinfo::frmRedrInfo::instance();
                       r->pInitialize();
                       unmarkedRows(r->vsInfo);
                   },
                   [] {
                       platform::seam::queueBoxAnswer(2);
                       readerinfo::frmRedrInfo::instance()->PrintInfo();
                   },
                   false});
    for (const Case &c : all) {
        if (c.opens)
            continue;
        SCOPED_TRACE(c.window);
        c.open();
        // The window is opened while the server still answers, as only the printing is under test.
        // The statement count is taken after the drop, so neither the opening nor the drop itself
        // can add to the difference.
        dropConnection();
        platform::seam::clear();
        const long sent = basLibCommon::StatementCount();
        c.print();
        EXPECT_EQ(basLibCommon::StatementCount(), sent);
        EXPECT_FALSE(platform::seam::shownDialogs().contains(QStringLiteral("frmFlexPrint")));
        QStringList boxes = testsupport::boxTexts();
        // The question whether to print all records or the selected ones is legitimate here, so it
        // is taken out first; whatever text remains fails the check and is shown in its message.
        boxes.removeAll(QStringLiteral("点击确定打印全部记录，否则打印选中记录"));
        EXPECT_TRUE(boxes.isEmpty()) << qPrintable(boxes.join(u'|'));
        // The next window needs a live connection to open, so the loop stops here if it cannot be
        // restored.
        ASSERT_EQ(basLibCommon::LIB_DB_Connect(), 0);
    }
}
