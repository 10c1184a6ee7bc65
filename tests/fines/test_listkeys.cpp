// Tab in the program's lists: every list grid, with rows in it and the keys on a row inside, lets Tab
// and Shift+Tab go on to its window's next and previous control. The two sheets staff type into, the
// reader search's conditions and the export column editor, walk their open cells first and leave from
// the last (Shift+Tab: the first). The violation list has cases of its own (VoltKeys).
#include "modalscript.h"
#include "wireddesk.h"

#include "cashbook/frmAccountE.h"
#include "cashbook/frmMoneyAccount.h"
#include "circ/deskconfig.h"
#include "controls/spreadsheet.h"
#include "dialogs/frmNotices.h"
#include "dialogs/frmSelRedr.h"
#include "exports/basExport.h"
#include "exports/frmExportField.h"
#include "fines/frmLendFine.h"
#include "iteminfo/frmMarcNoSeek.h"
#include "logs/frmLTLog.h"
#include "logs/frmLogSearch.h"
#include "logs/frmLogStat.h"
#include "logs/frmStatJob.h"
#include "maintenance/frmChg.h"
#include "maintenance/frmCurLoca.h"
#include "maintenance/frmDenseBack.h"
#include "maintenance/frmDenseLst.h"
#include "maintenance/frmDenseOpen.h"
#include "maintenance/frmDenseStat.h"
#include "platform/modal.h"
#include "readerid/frmGeneralInfo.h"
#include "readerid/frmUpLend.h"
#include "readerinfo/frmRedrSearch.h"
#include "recovery/frmCircRecover.h"
#include "reservations/frmBookSeek.h"
#include "reservations/frmPregSelect.h"
#include "runtime/basLibCommon.h"

#include <QAction>
#include <QApplication>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

using controls::SpreadSheet;

namespace {

using Check = std::function<void(SpreadSheet *)>;

// Puts each grid on screen in an active window, sends real key presses to whatever widget has the
// focus, and reads back where the focus went. The fixture loads the desk's caches and ini data,
// and two helpers state the rules: tabLeaves() for plain lists, walksOpenCells() for sheets with
// cells to type into. The tests only supply the grids, from form instances, from forms built on
// the spot, or from inside a modal dialog through a callback queued before it opens. Forms built
// here are held in m_owned and destroyed at tear-down, before the shared instances are unloaded.
class ListKeys : public testsupport::WiredDesk<>
{
protected:
    void SetUp() override
    {
        m_caches = CodeTables | CreditTypes | Campus | OperLocations | MarcIdxPara;
        WiredDesk::SetUp();
    }
    void beforeWindow() override
    {
        // An ASSERT that fails leaves this function only, so after a failed LoadBookIni() the
        // reader's ini data is not loaded either.
        ASSERT_EQ(basLTFunc::LoadBookIni(), 0);
        ASSERT_EQ(basLTFunc::LoadReaderIni(), 0);
    }
    void TearDown() override
    {
        m_owned.clear();
        // The braced list is deduced as one initializer_list, so each unload in it must have the
        // same function type. A form reached through instance() in a new case belongs here too, or
        // its window outlives the test.
        for (const auto &unload :
             {&frmLendFine::unload, &frmUpLend::unload, &frmGeneralInfo::unload, &frmBookSeek::unload,
              &frmPregSelect::unload, &readerinfo::frmRedrSearch::unload, &frmLTLog::unload, &frmLogStat::unload,
              &frmStatJob::unload, &frmLogSearch::unload, &frmDenseLst::unload, &frmDenseOpen::unload,
              &frmChg::unload, &frmDenseBack::unload, &frmDenseStat::unload, &frmCurLoca::unload,
              &frmSelRedr::unload, &frmFindList::unload, &iteminfo::frmMarcNoSeek::unload,
              &frmCircRecover::unload, &cashbook::frmMoneyAccount::unload})
            unload();
        QApplication::processEvents();
        DeskTest::TearDown();
    }

    // The sheet on screen in its active window, its tab page chosen.
    static void onScreen(SpreadSheet *s)
    {
        // Climbs from the sheet to its window and, wherever the parent is a stack, brings the page
        // on this path to the front. Nested tabs are thus all opened; a QTabWidget is covered
        // because it keeps its pages in a QStackedWidget.
        for (QWidget *w = s; w && w->parentWidget(); w = w->parentWidget())
            if (auto *pages = qobject_cast<QStackedWidget *>(w->parentWidget()))
                pages->setCurrentWidget(w);
        s->window()->show();
        // Qt gives the keyboard focus only within the active window, so this has to come before
        // the setFocus() calls of the two helpers.
        QApplication::setActiveWindow(s->window());
        QCoreApplication::processEvents();
    }
    static bool inside(SpreadSheet *s)
    {
        QWidget *f = QApplication::focusWidget();
        // The focus may sit on the sheet or on a child such as its view, so both count; no focus
        // at all counts as outside.
        return f && (f == s || s->isAncestorOf(f));
    }
    static void key(int k, Qt::KeyboardModifiers mods = {})
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), mods);
    }
    // Where the keys are in the sheet, "column,row", or "out".
    static QString at(SpreadSheet *s)
    {
        if (!inside(s))
            return QStringLiteral("out");
        // Model indexes start at 0 and the sheet's cells at 1: index (0,0) reads "1,1", and a
        // sheet without a current cell reads "0,0".
        const QModelIndex cur = s->view()->currentIndex();
        return QStringLiteral("%1,%2").arg(cur.column() + 1).arg(cur.row() + 1);
    }

    // A list with rows and the keys on a row inside it: Tab leaves it, and so does Shift+Tab.
    static void tabLeaves(SpreadSheet *s)
    {
        onScreen(s);
        ASSERT_TRUE(s->isVisible());
        if (s->maxCols() == 0)
            s->setMaxCols(3);
        // With three rows and the keys on row 2 there are cells before and behind, so a Tab that
        // merely moved to the next cell would stay inside and fail the check.
        if (s->maxRows() < 3)
            s->setMaxRows(3);
        // A grid of one column takes column 1, as qMin(2, 1) is 1.
        s->setActiveCell(qMin(2, s->maxCols()), 2);
        QCoreApplication::processEvents();
        for (const bool back : {false, true}) {
            // The first round ends with the focus outside, so the second has to bring it back
            // before it can try Shift+Tab.
            s->setFocus(Qt::OtherFocusReason);
            ASSERT_TRUE(inside(s));
            back ? key(Qt::Key_Backtab, Qt::ShiftModifier) : key(Qt::Key_Tab);
            EXPECT_FALSE(inside(s)) << (back ? "Shift+Tab" : "Tab");
            // A focus that simply vanished would also pass the check above; this one demands that
            // another control received it.
            EXPECT_NE(QApplication::focusWidget(), nullptr);
        }
    }

    // A sheet staff type into, tabbed into from before and from behind: the open cells one after the
    // other, then out.
    static void walksOpenCells(SpreadSheet *s, const QStringList &cells)
    {
        onScreen(s);
        ASSERT_TRUE(s->isVisible());
        // The focus reason stands for the direction of arrival: Tab must land on the first open
        // cell, Backtab further down on the last.
        s->setFocus(Qt::TabFocusReason);
        QStringList seen{at(s)};
        for (int i = 0; i < cells.size(); ++i) {
            key(Qt::Key_Tab);
            seen << at(s);
        }
        // The cell reached on entry is noted before any key, so n cells and n Tabs give n + 1
        // entries: for "1,1" and "2,1" the list is "1,1", "2,1", "out".
        EXPECT_EQ(seen, cells + QStringList{QStringLiteral("out")});
        s->setFocus(Qt::BacktabFocusReason);
        seen = QStringList{at(s)};
        for (int i = 0; i < cells.size(); ++i) {
            key(Qt::Key_Backtab, Qt::ShiftModifier);
            seen << at(s);
        }
        QStringList back = cells;
        std::reverse(back.begin(), back.end());
        EXPECT_EQ(seen, back + QStringList{QStringLiteral("out")});
    }

    // Takes over a form built by a test and returns the plain pointer for use; the form lives
    // until TearDown() and is then deleted through QWidget's virtual destructor.
    template <class W> W *owned(std::unique_ptr<W> w)
    {
        W *raw = w.get();
        m_owned.push_back(std::unique_ptr<QWidget>(w.release()));
        return raw;
    }
    std::vector<std::unique_ptr<QWidget>> m_owned;
};

} // namespace

TEST_F(ListKeys, TabLeavesEveryListGrid)
{
    // Each case receives the check as a function instead of returning its grid, because some grids
    // can only be checked at a certain moment, such as while their dialog is open.
    const struct {
        const char *name;
        std::function<void(const Check &)> with;
    } cases[] = {
        {"desk reader panel", [&](const Check &c) { c(w->spdInfo); }},
        {"overdue fines", [](const Check &c) { c(frmLendFine::instance()->spdFine); }},
        {"failed uploads", [](const Check &c) { c(frmUpLend::instance()->spdLend); }},
        {"universal-card loans", [](const Check &c) { c(frmGeneralInfo::instance()->spdLend); }},
        {"call-number hits", [](const Check &c) { c(frmBookSeek::instance()->spdBookLst); }},
        {"reservation locations", [](const Check &c) { c(frmPregSelect::instance()->spdPregSelect); }},
        {"reader search results",
         [](const Check &c) {
             auto *s = readerinfo::frmRedrSearch::instance();
             s->idxCbo = 0;
             s->txtCbo.clear();
             // Queued before Open(), so that the check runs while the dialog is up.
             platform::seam::queueDialog([&](QDialog *) { c(s->spdQueryResult); });
             s->Open();
         }},
        {"lending log", [](const Check &c) { c(frmLTLog::instance()->spdLend); }},
        {"operation-log statistics", [](const Check &c) { c(frmLogStat::instance()->spdShow); }},
        {"workload statistics", [](const Check &c) { c(frmStatJob::instance()->spdJob); }},
        {"operation-log search", [](const Check &c) { c(frmLogSearch::instance()->spdLog); }},
        {"operation-log detail", [](const Check &c) { c(frmLogSearch::instance()->spdInfo); }},
        {"queue browser", [](const Check &c) { c(frmDenseLst::instance()->spdLst); }},
        {"open requests, titles", [](const Check &c) { c(frmDenseOpen::instance()->spdBook); }},
        {"open requests, copies", [](const Check &c) { c(frmDenseOpen::instance()->spdItem); }},
        {"barcode change, title", [](const Check &c) { c(frmChg::instance()->spdSm); }},
        {"barcode change, list", [](const Check &c) { c(frmChg::instance()->spdList); }},
        {"put-back list", [](const Check &c) { c(frmDenseBack::instance()->vsDense); }},
        {"put-back, reservations", [](const Check &c) { c(frmDenseBack::instance()->vsError1); }},
        {"put-back, fetch requests", [](const Check &c) { c(frmDenseBack::instance()->vsError2); }},
        {"queue statistics", [](const Check &c) { c(frmDenseStat::instance()->spdShow); }},
        {"location restore", [](const Check &c) { c(frmCurLoca::instance()->spdRet); }},
        {"reader choice", [](const Check &c) { c(frmSelRedr::instance()->spdRedr); }},
        {"fetched copies notice", [](const Check &c) { c(frmFindList::instance()->spdFindList); }},
        {"MARC-number hits", [](const Check &c) { c(iteminfo::frmMarcNoSeek::instance()->spdBookLst); }},
        {"circulation recovery", [](const Check &c) { c(frmCircRecover::instance()->spdCircRecover); }},
        {"cash book list", [](const Check &c) { c(cashbook::frmMoneyAccount::instance()->spdAccountLst); }},
        {"cash book page",
         [](const Check &c) {
             cashbook::frmMoneyAccount *m = cashbook::frmMoneyAccount::instance();
             m->optShow[1]->click();  // the pages instead of the list
             c(m->spdAccountPage[0]);
         }},
        {"overdue-fine bill detail, list view",
         [&](const Check &c) {
             // Built directly and not through instance(), so it is handed to owned() and needs no
             // entry in TearDown()'s list.
             auto *d = owned(std::make_unique<cashbook::frmAccountE>(nullptr, QStringLiteral("Ein"), QStringList{"NOSUCH"}));
             d->spd->setMaxRows(3);
             d->cmdLst_Click();
             c(d->spd);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this flag a case whose callback did not run, say because its dialog did not
        // open, would pass unnoticed.
        bool checked = false;
        c.with([&](SpreadSheet *s) {
            checked = true;
            tabLeaves(s);
        });
        EXPECT_TRUE(checked);
    }
}

TEST_F(ListKeys, SheetsStaffTypeIntoWalkTheirOpenCells)
{
    {
        SCOPED_TRACE("reader search conditions");
        auto *s = readerinfo::frmRedrSearch::instance();
        s->idxCbo = 0;
        s->txtCbo.clear();
        QStringList cells;
        // All thirteen open cells are in column 1, so Tab is expected to go straight down from
        // "1,1" to "1,13".
        for (int r = 1; r <= 13; ++r)
            cells << QStringLiteral("1,%1").arg(r);
        bool checked = false;
        platform::seam::queueDialog([&](QDialog *) {
            checked = true;
            walksOpenCells(s->spdRedrQuery, cells);
        });
        s->Open();
        EXPECT_TRUE(checked);
    }
    {
        SCOPED_TRACE("export column editor");
        // Starts the editor without columns, so that the two New actions below give exactly two
        // rows.
        basExport::glngExpMarcInfoCount = 0;
        auto *f = owned(std::make_unique<basExport::frmExportField>());
        f->button(QStringLiteral("New"))->trigger();
        f->button(QStringLiteral("New"))->trigger();
        ASSERT_EQ(f->spdExp->maxRows(), 2);
        // an index group chosen for the first row closes its two subfield cells
        ASSERT_GT(f->spdExp->comboItems(3, 1).size(), 1);
        // Index 1 is the second entry of the box, hence the size check above. The handler is
        // called by hand, and with cells 4 and 5 of row 1 closed the walk goes from "3,1" to
        // "1,2", while row 2 keeps all five.
        f->spdExp->setComboIndex(3, 1, 1);
        f->spdExp_ComboSelChange(3, 1);
        walksOpenCells(f->spdExp, {"1,1", "2,1", "3,1", "1,2", "2,2", "3,2", "4,2", "5,2"});
    }
}
