// The information grids: columns per tab, row marks, the column chooser, header sorting and printing.
#include "iteminfofixture.h"

#include "iteminfo/infocaptions.h"
#include "iteminfo/infogrid.h"
#include "runtime/printtable.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>

using namespace iteminfo;
using controls::FlexGrid;
using testsupport::ItemInfoTest;

namespace {
// Exercises the grids through the window's own handlers. fill builds loan history rows with
// traceable cell texts, clickMarker toggles a row's mark, and print runs the Print button with a
// queued answer and reports what the print dialog showed. The data sent to print stays in
// basLibCommon's globals, where tableColumn reads it after print has returned.
class InfoGrids : public ItemInfoTest
{
protected:
    void TearDown() override
    {
        // The hook is static and outlives a test. MarksChooserAndSorting installs a lambda that
        // captures its own locals by reference, so the real menu call has to come back before
        // another test opens the chooser. Doing this in TearDown covers a test that stops at a
        // failed ASSERT too.
        InfoGrid::Popup() = [](QMenu *menu, const QPoint &pos) { return menu->exec(pos); };
        ItemInfoTest::TearDown();
    }
    // Rows of the loan history tab, each row's column 1 its own number.
    static void fill(FlexGrid *grid, int rows)
    {
        // Row 0 holds the captions, so data row k needs k + 1 rows. Cell (2, 4) gets "r2c4", which
        // still tells where a row came from after a sort has moved it.
        for (int k = 1; k <= rows; ++k) {
            grid->setRows(k + 1);
            for (int c = 1; c < grid->cols(); ++c)
                grid->setText(k, c, QStringLiteral("r%1c%2").arg(k).arg(c));
        }
    }
    // Emits the grid's signal by hand, so the window need not be shown. The signal carries no
    // position: the handler goes by the current cell, which is why select comes first. The same
    // call marks an unmarked row and unmarks a marked one.
    static void clickMarker(FlexGrid *grid, int row, int col = 0)
    {
        grid->select(row, col);
        emit grid->clicked();
    }

    struct Shown {
        bool opened = false;
        int questions = 0;
        QString app;
        QStringList lines;
    };
    // The answer and the dialog script are queued before the button handler runs, because both are
    // used up inside that call. In the tests below, answer 1 prints all rows and answer 2 the
    // marked ones.
    Shown print(frmBookInfo *b, int answer)
    {
        Shown s;
        platform::seam::queueBoxAnswer(answer);
        // Runs within tbStandard_ButtonClick, while s is still alive. A dialog of another type
        // leaves opened false. The labels are copied here because the dialog is only at hand
        // during this callback, and reject ends it.
        platform::seam::queueDialog([&s](QDialog *d) {
            auto *p = qobject_cast<printing::frmFlexPrint *>(d);
            if (!p)
                return;
            s.opened = true;
            s.app = printing::frmFlexPrint::m_strApp;
            for (int i = 0; i < 7; ++i)
                s.lines << p->lblInfo(i)->text();
            d->reject();
        });
        b->tbStandard_ButtonClick(QStringLiteral("Print"));
        // Read before the clear below. That clear also drops an answer or a dialog script that was
        // not used, which would otherwise be taken by the next print.
        s.questions = int(platform::seam::shownBoxes().size());
        platform::seam::clear();
        return s;
    }
    // Index 0 is the caption row and glngPrtRows counts data rows only, hence the inclusive bound:
    // 4 printed rows give 5 entries.
    static QStringList tableColumn(int col)
    {
        QStringList out;
        for (int r = 0; r <= basLibCommon::glngPrtRows; ++r)
            out << basLibCommon::gvarPrtData.text(r, col);
        return out;
    }
};
}

TEST_F(InfoGrids, EachTabKeyGetsItsColumns)
{
    // count leaves out the marker column 0, so LendInfo with 18 gives cols() == 19, and a key
    // without columns leaves just column 0.
    const struct {
        const char *key;
        int count;
        int block;  // leading columns shared with other tabs: 8, 3 or none
    } cases[] = {{"BaseInfo", 14, 0},    {"CallNoInfo", 10, 0}, {"LendInfo", 18, 8},   {"LendHistory", 27, 8},
                 {"PregInfo", 14, 0},    {"PregArri", 18, 8},   {"LostInfo", 19, 8},   {"VoltInfo", 18, 8},
                 {"OperateInfo", 13, 3}, {"AdjustInfo", 11, 3}, {"ExceedInfo", 21, 8}, {"ArriInfo", 14, 3},
                 {"ReleInfo", 14, 0},    {"ReleArri", 21, 0},   {"Simple", 2, 0},      {"Transport", 14, 0},
                 {"MarcInfo", 0, 0},     {"NoSuchKey", 0, 0}};
    // The literal list below pins these captions, so the loop compares the other tabs with known
    // texts and not merely with each other.
    const QStringList block = InfoCaptions(QStringLiteral("LendInfo")).mid(0, 8);
    EXPECT_EQ(block, (QStringList{"索书号", "财产号", "条码号", "馆藏地", "证件号", "读者姓名", "单位", "职业"}));
    frmBookInfo *b = open();
    // One window serves all the keys, so each call must also remove what the key before it left:
    // after Transport's 14 columns, MarcInfo has to shrink the grid to 1.
    for (const auto &c : cases) {
        const QString key = QString::fromLatin1(c.key);
        b->InitInfoGrid(key);
        EXPECT_EQ(b->vsInfo->cols(), c.count + 1) << c.key;
        EXPECT_EQ(b->vsInfo->rows(), 1) << c.key;
        if (c.block > 0)
            for (int k = 1; k <= c.block; ++k)
                EXPECT_EQ(b->vsInfo->text(0, k), block[k - 1]) << c.key << " " << k;
    }

    b->vsItemInfo->setColHidden(7, true);  // a choice of the chooser
    // Column 5 is shown only while gintCurOn is 1. Both passes rebuild the captions, and the
    // column hidden above must stay hidden through each.
    for (int curOn : {0, 1}) {
        basZE1Main::gintCurOn = curOn;
        b->InitInfoGrid(QStringLiteral("CallNoInfo"));
        EXPECT_EQ(b->vsItemInfo->cols(), 21);
        EXPECT_EQ(b->vsItemInfo->text(0, 5), QStringLiteral("当前所在地"));
        EXPECT_EQ(b->vsItemInfo->colHidden(5), curOn != 1);
        EXPECT_TRUE(b->vsItemInfo->colHidden(7)) << "kept for the life of the window";
    }
}

TEST_F(InfoGrids, MarksChooserAndSorting)
{
    frmBookInfo *b = open(QStringLiteral("0000000001"));
    b->tbsBookInfo->setCurrentIndex(3);
    fill(b->vsInfo, 3);
    clickMarker(b->vsInfo, 2);
    EXPECT_EQ(b->vsInfo->cell(FlexGrid::CellBackColor, 2, 0).toLongLong(), 0xE1E1FF);
    // The mark of row 2 must survive this click, and the clicked cell must not take the mark's
    // colour.
    clickMarker(b->vsInfo, 2, 4);  // not the marker column
    EXPECT_TRUE(InfoGrid::IsMarked(b->vsInfo, 2));
    EXPECT_EQ(b->vsInfo->cell(FlexGrid::CellBackColor, 2, 4).toLongLong(), 0);
    clickMarker(b->vsInfo, 2);
    EXPECT_EQ(b->vsInfo->cell(FlexGrid::CellBackColor, 2, 0).toLongLong(), 0xFFFFFF);

    // The chooser opens only on a release inside the top-left cell, with any button.
    QStringList offered;
    QString choose;
    // Stands in for the menu on screen. It lists every entry, with "+" for a checked one, meaning
    // a column in view, and returns the entry whose caption equals choose, or null as if the menu
    // were dismissed. Without a break, the last of two equal captions is picked.
    InfoGrid::Popup() = [&offered, &choose](QMenu *menu, const QPoint &) -> QAction * {
        offered.clear();
        QAction *pick = nullptr;
        for (QAction *a : menu->actions()) {
            offered << a->text() + (a->isChecked() ? QStringLiteral("+") : QString());
            if (a->text() == choose)
                pick = a;
        }
        return pick;
    };
    // The third argument, 400, lies outside the corner cell. offered staying empty shows that the
    // hook was not called at all.
    emit b->vsInfo->mouseReleased(1, 0, 400, 100);
    EXPECT_TRUE(offered.isEmpty());
    choose = QStringLiteral("读者条码号");  // the last column
    emit b->vsInfo->mouseReleased(2, 0, 100, 100);
    // One entry for each of the 27 columns; the marker column is not offered. Picking the last one
    // hides column 27, and using the chooser also turns on sorting by the headings.
    ASSERT_EQ(offered.size(), 27);
    EXPECT_EQ(offered.first(), QStringLiteral("索书号+"));
    EXPECT_TRUE(b->vsInfo->colHidden(27));
    EXPECT_EQ(b->vsInfo->explorerBar(), FlexGrid::ExplorerSortShow);
    choose.clear();
    emit b->vsInfo->mouseReleased(1, 0, 100, 100);
    EXPECT_EQ(offered.last(), QStringLiteral("读者条码号"));

    // Two columns of one caption: either entry works the last of them.
    b->vsInfo->setText(0, 3, QStringLiteral("证件号"));
    EXPECT_EQ(InfoGrid::FindColumnByCaption(b->vsInfo, QStringLiteral("证件号")), 5);
    choose = QStringLiteral("证件号");
    emit b->vsInfo->mouseReleased(1, 0, 100, 100);
    EXPECT_EQ(offered.count(QStringLiteral("证件号+")), 2);
    EXPECT_TRUE(b->vsInfo->colHidden(5));
    EXPECT_FALSE(b->vsInfo->colHidden(3));

    // Column 0 holds the marks and not data, so a sort on it is switched off; the next sort on a
    // data column switches sorting back on.
    b->vsInfo_BeforeSort(0);
    EXPECT_EQ(b->vsInfo->explorerBar(), FlexGrid::ExplorerNone);
    b->vsInfo_BeforeSort(2);
    EXPECT_EQ(b->vsInfo->explorerBar(), FlexGrid::ExplorerSortShow);
}

// A click on a caption row chooses no row: neither the marker nor the title list acts on the row chosen
// before it.
TEST_F(InfoGrids, AClickOnACaptionRowActsOnNoRow)
{
    frmBookInfo *b = open(QStringLiteral("0000000001"));
    b->show();
    // A real mouse click, unlike clickMarker: select would itself move the current row, which is
    // the very thing that must not happen on a caption. The window has to be shown so that
    // visualRect gives a usable position.
    const auto click = [](FlexGrid *grid, int row, int col) {
        QTableView *v = grid->view();
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(row, col)).center());
    };

    // the title row chosen, then the loan history tab: a click on the title list's caption keeps the tab
    ASSERT_EQ(b->vsBookInfo->rows(), 2);
    click(b->vsBookInfo, 1, 1);
    ASSERT_EQ(b->vsBookInfo->dataRow(), 1);
    b->tbsBookInfo->setCurrentIndex(3);
    ASSERT_EQ(b->selectedKey(), QStringLiteral("LendHistory"));
    // With heading sorts off, the click on the caption can have no effect through a sort.
    b->vsBookInfo->setExplorerBar(FlexGrid::ExplorerNone);
    click(b->vsBookInfo, 0, 1);
    EXPECT_EQ(b->vsBookInfo->row(), 1);
    EXPECT_EQ(b->selectedKey(), QStringLiteral("LendHistory"));

    // the marker cell of row 2 current: a click on the caption leaves the mark as it was
    fill(b->vsInfo, 3);
    b->vsInfo->setExplorerBar(FlexGrid::ExplorerNone);
    click(b->vsInfo, 2, 0);
    ASSERT_TRUE(InfoGrid::IsMarked(b->vsInfo, 2));
    ASSERT_EQ(b->vsInfo->col(), 0);
    // The current cell is still (2, 0) after this click. A handler going by the current cell alone
    // would toggle row 2's mark off.
    click(b->vsInfo, 0, 2);
    EXPECT_EQ(b->vsInfo->row(), 2);
    EXPECT_TRUE(InfoGrid::IsMarked(b->vsInfo, 2));
}

TEST_F(InfoGrids, PrintsAllRowsOrTheMarkedOnes)
{
    frmBookInfo *b = open(QStringLiteral("0000000001"));
    b->tbsBookInfo->setCurrentIndex(3);
    ASSERT_EQ(b->vsInfo->rows(), 1);
    Shown none = print(b, 1);
    EXPECT_FALSE(none.opened);
    EXPECT_EQ(none.questions, 0) << "no question without a data row";

    fill(b->vsInfo, 4);
    // A hidden column is printed all the same: the table below still has 27 columns, and column 2
    // keeps its caption and texts.
    b->vsInfo->setColHidden(2, true);
    Shown all = print(b, 1);
    ASSERT_TRUE(all.opened);
    EXPECT_EQ(all.app, QStringLiteral("书刊信息"));
    EXPECT_EQ(all.lines, (QStringList{QStringLiteral("借阅历史清单"), QString(), QString(),
                                      QStringLiteral("制表日期：") + basLibCommon::GetSysInfo(1).toString(),
                                      QStringLiteral("制表人：0001"), QString(), QString()}));
    EXPECT_EQ(basLibCommon::glngPrtRows, 4);
    EXPECT_EQ(basLibCommon::glngPrtCols, 27);
    EXPECT_EQ(tableColumn(2), (QStringList{"财产号", "r1c2", "r2c2", "r3c2", "r4c2"}));
    EXPECT_EQ(basLibCommon::gvarPrtData.text(1, 0), QString());

    clickMarker(b->vsInfo, 4);
    clickMarker(b->vsInfo, 2);
    // Descending order puts r4, r3, r2, r1 in rows 1 to 4, so the marks set on rows 4 and 2 now
    // sit on rows 1 and 3. The printout follows the grid's order, r4 before r2.
    b->vsInfo->sortByColumn(1, FlexGrid::SortDescending);  // marks travel with their rows
    ASSERT_TRUE(print(b, 2).opened);
    EXPECT_EQ(tableColumn(1), (QStringList{"索书号", "r4c1", "r2c1"}));

    // Clears both marks at their new places. Printing the marked rows then asks its question but
    // opens no dialog.
    clickMarker(b->vsInfo, 1);
    clickMarker(b->vsInfo, 3);
    Shown unmarked = print(b, 2);
    EXPECT_FALSE(unmarked.opened);
    EXPECT_EQ(unmarked.questions, 1) << "the question only";

    // The holdings tab prints the grid its option shows; the MARC tab prints nothing.
    b->tbsBookInfo->setCurrentIndex(1);
    fill(b->vsItemInfo, 2);
    // The option brings vsItemInfo forward, whose 21 columns less the marker give the 20 expected
    // below.
    b->optInfo[1]->click();
    ASSERT_TRUE(print(b, 1).opened);
    EXPECT_EQ(basLibCommon::glngPrtCols, 20);
    b->tbsBookInfo->setCurrentIndex(12);
    Shown marc = print(b, 1);
    EXPECT_FALSE(marc.opened);
    EXPECT_EQ(marc.questions, 0);
}
