// The print-data table and the report preview's grid, load and closing steps.
#include "printfixture.h"

#include <QMenu>
#include <QMenuBar>
#include <QTest>

using controls::FlexGrid;

TEST(PrtTable, SizingSetsBothCountsAndReadsOutsideAsUnwritten)
{
    // Index 0 exists besides the counted rows and columns: titles stand in row 0 and row keys in
    // column 0. With 2 rows the last valid row is therefore 2, and row 3 is outside.
    gvarPrtData.resize(2, 3);
    EXPECT_EQ(basLibCommon::glngPrtRows, 2);
    EXPECT_EQ(basLibCommon::glngPrtCols, 3);
    gvarPrtData.set(1, 1, QString());
    EXPECT_TRUE(gvarPrtData.at(1, 1).isValid());     // written empty
    EXPECT_FALSE(gvarPrtData.at(1, 2).isValid());    // never written
    gvarPrtData.set(3, 0, QStringLiteral("x"));      // past the bounds: ignored
    EXPECT_FALSE(gvarPrtData.at(3, 0).isValid());
    EXPECT_FALSE(gvarPrtData.at(-1, 0).isValid());
    gvarPrtData.resize(1, 1);
    EXPECT_FALSE(gvarPrtData.at(1, 1).isValid());    // a new size starts unwritten
}

TEST_F(PrintTest, GridFromTableWithHeadingsNumbersAndRowKeys)
{
    fillTable(3, 4);
    // The titles are replaced before open(), because the grid is built from the table at that
    // point.
    gvarPrtData.set(0, 1, QStringLiteral("单价"));
    gvarPrtData.set(0, 2, QStringLiteral("单价"));
    gvarPrtData.set(0, 3, QStringLiteral("册数合计"));
    frmFlexPrint *w = open();
    FlexGrid *g = w->grdOrder;
    // Three data rows and two title rows make 5; four data columns and the number column make 5.
    // Table row r therefore lands in grid row r + 1: row 3 is grid row 4, numbered 3 and keyed k3.
    ASSERT_EQ(g->rows(), 5);
    ASSERT_EQ(g->cols(), 5);
    EXPECT_EQ(g->fixedRows(), 2);
    EXPECT_EQ(g->text(0, 0), QStringLiteral("序号"));
    EXPECT_TRUE(g->rowHidden(1));
    EXPECT_EQ(g->text(1, 1), QStringLiteral("单价"));
    EXPECT_EQ(g->text(2, 3), QStringLiteral("1-3"));
    EXPECT_EQ(g->rowData(4).toString(), QStringLiteral("k3"));
    EXPECT_EQ(g->text(2, 0), QStringLiteral("1"));
    EXPECT_EQ(g->text(4, 0), QStringLiteral("3"));
    EXPECT_EQ(frmFlexPrint::m_iAddOrder, 1);
    EXPECT_EQ(g->cell(FlexGrid::CellBackColor, 0, 4).toLongLong(), 0xE0E0E0);
    // amount titles right-aligned only from column 2 on
    const struct { int col; int align; } cases[] = {
        {1, FlexGrid::LeftCenter}, {2, FlexGrid::RightCenter}, {3, FlexGrid::RightCenter}, {4, FlexGrid::LeftCenter}};
    // Columns 1 and 2 carry the same title, so their different alignment comes from position
    // alone. Column 4 keeps its plain title and stays left, while the headings are centred
    // throughout.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.col);
        EXPECT_EQ(g->cell(FlexGrid::CellAlignment, 3, c.col).toInt(), c.align);
        EXPECT_EQ(g->cell(FlexGrid::CellAlignment, 0, c.col).toInt(), int(FlexGrid::CenterCenter));
    }
}

TEST_F(PrintTest, TitleRowOnlyGivesHeadingsAndNumberTitleAlone)
{
    fillTable(0, 3);
    frmFlexPrint *w = open();
    // With no data row the two title rows remain, and the number column still gets its title.
    EXPECT_EQ(w->grdOrder->rows(), 2);
    EXPECT_EQ(w->grdOrder->text(0, 0), QStringLiteral("序号"));
    EXPECT_EQ(w->grdOrder->text(0, 2), QStringLiteral("列2"));
}

TEST_F(PrintTest, TransposeHintOnlyForWideShallowTables)
{
    // Each of the last two cases misses one condition: 46 by 46 is wide but just as deep, and 45
    // columns are not wide enough even with 3 rows.
    const struct { int rows, cols; bool hint; } cases[] = {{10, 46, true}, {46, 46, false}, {3, 45, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.cols).arg(c.rows).toStdString());
        platform::seam::clear();
        fillTable(c.rows, c.cols);
        open();
        const QStringList boxes = testsupport::boxTexts();
        EXPECT_EQ(boxes.contains(QStringLiteral("表格中的列数过多，建议在“数据”菜单中选择转置后再打印")), c.hint);
        // The window is a singleton, so it is unloaded to make the next open() build its grid from
        // the new table.
        frmFlexPrint::unload();
    }
}

TEST_F(PrintTest, ElevenDataColumnsAreFittedToTheWidthTwelveAreNot)
{
    for (int cols : {11, 12}) {
        SCOPED_TRACE(cols);
        fillTable(2, cols);
        frmFlexPrint *w = open();
        FlexGrid *g = w->grdOrder;
        // fitted: the data columns fill what column 0 leaves of the grid's 9675 twips; not fitted: they
        // keep the grid's default width
        const int defaultWidth = FlexGrid().colWidth(0);
        int data = 0;
        for (int c = 1; c < g->cols(); ++c)
            data += g->colWidth(c);
        if (cols == 11) {
            // The lower bound lets column 0 take up to 4000 twips and allows 1 for rounding, so
            // the data columns must come to more than 9675 - 4000 - 1 = 5674.
            EXPECT_GT(data, 9675 - 4000 - 1);
            EXPECT_LE(data, 9675);
            EXPECT_GT(cols * defaultWidth, 9675);   // so the default widths would not have fitted
        }
        else
            EXPECT_EQ(data, cols * defaultWidth);
        frmFlexPrint::unload();
    }
}

// The columns share the grid's width in the proportion of their contents, not merely add up to it.
TEST_F(PrintTest, ProperSizeSharesTheGridWidth)
{
    fillTable(2, 3);
    gvarPrtData.set(1, 2, QStringLiteral("一段比这一列其他格子长得多的文字"));
    frmFlexPrint *w = open();
    FlexGrid *g = w->grdOrder;
    g->setAutoSizeMode(FlexGrid::SizeColWidths);
    // Sizing to contents first gives the proportions that ProperSize is expected to keep; they are
    // recorded before it changes the widths.
    g->autoSize(0, g->cols() - 1);
    QList<int> contents;
    double contentsSum = 0;
    for (int c = 0; c < g->cols(); ++c) {
        contents << g->colWidth(c);
        contentsSum += g->colWidth(c);
    }
    // Without clearly unequal contents, an equal split of the width would pass the check below as
    // well.
    ASSERT_GT(contents[2], 2 * contents[3]) << "the long text makes its column wider";
    w->ProperSize();
    const int width = printing::twGeometry(g).width;
    int sum = 0;
    for (int c = 0; c < g->cols(); ++c) {
        SCOPED_TRACE(c);
        // Each column gets its share of the contents' total: with contents of 1000 and 3000 in a
        // grid 8000 wide, the widths would be 2000 and 6000. The 1 allows for rounding to whole
        // twips.
        EXPECT_NEAR(g->colWidth(c), contents[c] * width / contentsSum, 1);
        sum += g->colWidth(c);
    }
    // Each of the 4 columns may be off by 1, so the sum may be off by 4.
    EXPECT_NEAR(sum, width, g->cols());
}

TEST_F(PrintTest, TransposedGridTakesTheFirstColumnAsHeadings)
{
    fillTable(3, 4);
    frmFlexPrint *w = open(QStringLiteral("x"), 0);
    // Table column 1 becomes the heading row, and the cell at table row r, column c of the later
    // columns lands in grid row c, column r + 1. The value "2-4" is therefore found at grid row 4,
    // column 3.
    w->initRawGridTransPos(w->grdOrder);
    FlexGrid *g = w->grdOrder;
    ASSERT_EQ(g->rows(), 5);
    ASSERT_EQ(g->cols(), 5);
    EXPECT_EQ(frmFlexPrint::m_iSimplePrint, 1);
    EXPECT_EQ(g->text(0, 1), QStringLiteral("列1"));
    EXPECT_EQ(g->text(0, 2), QStringLiteral("1-1"));
    EXPECT_EQ(g->text(0, 4), QStringLiteral("3-1"));
    EXPECT_EQ(g->text(4, 1), QStringLiteral("列4"));
    EXPECT_EQ(g->text(4, 3), QStringLiteral("2-4"));
    // back to the plain grid: the table's column 0 is the rows' data again
    w->initRawGrid(g);
    EXPECT_EQ(g->rowData(2).toString(), QStringLiteral("k1"));
}

TEST_F(PrintTest, CaptionNamesTheReportAndTemplatesNeedAName)
{
    fillTable(1, 2);
    frmFlexPrint *w = open(QStringLiteral("书刊借阅"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("打印预览－书刊借阅"));
    EXPECT_TRUE(w->menuTemplate->menuAction()->isVisible());
    EXPECT_FALSE(w->menuAddMarc->isVisible());
    // The second half needs a fresh window, since the name decides which of the two menu entries
    // is offered: the templates with a name, menuAddMarc without one.
    frmFlexPrint::unload();
    w = open(QString(), 0);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("打印预览"));
    EXPECT_FALSE(w->menuTemplate->menuAction()->isVisible());
    EXPECT_TRUE(w->menuAddMarc->isVisible());
}

TEST_F(PrintTest, MenuBarReadsInItsOrderAndItsAltLettersOpenTheMenus)
{
    fillTable(1, 2);
    frmFlexPrint *w = open();
    QStringList shown;
    for (QAction *a : w->menuBar->actions())
        if (a->isVisible())
            shown << a->text();
    EXPECT_EQ(shown.join(u' '), QStringLiteral("打印机设置(&S) 输出项设置(&C) 页面设置(&A) 打印(&P) 打印预览(&V) 数据 导出(&E) 模板(&M)"));
    // A shortcut is delivered only to the active window, so the preview is shown and activated
    // before the Alt keys are sent.
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
    for (QMenu *menu : {w->menuExport, w->menuTemplate}) {
        SCOPED_TRACE(menu->objectName().toStdString());
        // The letter after the ampersand is the mnemonic, E for the export menu. Qt's key codes
        // for capital Latin letters equal their Unicode values, so the character converts
        // directly.
        const QChar letter = menu->title().at(menu->title().indexOf(u'&') + 1);
        QTest::keyClick(w, Qt::Key(letter.unicode()), Qt::AltModifier);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activePopupWidget(), menu);
        // An open popup would take the next key press, so it is closed before the following menu
        // is tried.
        if (QApplication::activePopupWidget())
            QApplication::activePopupWidget()->close();
        QApplication::processEvents();
    }
}

TEST_F(PrintTest, ClosingResetsMembersAndDiscardsTheDocumentNextPrintStartsClean)
{
    fillTable(2, 2);
    frmFlexPrint *w = open();
    w->lblInfo(3)->setText(QStringLiteral("制表日期：2026-12-12"));
    w->menuPreview->trigger();
    // The closing may delete the window together with its print control. The guarded pointer then
    // turns null, and the page count is checked only if the control survived.
    QPointer<controls::PrintControl> vp = w->vpOrder;
    ASSERT_GT(vp->pageCount(), 0);
    // Queued before ShowReport, which runs the preview modally and would otherwise wait for an
    // operator.
    platform::seam::queueDialog([](QDialog *d) { d->reject(); });
    frmFlexPrint::ShowReport();
    EXPECT_EQ(frmFlexPrint::m_strApp, QString());
    EXPECT_EQ(frmFlexPrint::m_iAddOrder, 0);
    EXPECT_EQ(frmFlexPrint::m_iSimplePrint, 0);
    if (vp)
        EXPECT_EQ(vp->pageCount(), 0);
    // A deleteLater() takes effect only when its deferred event is delivered, so it is sent
    // explicitly before asking whether the window is gone.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frmFlexPrint::exists());

    // The name was cleared by the closing and has to be set again before instance() builds the new
    // window. m_iAddOrder was 0 just before, so the 1 found below was set while that window was
    // made.
    frmFlexPrint::m_strApp = QStringLiteral("当前还书");
    w = frmFlexPrint::instance();
    EXPECT_EQ(w->lblInfo(3)->text(), QString());
    EXPECT_EQ(frmFlexPrint::m_iAddOrder, 1);
    EXPECT_TRUE(w->m_blnPageView);
}

TEST_F(PrintTest, TablesThatDoNotMatchTheirCountsAreReadWithinTheirBounds)
{
    fillTable(2, 2);
    // The counts now claim far more than the 2 by 2 table holds. The grid must follow the table's
    // real bounds, which gives 2 + 2 rows and 2 + 1 columns.
    basLibCommon::glngPrtRows = 50;
    basLibCommon::glngPrtCols = 60;
    frmFlexPrint *w = open();
    EXPECT_EQ(w->grdOrder->rows(), 4);
    EXPECT_EQ(w->grdOrder->cols(), 3);
    frmFlexPrint::unload();
    gvarPrtData.resize(0, 0);
    w = open();
    EXPECT_EQ(w->grdOrder->rows(), 2);
    EXPECT_EQ(w->grdOrder->cols(), 1);
    // Even a table of size zero previews as one page, drawn from the title rows and the number
    // column alone.
    w->menuPreview->trigger();
    EXPECT_EQ(w->vpOrder->pageCount(), 1);
}

TEST_F(PrintTest, NoneOrOneRowOpensOnItsHeadingsInWideAndNarrowReports)
{
    // wide reports fit only their row heights, narrow ones their widths too
    for (int cols : {11, 21}) {
        for (int rows : {0, 1}) {
            SCOPED_TRACE(QStringLiteral("%1 rows, %2 columns").arg(rows).arg(cols).toStdString());
            fillTable(rows, cols);
            frmFlexPrint *w = open();
            w->show();
            QApplication::processEvents();
            FlexGrid *g = w->grdOrder;
            ASSERT_EQ(g->rows(), rows + 2);
            ASSERT_EQ(g->cols(), cols + 1);
            EXPECT_EQ(g->text(0, 0), QStringLiteral("序号"));
            EXPECT_EQ(g->text(0, cols), QStringLiteral("列%1").arg(cols));
            EXPECT_TRUE(g->rowHidden(1));
            // Fitting the row heights may enlarge a row but must not push it below the grid's
            // default.
            EXPECT_GE(g->rowHeight(0), g->defaultRowHeight());
            // Grid row 2 exists only when the table has a data row.
            if (rows == 1) {
                EXPECT_EQ(g->text(2, 0), QStringLiteral("1"));
                EXPECT_EQ(g->text(2, cols), QStringLiteral("1-%1").arg(cols));
                EXPECT_EQ(g->rowData(2).toString(), QStringLiteral("k1"));
                EXPECT_GE(g->rowHeight(2), g->defaultRowHeight());
            }
            frmFlexPrint::unload();
        }
    }
}

TEST_F(PrintTest, AHundredThousandRowsOpenNumberedToTheLastRow)
{
    const int rows = 100000, cols = 21;
    fillTable(rows, cols);
    frmFlexPrint *w = open();
    w->show();
    QApplication::processEvents();
    FlexGrid *g = w->grdOrder;
    ASSERT_EQ(g->rows(), rows + 2);
    ASSERT_EQ(g->cols(), cols + 1);
    // The samples are the first, a middle and the last data row: grid rows 2, 50000 and 100001,
    // numbered 1, 49999 and 100000.
    for (const int r : {2, rows / 2, rows + 1}) {
        SCOPED_TRACE(r);
        EXPECT_EQ(g->text(r, 0), QString::number(r - 1));
        EXPECT_EQ(g->text(r, 1), QStringLiteral("%1-1").arg(r - 1));
        EXPECT_EQ(g->text(r, cols), QStringLiteral("%1-%2").arg(r - 1).arg(cols));
        EXPECT_EQ(g->rowData(r).toString(), QStringLiteral("k%1").arg(r - 1));
        EXPECT_GE(g->rowHeight(r), g->defaultRowHeight());
    }
    // The hidden title row also carries each column's table index as cell data, here 21 for the
    // last column.
    EXPECT_EQ(g->cell(FlexGrid::CellData, 1, cols).toInt(), cols);
    frmFlexPrint::unload();
    // The table is global and would keep its hundred thousand rows for the tests that follow.
    gvarPrtData.resize(0, 0);
}
