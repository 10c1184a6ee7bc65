// Grids wider than the paper print in bands; what each page of the document and the PDF holds.
#include "pdftext.h"
#include "printfixture.h"

#include <QPrintDialog>
#include <QTemporaryDir>

using controls::FlexGrid;
using controls::PrintControl;
using controls::PrintItem;

namespace {

// Prints grids that may be wider than the paper and checks how their columns are shared out over
// pages. The PrintTest cases go through the preview window and its menus, down to the text of a
// PDF. The WidePrint cases skip the window: a Sheet sets up a grid, render() runs it through the
// print control, and the placed items are read from its pages. Changes to the grid or the
// orientation therefore count only from the next render() on.
QStringList cellTexts(const controls::PrintPage &page)
{
    QStringList out;
    for (const PrintItem &item : page.items)
        if (item.role == PrintItem::Cell)
            out << item.text;
    return out;
}

// A grid as the report preview builds it, without the window: heading row 0, a hidden row 1, a
// number column, data columns "Cj" of the given widths, rows "r-j".
struct Sheet {
    FlexGrid grid;
    PrintControl vp;
    Sheet(const QList<int> &widths, int rows)
    {
        // The heading and the hidden row come first, so data row r sits in grid row r + 1.
        grid.setRows(rows + 2);
        grid.setCols(widths.size() + 1);
        grid.setFixedRows(2);
        grid.setFixedCols(1);
        grid.setRowHidden(1, true);
        grid.setText(0, 0, QStringLiteral("序号"));
        grid.setColWidth(0, 500);
        for (int j = 1; j <= widths.size(); ++j) {
            grid.setText(0, j, QStringLiteral("C%1").arg(j));
            grid.setColWidth(j, widths[j - 1]);
            for (int r = 1; r <= rows; ++r)
                grid.setText(r + 1, j, QStringLiteral("%1-%2").arg(r).arg(j));
        }
        for (int r = 1; r <= rows; ++r)
            grid.setText(r + 1, 0, QString::number(r));
        // These margins, together with the number column of 500, leave the width for data columns
        // that the expected band counts are worked out from.
        vp.setMarginLeft(680);
        vp.setMarginRight(680);
    }
    void render()
    {
        // Drops the pages of an earlier run, so a test may change the grid and render the same
        // Sheet again.
        vp.reset();
        vp.startDoc();
        vp.renderControl(grid);
        vp.endDoc();
    }
};

} // namespace

TEST_F(PrintTest, FifteenColumnsPrintInBandsEveryPageWithHeadingNumbersAndPageCount)
{
    QTemporaryDir dir;
    fillTable(70, 15);
    frmFlexPrint *w = open();
    w->show();
    w->Form_Resize();
    w->menuPreview->trigger();
    // Read between the two triggers of menuPreview, while the preview is up, to be compared with
    // the printed pages.
    const int previewPages = w->vpOrder->pageCount();
    w->menuPreview->trigger();
    const QString pdf = dir.filePath(QStringLiteral("wide.pdf"));
    // Queued first, because menuPrint opens the print dialog that this has to answer.
    testsupport::queuePrintToPdf(pdf);
    w->menuPrint->trigger();
    const QStringList pages = testsupport::pdfPages(pdf);
    const int M = int(pages.size());
    ASSERT_GE(M, 4);                       // two pages of rows, at least two bands
    EXPECT_EQ(M, previewPages);            // 打印预览 shows the same pages
    // A column may land in any band, so the pages are joined before looking for each heading.
    const QString all = pages.join(QString());
    for (int j = 1; j <= 15; ++j)
        EXPECT_TRUE(all.contains(QStringLiteral("列%1").arg(j))) << j;
    EXPECT_TRUE(all.contains(QStringLiteral("1-15")));
    EXPECT_TRUE(all.contains(QStringLiteral("70-15")));
    for (int n = 1; n <= M; ++n) {
        SCOPED_TRACE(n);
        const QString &page = pages[n - 1];
        EXPECT_TRUE(page.contains(QStringLiteral("第 %1 页，共 %2 页").arg(n).arg(M)));
        EXPECT_TRUE(page.contains(QStringLiteral("序号")));
        EXPECT_TRUE(page.contains(QStringLiteral("测试报表")));
    }
    // down, then across: the first band's pages hold column 1 and every row, the last band column 15
    EXPECT_TRUE(pages[0].contains(QStringLiteral("1-1")));
    // The text is looked for anywhere on the page, so this also rules out 11-15 or 21-15, which
    // contain it.
    EXPECT_FALSE(pages[0].contains(QStringLiteral("1-15")));
    EXPECT_TRUE(pages[M - 1].contains(QStringLiteral("70-15")));
}

TEST_F(PrintTest, AReportFittedToThePaperPrintsInOneBandAsBefore)
{
    fillTable(3, 11);
    frmFlexPrint *w = open();
    w->show();
    w->Form_Resize();
    w->menuPreview->trigger();
    ASSERT_EQ(w->vpOrder->pageCount(), 1);
    const QStringList cells = cellTexts(w->vpOrder->pages()[0]);
    for (int j = 1; j <= 11; ++j)
        EXPECT_TRUE(cells.contains(QStringLiteral("3-%1").arg(j))) << j;
}

TEST(WidePrint, BandsKeepWidthsAndStayInsideThePaper)
{
    // printable width 11906 - 1360 = 10546, 500 of it the number column on every band
    const struct {
        const char *name;
        QList<int> widths;
        bool landscape;
        // Data columns get 10546 - 500 = 10046. Five of 2000 make 10000 and fit; of those of 2900,
        // three make 8700 and a fourth would make 11600, so the split is three and two. The column
        // of 20000 fits beside nothing, which gives three bands. Ten of 960 make 9600 and eleven
        // 10560, so 200 columns need 20 bands.
        int bands;
    } cases[] = {
        {"fits", {2000, 2000, 2000, 2000, 2000}, false, 1},
        {"two bands", {2900, 2900, 2900, 2900, 2900}, false, 2},
        {"landscape takes more per band", {2900, 2900, 2900, 2900, 2900}, true, 1},
        {"a column wider than the page is a band alone", {2000, 20000, 2000}, false, 3},
        {"200 columns", QList<int>(200, 960), false, 20},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Sheet s(c.widths, 3);
        s.vp.setOrientation(c.landscape ? 2 : 1);
        s.render();
        // Worked out after the orientation is set, since landscape changes the page width. In
        // portrait it is 11906 - 680 = 11226.
        const int right = s.vp.pageWidth() - s.vp.marginRight();
        // Three rows fit on one page in height, so the page count equals the number of bands.
        ASSERT_EQ(s.vp.pageCount(), c.bands);
        QStringList all;
        for (const auto &page : s.vp.pages()) {
            const QStringList texts = cellTexts(page);
            all << texts;
            EXPECT_TRUE(texts.contains(QStringLiteral("序号")));
            EXPECT_TRUE(texts.contains(QStringLiteral("3")));
            for (const PrintItem &item : page.items)
                if (item.role == PrintItem::Cell)
                    EXPECT_LE(item.rect.right(), right) << item.text.toStdString();
        }
        // Counted over all pages together: 0 would mean a lost column, 2 one repeated in the next
        // band. count() compares whole strings, so C1 is not found in C10.
        for (int j = 1; j <= c.widths.size(); ++j) {
            EXPECT_EQ(all.count(QStringLiteral("C%1").arg(j)), 1) << j;
            EXPECT_EQ(all.count(QStringLiteral("3-%1").arg(j)), 1) << j;
        }
        // a column keeps its width unless the paper cuts it
        for (const PrintItem &item : s.vp.pages()[0].items)
            if (item.text == QStringLiteral("C1"))
                EXPECT_EQ(item.rect.width(), qMin(c.widths[0], right - 680 - 500));
    }
}

TEST(WidePrint, NoDataColumnShownPrintsTheNumbersAloneNothingShownPrintsNoCell)
{
    Sheet s({3000, 3000, 3000, 3000, 3000}, 2);
    for (int j = 1; j <= 5; ++j)
        s.grid.setColHidden(j, true);
    s.render();
    ASSERT_EQ(s.vp.pageCount(), 1);
    EXPECT_EQ(cellTexts(s.vp.pages()[0]), QStringList({QStringLiteral("序号"), QStringLiteral("1"), QStringLiteral("2")}));

    // With the number column hidden too, one page still comes out, but it has no cells.
    s.grid.setColHidden(0, true);
    s.render();
    EXPECT_EQ(s.vp.pageCount(), 1);
    EXPECT_TRUE(cellTexts(s.vp.pages()[0]).isEmpty());
}

TEST(WidePrint, MergedBlocksPrintOnceAndAgainOnThePageThatCutsThem)
{
    Sheet s({2000, 2000}, 200);
    s.grid.setMergeCells(1);
    // The same text in all data rows of column 1 makes one merged block of 200 rows, too tall for
    // a single page.
    for (int r = 2; r < s.grid.rows(); ++r)
        s.grid.setText(r, 1, QStringLiteral("同一"));
    s.grid.setMergeCol(1, true);
    s.render();
    ASSERT_GE(s.vp.pageCount(), 2);
    for (const auto &page : s.vp.pages()) {
        const QStringList texts = cellTexts(page);
        EXPECT_EQ(texts.count(QStringLiteral("同一")), 1);
        // Stays -1 when the page has no such block, which makes the comparisons below fail.
        int top = -1, bottom = -1;
        for (const PrintItem &item : page.items)
            if (item.text == QStringLiteral("同一")) {
                top = item.rect.top();
                bottom = item.rect.bottom();
            }
        // the block covers its rows on this page: from below the heading to the last row's bottom
        int lastRowBottom = 0, headingBottom = 0;
        for (const PrintItem &item : page.items)
            if (item.role == PrintItem::Cell) {
                lastRowBottom = qMax(lastRowBottom, item.rect.bottom());
                if (item.text == QStringLiteral("C1"))
                    headingBottom = item.rect.bottom();
            }
        // The bottom of a rectangle is its last unit, so the block starts one unit further down.
        EXPECT_EQ(top, headingBottom + 1);
        // The maximum also takes in the number and C2 cells, so no cell on the page reaches below
        // the block.
        EXPECT_EQ(bottom, lastRowBottom);
    }
    // Without merging, every row prints its own copy of the text, so the count on the first page
    // rises above one.
    s.grid.setMergeCol(1, false);
    s.render();
    EXPECT_GT(cellTexts(s.vp.pages()[0]).count(QStringLiteral("同一")), 1);
}
