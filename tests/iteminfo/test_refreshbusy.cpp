// The item window's date refresh while the operator clicks on: what would rebuild the grid under it,
// or move its rows, is refused.
#include "iteminfofixture.h"

#include "iteminfo/seams.h"
#include "platform/sound.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace iteminfo;
using testsupport::ItemInfoTest;

namespace {
// An even number, so the alternating dates split the rows into equal halves: 500 inside the period
// and 500 outside.
constexpr int kHistoryRows = 1000;
const char *const kKeys[] = {"BaseInfo",  "CallNoInfo", "LendInfo",  "LendHistory", "PregInfo", "PregArri",
                             "LostInfo",  "VoltInfo",   "OperateInfo", "AdjustInfo", "ExceedInfo", "ArriInfo",
                             "MarcInfo",  "ReleInfo",   "ReleArri",  "Simple",     "Transport", "LendHistoryBak"};

// One action of the operator, run in the middle of a refresh. name also becomes the last part of
// the test's name, so it must be unique and made of letters, digits or underscores.
struct BusyClick {
    const char *name;
    std::function<void(frmBookInfo *)> click;
};
// GoogleTest finds this by argument lookup and prints the name in a failure; otherwise it would
// dump the bytes of the struct.
void PrintTo(const BusyClick &c, std::ostream *os) { *os << c.name; }

class ItemRefreshBusy : public ItemInfoTest, public testing::WithParamInterface<BusyClick>
{
};
}

// The click is run from a timer while cmdRefresh_Click is still at work. Afterwards the test
// checks that the click was refused with one beep, and that the refresh finished its filtering as
// if nothing had happened.
TEST_P(ItemRefreshBusy, AClickThatWouldRebuildTheGridDuringARefreshBeepsAndChangesNothing)
{
    // every tab's loader counted; the loan history gives rows lent on alternate days in and out of
    // January, the period asked for
    QHash<QString, int> loads;
    for (const char *key : kKeys) {
        const QString k = QString::fromLatin1(key);
        // Put in place before the window opens, so the loads made on opening go through these as
        // well. The key is captured by value because each loader outlives its turn of the loop.
        Seams().Loaders.insert(k, [&loads, k](frmBookInfo *w) {
            ++loads[k];
            if (k == QLatin1String("LendHistory")) {
                w->vsInfo->setRows(kHistoryRows + 1);
                for (int r = 1; r <= kHistoryRows; ++r)
                    w->vsInfo->setText(r, 9, r % 2 ? QStringLiteral("2026-01-10 10:00:00") : QStringLiteral("2026-02-10 10:00:00"));
            } else if (k != QLatin1String("LendHistoryBak")) {
                w->vsInfo->setRows(2);
                // The key in cell (1, 1) tells which tab filled the grid; the last check relies on
                // it.
                w->vsInfo->setText(1, 1, k);
            }
            return 0;
        });
    }
    frmBookInfo *b = open(QStringLiteral("0000000001"));
    chooseKind(b, QStringLiteral("财产号"));
    b->show();
    QApplication::setActiveWindow(b);
    QApplication::processEvents();
    b->tbsBookInfo->setCurrentIndex(3);
    ASSERT_EQ(b->selectedKey(), QStringLiteral("LendHistory"));
    ASSERT_TRUE(b->chkOnly->isVisibleTo(b));
    ASSERT_EQ(b->vsBookInfo->rows(), 2);  // the record's title row
    // Opening the window and changing to the history tab have already counted loads. From here on,
    // any entry means that the click rebuilt a grid.
    loads.clear();
    b->dtpFrom->setDate(QDate(2026, 1, 1));
    b->dtpTo->setDate(QDate(2026, 1, 31));

    // Both stay at -1 if the timer never fires during the refresh, so the checks below cannot pass
    // without the click having run.
    int beeps = -1, rowsLeft = -1;
    // Queued before the refresh starts, it fires as soon as the refresh lets events through. The
    // beep counter keeps running, hence the difference, and the row count is taken at once, before
    // the refresh can go on.
    QTimer::singleShot(0, b, [&] {
        const int before = platform::beepCount();
        GetParam().click(b);
        beeps = platform::beepCount() - before;
        rowsLeft = b->vsInfo->rows();
    });
    b->cmdRefresh_Click();

    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(rowsLeft, kHistoryRows + 1);
    EXPECT_TRUE(loads.isEmpty()) << qPrintable(QStringList(loads.keys()).join(u','));
    EXPECT_EQ(b->selectedKey(), QStringLiteral("LendHistory"));
    EXPECT_FALSE(b->chkOnly->isChecked());
    EXPECT_EQ(b->m_strMarcNo, QStringLiteral("0000000001"));
    ASSERT_EQ(b->vsInfo->rows(), kHistoryRows + 1);
    // Mismatches are summed to give one result instead of up to 1000 failures. Odd rows lie in
    // January and stay in view, even rows are hidden. Rows moved by a sort on the date would break
    // this alternation.
    int hiddenWrong = 0;
    for (int r = 1; r <= kHistoryRows; ++r)
        hiddenWrong += b->vsInfo->rowHidden(r) != (r % 2 == 0);
    EXPECT_EQ(hiddenWrong, 0);
    // The corner cell shows the number of rows left in view, here 500.
    EXPECT_EQ(b->vsInfo->text(0, 0), QString::number(kHistoryRows / 2));
    // once the refresh is over the window answers again
    b->tbsBookInfo->setCurrentIndex(0);
    EXPECT_EQ(b->vsInfo->text(1, 1), QStringLiteral("BaseInfo"));
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, ItemRefreshBusy,
    testing::Values(
        BusyClick{"AnotherTab",
                  [](frmBookInfo *b) {
                      QTest::mouseClick(b->tbsBookInfo, Qt::LeftButton, {}, b->tbsBookInfo->tabRect(0).center());
                  }},
        BusyClick{"AnotherTitleRow",
                  [](frmBookInfo *b) {
                      // Adds a second title row with another record's number in column 11 and
                      // makes it current before calling the handler. Refusing is therefore not
                      // enough: the handler must also move the selection back to row 1.
                      b->vsBookInfo->setRows(3);
                      b->vsBookInfo->setText(2, 11, QStringLiteral("0000000002"));
                      b->vsBookInfo->select(2, 0, 2, b->vsBookInfo->cols() - 1);
                      b->vsBookInfo_Click();
                      EXPECT_EQ(b->vsBookInfo->row(), 1);  // the row shown stays marked
                  }},
        BusyClick{"TheCopyFilter", [](frmBookInfo *b) { QTest::mouseClick(b->chkOnly, Qt::LeftButton); }},
        BusyClick{"TheBackupHistory", [](frmBookInfo *b) { QTest::mouseClick(b->cmdBak, Qt::LeftButton); }},
        BusyClick{"ASortByTheLendDate",
                  [](frmBookInfo *b) {
                      // as after the column chooser, which turns the heading's sort on
                      b->vsInfo->setExplorerBar(controls::FlexGrid::ExplorerSortShow);
                      // Column 9 holds the lend dates written by the history loader, so a sort
                      // accepted here would bring all the January rows together while the refresh
                      // is going through them.
                      QTableView *v = b->vsInfo->view();
                      QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(0, 9)).center());
                  }}),
    [](const testing::TestParamInfo<BusyClick> &i) { return std::string(i.param.name); });
