/*
 * Drives the grid control both through its own calls and through mouse and key events sent to the
 * table view inside it. Cells, row data, formats, sizes and hidden flags are set on the grid, then
 * read back from it and, where display matters, from the view or its model. Fitting tests compare
 * a grid that has been through many changes with one built anew, so a measurement kept too long
 * shows as a differing size. Row 0 is the caption row in the lists built here, and sizes are in
 * twips on the grid but in pixels on the view.
 */
#include "controls/flexgrid.h"
#include "shownchoice.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <malloc.h>

using controls::ControlError;
using controls::FlexGrid;

namespace {

// A list grid the way the desk sets one up: header row, no fixed column.
void makeList(FlexGrid& g, int rows, int cols)
{
    // The row count includes the caption: 4 leaves data rows 1 to 3, and 1 gives an empty list for
    // addItem to fill.
    g.setRows(rows);
    g.setCols(cols);
    g.setFixedRows(1);
    g.setFixedCols(0);
}

QPoint cellCentre(FlexGrid& g, int r, int c)
{
    QTableView* v = g.view();
    // The point is in viewport coordinates, so mouse events that use it must go to the viewport
    // and not to the grid or the view.
    return v->visualRect(v->model()->index(r, c)).center();
}

QStringList column(const FlexGrid& g, int c)
{
    QStringList out;
    // Starting below the fixed rows keeps the caption out of the lists that the sort tests
    // compare.
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        out << g.text(r, c);
    return out;
}

} // namespace

TEST(FlexGrid, ShrinkingDropsCellsAndGrowingGivesEmptyOnes)
{
    FlexGrid g;
    makeList(g, 4, 3);
    g.setText(3, 2, QStringLiteral("末"));
    g.setRowData(3, 42);
    // With -1, -1 as the second corner the setting goes to the one cell named by the first corner.
    g.setCell(FlexGrid::CellBackColor, 3, 2, -1, -1, 0xE1E1FF);
    // Each shrink by itself puts cell (3, 2) outside the grid. Growing back over the same position
    // must then give a blank cell, with neither the text, the row data nor the colour returning.
    g.setCols(1);
    g.setRows(2);
    g.setCols(3);
    g.setRows(4);
    EXPECT_EQ(g.text(3, 2), QString());
    EXPECT_FALSE(g.rowData(3).isValid());
    EXPECT_EQ(g.cell(FlexGrid::CellBackColor, 3, 2).toLongLong(), 0);
    EXPECT_EQ(g.view()->model()->rowCount(), 4);
    EXPECT_EQ(g.view()->model()->columnCount(), 3);
}

TEST(FlexGrid, PositionsOutsideTheGridRaiseARunTimeError)
{
    FlexGrid g;
    makeList(g, 3, 2);
    // With three rows and two columns the last valid position is (2, 1), so row 3 here and column
    // 2 in the next check are each one past the end.
    EXPECT_THROW(g.text(3, 0), ControlError);
    EXPECT_THROW(g.setText(0, 2, QStringLiteral("x")), ControlError);
    EXPECT_THROW(g.setColHidden(-1, true), ControlError);
    EXPECT_THROW(g.removeItem(5), ControlError);
    // Caught by hand because the error number is checked too, which EXPECT_THROW cannot do. FAIL
    // is reached only if the selection is accepted.
    try {
        g.select(9, 0);
        FAIL();
    } catch (const ControlError& e) {
        EXPECT_EQ(e.number(), controls::errInvalidIndex);
    }
    // a height for a row that does not exist yet is kept for that row
    g.setRowHeight(5, 600);
    EXPECT_EQ(g.rowHeight(5), 600);
    g.setRows(8);
    EXPECT_EQ(g.rowHeight(5), 600);
    // The kept height belongs to row 5 alone; a row created by the same growth has another.
    EXPECT_NE(g.rowHeight(6), 600);
}

TEST(FlexGrid, AddItemInsertsTabSeparatedRowsAndRemoveItemRestores)
{
    FlexGrid g;
    makeList(g, 4, 3);
    for (int r = 0; r < 4; ++r) {
        g.setText(r, 0, QString::number(r));
        g.setRowData(r, r * 10);
    }
    g.addItem(QStringLiteral("t\t标题"), 2);
    // The grid has three columns, so the fourth field is dropped and does not widen it.
    g.addItem(QStringLiteral("l\t-----\textra\tignored"), 2);
    // An empty text still adds a row. Each insert at 2 pushes the earlier ones down, so the rows
    // end as 0, 1, blank, "l", "t", 2, 3, "end".
    g.addItem(QString(), 2);
    g.addItem(QStringLiteral("end"));
    EXPECT_EQ(g.rows(), 8);
    EXPECT_EQ(g.text(3, 1), QStringLiteral("-----"));
    EXPECT_EQ(g.text(3, 2), QStringLiteral("extra"));
    EXPECT_EQ(g.text(4, 1), QStringLiteral("标题"));
    EXPECT_EQ(g.text(5, 0), QStringLiteral("2"));
    EXPECT_EQ(g.rowData(5).toInt(), 20);
    EXPECT_EQ(g.text(7, 0), QStringLiteral("end"));
    // The last row goes first, while its index is still 7. After that, index 2 is removed three
    // times, because the next inserted row moves up into it each time.
    g.removeItem(7);
    for (int i = 0; i < 3; ++i)
        g.removeItem(2);
    ASSERT_EQ(g.rows(), 4);
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(g.text(r, 0), QString::number(r));
        EXPECT_EQ(g.rowData(r).toInt(), r * 10);
    }
    EXPECT_EQ(g.view()->model()->rowCount(), 4);
}

TEST(FlexGrid, SortCarriesRowDataAndFormatsAndReportsEverySort)
{
    FlexGrid g;
    makeList(g, 1, 2);
    g.setText(0, 0, QStringLiteral("值"));
    const QStringList values{QStringLiteral("10"), QStringLiteral("b"), QStringLiteral("9"), QStringLiteral("A"),
                             QStringLiteral("-2.5"), QStringLiteral("中")};
    for (int i = 0; i < values.size(); ++i) {
        // Every value is tagged with its original index in three places: the second column, the
        // row data and the text colour. A sort that moved texts without the rest of the row would
        // break the match checked below.
        g.addItem(values[i] + QStringLiteral("\t") + QString::number(i));
        g.setRowData(i + 1, QStringLiteral("rec%1").arg(i));
        g.setCell(FlexGrid::CellForeColor, i + 1, 0, -1, -1, qlonglong(0x1000 + i));
    }
    QList<QPair<int, int>> sorts;
    QObject::connect(&g, &FlexGrid::afterSort, [&](int c, int order) { sorts.append({c, order}); });

    g.sortByColumn(0, FlexGrid::SortAscending);
    // numbers first by value, then texts by their GBK bytes
    EXPECT_EQ(column(g, 0), (QStringList{"-2.5", "9", "10", "A", "b", QStringLiteral("中")}));
    g.sortByColumn(0, FlexGrid::SortDescending);
    EXPECT_EQ(column(g, 0), (QStringList{QStringLiteral("中"), "b", "A", "10", "9", "-2.5"}));
    for (int r = 1; r < g.rows(); ++r) {
        // The values are all different, so the text alone leads back to the index the row was
        // filled with.
        const int i = values.indexOf(g.text(r, 0));
        EXPECT_EQ(g.text(r, 1), QString::number(i));
        EXPECT_EQ(g.rowData(r).toString(), QStringLiteral("rec%1").arg(i));
        EXPECT_EQ(g.cell(FlexGrid::CellForeColor, r, 0).toLongLong(), 0x1000 + i);
    }
    // a column typed text sorts every value as text
    g.setColDataType(0, FlexGrid::TypeText);
    g.sortByColumn(0, FlexGrid::SortAscending);
    // As text, "10" comes before "9" because its first character is smaller, while "-2.5" stays in
    // front because the minus sign comes before the digits.
    EXPECT_EQ(column(g, 0), (QStringList{"-2.5", "10", "9", "A", "b", QStringLiteral("中")}));
    EXPECT_EQ(sorts, (QList<QPair<int, int>>{{0, 1}, {0, 2}, {0, 1}}));
    // The caption is not part of the sort, although as a text it would have had a place among the
    // values.
    EXPECT_EQ(g.text(0, 0), QStringLiteral("值"));
}

TEST(FlexGrid, SortKeysAreTheSelectedColumnsLeftToRightSkippingUnsorted)
{
    FlexGrid g;
    makeList(g, 1, 3);
    for (const char* row : {"x\t2\tb", "y\t1\tb", "z\t2\ta", "w\t1\ta"})
        g.addItem(QString::fromLatin1(row));
    g.setColSort(0, FlexGrid::SortNone);
    g.setColSort(1, FlexGrid::SortDescending);
    g.setColSort(2, FlexGrid::SortAscending);
    // The selection only names the key columns; it covers a single row, yet all four are sorted.
    // Column 1 descending puts x and z (2) before y and w (1), then column 2 ascending orders each
    // pair, giving z, x, w, y. Had column 0 counted, the letters themselves would decide.
    g.select(1, 0, 1, 2);
    g.sort();
    EXPECT_EQ(column(g, 0), (QStringList{"z", "x", "w", "y"}));
}

TEST(FlexGrid, HeaderClickSortsUnlessBeforeSortCancels)
{
    FlexGrid g;
    g.resize(400, 300);
    makeList(g, 1, 2);
    for (const char* row : {"3\tc", "1\ta", "2\tb"})
        g.addItem(QString::fromLatin1(row));
    g.setExplorerBar(FlexGrid::ExplorerSortShow);
    g.show();
    bool cancelColumn1 = true;
    // The handler answers through the reference: setting it to true for column 1 leaves the rows
    // as they were, while column 0 sorts.
    QObject::connect(&g, &FlexGrid::beforeSort, [&](int c, bool& cancel) { cancel = c == 1 && cancelColumn1; });
    // The caption is row 0 of the view itself, so the click goes to the viewport and not to a
    // header widget.
    QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, {}, cellCentre(g, 0, 1));
    EXPECT_EQ(column(g, 1), (QStringList{"c", "a", "b"}));
    QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, {}, cellCentre(g, 0, 0));
    EXPECT_EQ(column(g, 0), (QStringList{"1", "2", "3"}));
    // A second click on the same column turns the order round, and the column then remembers it as
    // its sort setting.
    QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, {}, cellCentre(g, 0, 0));
    EXPECT_EQ(column(g, 0), (QStringList{"3", "2", "1"}));
    EXPECT_EQ(g.colSort(0), FlexGrid::SortDescending);
}

TEST(FlexGrid, MergeJoinsEqualNeighboursPerColumnWithoutChangingTexts)
{
    FlexGrid g;
    makeList(g, 1, 3);
    for (const char* row : {"a\tx\t1", "a\tx\t2", "a\ty\t2", "b\ty\t", "b\t\t"})
        g.addItem(QString::fromLatin1(row));
    g.setMergeCells(1);
    g.setMergeCol(0, true);
    g.setMergeCol(2, true);
    struct Case { int r, c; QRect range; };
    // Ranges are given as column, row, width in columns and height in rows. Asking about (2, 0)
    // gives QRect(0, 1, 1, 3): the run starts at row 1 and is three rows tall, whichever of its
    // cells is asked about.
    const Case cases[] = {
        {2, 0, QRect(0, 1, 1, 3)},   // three "a" in column 0
        {4, 0, QRect(0, 4, 1, 2)},
        {1, 1, QRect(1, 1, 1, 1)},   // column 1 does not merge, whatever its neighbours hold
        {2, 2, QRect(2, 2, 1, 2)},   // independently of column 0's runs
        {5, 2, QRect(2, 5, 1, 1)},   // empty cells stay apart
    };
    for (const Case& c : cases)
        EXPECT_EQ(g.mergedRange(c.r, c.c), c.range) << c.r << "," << c.c;
    // A cell covered by a merge keeps its own text, so code reading row 3 is not affected by how
    // the column is drawn.
    EXPECT_EQ(g.text(3, 0), QStringLiteral("a"));
    EXPECT_EQ(g.displayText(3, 0), QStringLiteral("a"));
    // Lets any deferred view work run before the span is read from the view.
    QCoreApplication::processEvents();
    EXPECT_EQ(g.view()->rowSpan(1, 0), 3);

    g.setMergeRow(1, true);
    g.setText(1, 1, QStringLiteral("a"));
    EXPECT_EQ(g.mergedRange(1, 1), QRect(1, 1, 1, 1));   // its column-0 neighbour is in a vertical run
    // The mode switches merging as a whole: the column and row flags are still set, yet each cell
    // stands alone again.
    g.setMergeCells(0);
    EXPECT_EQ(g.mergedRange(2, 0), QRect(0, 2, 1, 1));
}

TEST(FlexGrid, ColoursReadBackExactlyAndUnsetCellsReadZero)
{
    FlexGrid g;
    makeList(g, 3, 3);
    // The block covers rows 1 and 2 in columns 1 and 2, so (2, 1) is inside it and (1, 0) is not.
    g.setCell(FlexGrid::CellBackColor, 1, 1, 2, 2, 0xE1E1FF);
    g.select(2, 1);
    g.setCurrentCell(FlexGrid::CellForeColor, 0xFF0000);
    EXPECT_EQ(g.cell(FlexGrid::CellBackColor, 2, 1).toLongLong(), 0xE1E1FF);
    EXPECT_EQ(g.cell(FlexGrid::CellBackColor, 1, 0).toLongLong(), 0);
    EXPECT_EQ(g.currentCell(FlexGrid::CellForeColor).toLongLong(), 0xFF0000);
    // Red is in the lowest byte: 0xE1E1FF splits into blue 0xE1, green 0xE1 and red 0xFF. The
    // other way round, red 240, green 251 and blue 255 give 0xFFFBF0.
    EXPECT_EQ(controls::toQColor(0xE1E1FF), QColor(255, 225, 225));
    EXPECT_EQ(controls::toVbColor(QColor(240, 251, 255)), 0xFFFBF0u);
    g.clearCellFormat(1, 1, 2, 2);
    EXPECT_EQ(g.cell(FlexGrid::CellBackColor, 2, 1).toLongLong(), 0);
}

TEST(FlexGrid, MousePressArrivesAfterTheCurrentCellMovedAndEventsComeInOrder)
{
    FlexGrid g;
    g.resize(400, 300);
    makeList(g, 5, 3);
    g.show();
    QStringList events;
    // This handler still reads the old row, 1, because the move has not happened yet; the press
    // handler then reads 3, 2. Window code that acts on the current cell at a press depends on
    // that order.
    QObject::connect(&g, &FlexGrid::beforeSelChange, [&] { events << QStringLiteral("before %1").arg(g.row()); });
    QObject::connect(&g, &FlexGrid::mousePressed, [&](int button, int, int x, int y) {
        events << QStringLiteral("down %1,%2 b%3").arg(g.row()).arg(g.col()).arg(button);
        EXPECT_GT(x, 0);
        EXPECT_GT(y, 0);
        EXPECT_EQ(g.mouseRow(), 3);
    });
    QObject::connect(&g, &FlexGrid::mouseReleased, [&] { events << QStringLiteral("up"); });
    QObject::connect(&g, &FlexGrid::clicked, [&] { events << QStringLiteral("click"); });
    g.select(1, 0);
    QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, {}, cellCentre(g, 3, 2));
    EXPECT_EQ(events, (QStringList{"before 1", "down 3,2 b1", "up", "click"}));
}

// A list filled as the desk fills it leaves its caption row current; the row a handler acts on is a
// data row the operator chose, and a click or double click on the caption row chooses none.
TEST(FlexGrid, TheRowHandlersActOnIsADataRowChosen)
{
    FlexGrid g;
    g.resize(400, 300);
    makeList(g, 5, 3);
    g.show();
    // what each handler would act on: the data row at each press, click and double click
    QList<int> downs, clicks, doubles;
    QObject::connect(&g, &FlexGrid::mousePressed, [&] { downs << g.dataRow(); });
    QObject::connect(&g, &FlexGrid::clicked, [&] { clicks << g.dataRow(); });
    QObject::connect(&g, &FlexGrid::doubleClicked, [&] { doubles << g.dataRow(); });
    const auto clear = [&] {
        downs.clear();
        clicks.clear();
        doubles.clear();
    };
    // An empty list passes too, which is why the number of clicks is checked separately further
    // down.
    const auto none = [](const QList<int>& seen) { return seen.count(-1) == seen.size(); };
    QWidget* area = g.view()->viewport();
    // Three row heights below row 3 is where row 6 would be, past the last row both now and after
    // the refill. It is worked out here because the rows are about to be replaced.
    const QPoint below(cellCentre(g, 3, 1).x(), cellCentre(g, 3, 1).y() + 3 * g.view()->rowHeight(3));

    // the fill: emptied to its caption row and the rows added
    g.setRow(0);
    g.setRows(1);
    g.setRows(4);
    EXPECT_EQ(g.row(), 0);
    EXPECT_EQ(g.dataRow(), -1);
    QTest::mouseDClick(area, Qt::LeftButton, {}, cellCentre(g, 0, 1));
    QTest::mouseDClick(area, Qt::LeftButton, {}, below);
    // Neither place offers a row: the first is the caption, and below the rows the grid falls back
    // on its current row, which is still the caption.
    EXPECT_EQ(doubles, (QList<int>{-1, -1}));
    EXPECT_TRUE(none(downs));
    EXPECT_TRUE(none(clicks));

    QTest::mouseClick(area, Qt::LeftButton, {}, cellCentre(g, 2, 1));
    EXPECT_EQ(clicks.last(), 2);
    clear();
    QTest::mouseClick(area, Qt::LeftButton, {}, cellCentre(g, 0, 1));
    QTest::mouseClick(area, Qt::RightButton, {}, cellCentre(g, 0, 2));
    QTest::mouseDClick(area, Qt::LeftButton, {}, cellCentre(g, 0, 1));
    EXPECT_GE(clicks.size(), 2);
    EXPECT_TRUE(none(downs));
    EXPECT_TRUE(none(clicks));
    EXPECT_EQ(doubles, QList<int>{-1});
    // the caption took no row: the one chosen stays, and counts below the rows
    EXPECT_EQ(g.row(), 2);
    EXPECT_EQ(g.dataRow(), 2);
    clear();
    QTest::mouseDClick(area, Qt::LeftButton, {}, below);
    // The same point gave -1 earlier; now row 2 has been chosen, and empty space leaves that
    // choice in force.
    EXPECT_EQ(doubles, QList<int>{2});
    // a row chosen by the program counts; a fixed row made current does not
    g.setRow(3);
    EXPECT_EQ(g.dataRow(), 3);
    g.setRow(0);
    EXPECT_EQ(g.dataRow(), -1);
    g.setRow(-1);
    EXPECT_EQ(g.dataRow(), -1);
}

TEST(FlexGrid, ListBoxModeSelectsSeveralRows)
{
    FlexGrid g;
    g.resize(400, 300);
    makeList(g, 5, 2);
    g.setSelectionMode(FlexGrid::SelListBox);
    g.show();
    QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, {}, cellCentre(g, 1, 0));
    // Ctrl adds row 3 to the choice without taking row 1 out, and row 2 between them stays
    // unchosen. The column clicked makes no difference, since whole rows are chosen.
    QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, Qt::ControlModifier, cellCentre(g, 3, 1));
    EXPECT_TRUE(g.isRowSelected(1));
    EXPECT_FALSE(g.isRowSelected(2));
    EXPECT_TRUE(g.isRowSelected(3));
    EXPECT_EQ(g.selectedRowCount(), 2);
    g.setRowSelected(1, false);
    EXPECT_EQ(g.selectedRowCount(), 1);
}

// A list box set up as the desk sets its lists up (no highlight, no focus frame) still shows the rows
// chosen, and every key that changes them is reported as a click, the window's handling seeing the new
// choice; a key that changes nothing reports none.
TEST(FlexGrid, AListBoxShowsItsChoiceAndReportsEveryKeyThatChangesIt)
{
    FlexGrid g;
    g.resize(400, 300);
    makeList(g, 5, 2);
    g.setHighLight(0);
    g.setFocusRect(false);
    g.setSelectionMode(FlexGrid::SelListBox);
    const QStringList codes{"A1", "B2", "C3", "D4"};
    for (int r = 1; r <= 4; ++r)
        g.setText(r, 1, codes[r - 1]);
    g.show();
    QApplication::setActiveWindow(&g);
    QList<int> chosenAtClick;
    // Recording the count inside the handler shows whether the new choice was already in place
    // when the click was reported.
    QObject::connect(&g, &FlexGrid::clicked, [&] { chosenAtClick << g.selectedRowCount(); });
    QTableView* v = g.view();
    // Reads the grid's own row flags, from row 1 on so that the caption is not counted. The helper
    // after it gives the rows as shown, and both must agree after each key.
    const auto chosen = [&] {
        QList<int> rows;
        for (int r = 1; r < g.rows(); ++r)
            if (g.isRowSelected(r))
                rows << r;
        return rows;
    };
    const auto shown = [&] { return testsupport::shownChosenRows(g); };
    // The click is made in column 1, where the codes stand, so that the typed letter later
    // searches among them.
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, cellCentre(g, 1, 1));
    ASSERT_EQ(chosen(), QList<int>{1});
    EXPECT_EQ(shown(), QList<int>{1});
    // The steps build on one another and cannot be reordered: each key starts from the choice the
    // previous one left. B finds "B2" in row 2, Up goes to row 1 and then to the caption, where no
    // row is chosen, and PageDown from there lands on row 4.
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QList<int> rows;           // chosen afterwards
        bool reported;
    } steps[] = {
        {"Down", Qt::Key_Down, {}, {2}, true},
        {"Shift+Down", Qt::Key_Down, Qt::ShiftModifier, {2, 3}, true},
        {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, {1, 2, 3, 4}, true},
        {"a typed code", Qt::Key_B, {}, {2}, true},
        {"Up", Qt::Key_Up, {}, {1}, true},
        {"Up onto the caption", Qt::Key_Up, {}, {}, true},
        {"PageDown", Qt::Key_PageDown, {}, {4}, true},
        {"Ctrl+Up moves without choosing", Qt::Key_Up, Qt::ControlModifier, {4}, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        chosenAtClick.clear();
        QTest::keyClick(v, step.key, step.mods);
        QApplication::processEvents();
        EXPECT_EQ(chosen(), step.rows);
        EXPECT_EQ(shown(), step.rows);
        // One report is expected with the new number of rows. Moving onto the caption must report
        // 0 rows, which differs from an empty list, meaning no report.
        EXPECT_EQ(chosenAtClick, step.reported ? QList<int>{int(step.rows.size())} : QList<int>{});
    }
}

TEST(FlexGrid, HiddenRowsAndColumnsKeepTheirCells)
{
    FlexGrid g;
    makeList(g, 4, 3);
    g.setText(2, 1, QStringLiteral("隐"));
    g.setRowHidden(2, true);
    g.setColHidden(1, true);
    EXPECT_EQ(g.rows(), 4);
    EXPECT_EQ(g.text(2, 1), QStringLiteral("隐"));
    EXPECT_TRUE(g.view()->isRowHidden(2));
    EXPECT_TRUE(g.view()->isColumnHidden(1));
    // hidden flags and widths survive a sort, which rebuilds the view
    g.setColWidth(2, 1500);
    g.sortByColumn(0, FlexGrid::SortAscending);
    EXPECT_TRUE(g.view()->isColumnHidden(1));
    EXPECT_EQ(g.view()->columnWidth(2), 100);
}

TEST(FlexGrid, RedrawOffDefersViewWorkUntilSwitchedOn)
{
    FlexGrid g;
    makeList(g, 1, 2);
    // While redraw is off the grid's own row count keeps up with each addition. The view is only
    // looked at after redraw returns, when it must have all 201 rows and the hidden flag set in
    // between.
    g.setRedraw(FlexGrid::RedrawOff);
    for (int i = 0; i < 200; ++i)
        g.addItem(QStringLiteral("%1\tx").arg(i));
    g.setRowHidden(5, true);
    EXPECT_EQ(g.rows(), 201);
    g.setRedraw(FlexGrid::RedrawBuffered);
    EXPECT_EQ(g.view()->model()->rowCount(), 201);
    EXPECT_TRUE(g.view()->isRowHidden(5));
}

TEST(FlexGrid, SaveAllBringsBackDataFontsAndTicksAndSaveFormatKeepsData)
{
    QTemporaryDir dir;
    const QString all = dir.filePath(QStringLiteral("all")), fmt = dir.filePath(QStringLiteral("fmt"));
    FlexGrid a;
    makeList(a, 3, 4);
    a.setColDataType(3, FlexGrid::TypeBoolean);
    a.setChecked(1, 3, true);
    // Row data is put on the caption row on purpose: fixed rows have to be saved with the rest.
    a.setRowData(0, 2);
    a.setCell(FlexGrid::CellData, 0, 0, -1, -1, QStringLiteral("9;1;680;680;1440;1440"));
    a.setCell(FlexGrid::CellFontName, 2, 2, -1, -1, QStringLiteral("黑体"));
    a.setCell(FlexGrid::CellFontSize, 2, 2, -1, -1, 14.0);
    a.setCell(FlexGrid::CellForeColor, 2, 2, -1, -1, 255);
    a.setRowHidden(2, true);
    a.setColHidden(1, true);
    a.setColWidth(2, 1545);
    a.setText(1, 1, QStringLiteral("列名"));
    ASSERT_TRUE(a.saveGrid(all, FlexGrid::SaveAll));
    // Both files come from the same grid, so the two loads below differ only in the mode used.
    ASSERT_TRUE(a.saveGrid(fmt, FlexGrid::SaveFormat));

    FlexGrid b;
    // This grid has not been given a size; its three rows and four columns come from the file.
    ASSERT_TRUE(b.loadGrid(all, FlexGrid::SaveAll));
    EXPECT_EQ(b.rows(), 3);
    EXPECT_EQ(b.cols(), 4);
    EXPECT_TRUE(b.checked(1, 3));
    EXPECT_EQ(b.rowData(0).toInt(), 2);
    EXPECT_EQ(b.cell(FlexGrid::CellData, 0, 0).toString(), QStringLiteral("9;1;680;680;1440;1440"));
    EXPECT_EQ(b.cell(FlexGrid::CellFontName, 2, 2).toString(), QStringLiteral("黑体"));
    EXPECT_DOUBLE_EQ(b.cell(FlexGrid::CellFontSize, 2, 2).toDouble(), 14.0);
    EXPECT_EQ(b.cell(FlexGrid::CellForeColor, 2, 2).toLongLong(), 255);
    EXPECT_TRUE(b.rowHidden(2));
    EXPECT_TRUE(b.colHidden(1));
    EXPECT_EQ(b.text(1, 1), QStringLiteral("列名"));

    FlexGrid c;
    // Five rows against the three in the file: loading only the format must neither cut the grid
    // down nor clear row 4, yet it takes over widths and hidden columns.
    makeList(c, 5, 4);
    c.setText(4, 2, QStringLiteral("数据"));
    ASSERT_TRUE(c.loadGrid(fmt, FlexGrid::SaveFormat));
    EXPECT_EQ(c.rows(), 5);
    EXPECT_EQ(c.text(4, 2), QStringLiteral("数据"));
    EXPECT_EQ(c.colWidth(2), 1545);
    EXPECT_TRUE(c.colHidden(1));
    // A file that is not there is reported by the return value, not by an error being raised.
    EXPECT_FALSE(c.loadGrid(dir.filePath(QStringLiteral("missing")), FlexGrid::SaveAll));
}

TEST(FlexGrid, EditorCopiesEveryChangeIntoTheCellAndHandsKeysToTheWindow)
{
    FlexGrid g;
    g.resize(300, 40);
    g.setRows(2);
    g.setCols(2);
    g.setEditable(2);
    g.setEditMaxLength(5);
    g.show();
    QStringList seen;
    QList<int> keys;
    QObject::connect(&g, &FlexGrid::editorTextChanged, [&] { seen << g.text(1, 1); });
    // The key is passed by reference and setting it to 0 swallows it. It is recorded before that,
    // so a 0 in the list could only have come from the grid itself.
    QObject::connect(&g, &FlexGrid::editorKeyPressed, [&](int& k) {
        keys << k;
        if (k == 'x')
            k = 0;
    });
    g.select(1, 1);
    g.editCell();
    ASSERT_TRUE(g.isEditing());
    // The editor is a child of the view's viewport, and it exists only once editing has begun, so
    // it is looked up after editCell.
    auto* editor = g.view()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("axbcdefg"));
    // Of the eight letters "x" is swallowed, then a to e fill the limit of five and "f" and "g"
    // find no room. The cell holds the text before Return is pressed, because every change is
    // written through.
    EXPECT_EQ(g.text(1, 1), QStringLiteral("abcde"));
    EXPECT_EQ(seen.first(), QStringLiteral("a"));
    EXPECT_EQ(g.editText(), QStringLiteral("abcde"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(keys.last(), 13);
    EXPECT_FALSE(keys.contains(0));
}

TEST(FlexGrid, BeforeEditCanRefuseAndCodedListsShowTheirWords)
{
    FlexGrid g;
    g.resize(300, 200);
    makeList(g, 3, 3);
    g.setEditable(2);
    // Each entry pairs a code with its word. The cell goes on storing the code "2"; only the
    // displayed text is the word, so code that compares values must use text().
    g.setColComboList(2, QStringLiteral("#0;不排序|#1;升序|#2;降序"));
    g.setText(1, 2, QStringLiteral("2"));
    EXPECT_EQ(g.displayText(1, 2), QStringLiteral("降序"));
    EXPECT_EQ(g.text(1, 2), QStringLiteral("2"));
    g.show();
    QObject::connect(&g, &FlexGrid::beforeEdit, [](int, int c, bool& cancel) { cancel = c == 1; });
    g.select(1, 1);
    g.editCell();
    EXPECT_FALSE(g.isEditing());
    // Column 0 is not refused, which shows that the handler, and not some other setting, kept
    // column 1 closed.
    g.select(1, 0);
    g.editCell();
    EXPECT_TRUE(g.isEditing());
    // a cell that is never editable stays closed even when the window asks
    FlexGrid off;
    makeList(off, 3, 3);
    off.select(1, 1);
    off.editCell();
    EXPECT_FALSE(off.isEditing());
}

// A grid fitted again after each change gives every column the width a grid holding the same cells
// and fitted once gives it: what was measured before follows the cells' texts, shown words, fonts
// and hidden rows.
TEST(FlexGrid, FittingAgainAfterChangesGivesTheWidthsOfAFreshFit)
{
    const auto fill = [](FlexGrid& g) {
        makeList(g, 4, 3);
        g.setText(0, 0, QStringLiteral("号"));
        g.setText(0, 1, QStringLiteral("题名"));
        g.setText(0, 2, QStringLiteral("状态"));
        for (int r = 1; r < 4; ++r) {
            g.setText(r, 0, QString::number(r));
            // The titles grow by three characters a row, so row 3 starts out as the widest in its
            // column, until a change below outgrows it or hides it.
            g.setText(r, 1, QStringLiteral("书名%1").arg(QString(r * 3, u'长')));
            g.setText(r, 2, QStringLiteral("0"));
        }
    };
    FlexGrid g;
    fill(g);
    // A first fit before any change, so that the later fits have earlier measurements that could
    // be out of date.
    g.autoSize(0, 2);
    // The changes add up. For example, the row added at the top moves the others down by one, and
    // dropping to two rows then leaves just the caption and that new row.
    const struct {
        const char* name;
        std::function<void(FlexGrid&)> change;
    } changes[] = {
        {"a text made longer", [](FlexGrid& x) { x.setText(1, 1, QStringLiteral("一个比其余都长得多的题名")); }},
        {"the longest text made short", [](FlexGrid& x) { x.setText(1, 1, QStringLiteral("短")); }},
        {"a row's font made larger", [](FlexGrid& x) { x.setCell(FlexGrid::CellFontSize, 3, 0, 3, 2, x.fontSize() + 6); }},
        {"the same row made plain again", [](FlexGrid& x) { x.setCell(FlexGrid::CellFontSize, 3, 0, 3, 2, x.fontSize()); }},
        {"a cell made bold", [](FlexGrid& x) { x.setCell(FlexGrid::CellFontBold, 2, 1, 2, 1, true); }},
        {"the grid's font made larger", [](FlexGrid& x) { x.setFontSize(x.fontSize() + 3); }},
        {"codes shown as words", [](FlexGrid& x) { x.setColComboList(2, QStringLiteral("#0;在架上的书|#1;借出")); }},
        {"the longest row hidden", [](FlexGrid& x) { x.setRowHidden(3, true); }},
        {"a text of two lines", [](FlexGrid& x) { x.setText(2, 0, QStringLiteral("1\n一二三四五六七八九十")); }},
        {"a row added at the top", [](FlexGrid& x) { x.addItem(QStringLiteral("9\t新加的一行书名很长很长很长\t1"), 1); }},
        {"rows dropped", [](FlexGrid& x) { x.setRows(2); }},
    };
    // Gets the same changes but is not fitted; it serves as the source from which each comparison
    // grid is copied.
    FlexGrid fresh;
    fill(fresh);
    for (const auto& c : changes) {
        c.change(g);
        c.change(fresh);
        g.autoSize(0, 2);
        FlexGrid once;
        makeList(once, fresh.rows(), fresh.cols());
        // The grid's font is copied before the cells, since the comparison below reads cell sizes
        // that can depend on it.
        once.setFont(fresh.font());
        for (int col = 0; col < fresh.cols(); ++col)
            once.setColComboList(col, fresh.colComboList(col));
        for (int r = 0; r < fresh.rows(); ++r) {
            once.setRowHidden(r, fresh.rowHidden(r));
            for (int col = 0; col < fresh.cols(); ++col) {
                once.setText(r, col, fresh.text(r, col));
                // Only a size or weight that differs from the new grid's own is set, so plain
                // cells stay without a format of their own.
                for (auto p : {FlexGrid::CellFontSize, FlexGrid::CellFontBold})
                    if (fresh.cell(p, r, col) != once.cell(p, r, col))
                        once.setCell(p, r, col, r, col, fresh.cell(p, r, col));
            }
        }
        once.autoSize(0, 2);
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(g.colWidth(col), once.colWidth(col)) << c.name << ", column " << col;
    }
}

TEST(FlexGrid, ColumnsFittedBeforePaintGetAutoSizesWidthsOnScreenAndWhenRead)
{
    const auto fill = [](FlexGrid& g) {
        makeList(g, 3, 3);
        g.setText(0, 0, QStringLiteral("序号"));
        g.setText(1, 1, QStringLiteral("书名"));
        g.setText(2, 1, QStringLiteral("一个比其余都长得多的题名"));
        g.setText(2, 2, QStringLiteral("P0318475"));
        g.setCell(FlexGrid::CellFontSize, 2, 0, 2, 2, g.fontSize() + 1);
    };
    FlexGrid now;
    fill(now);
    now.autoSize(0, 2);

    // shown: the view takes the widths when it is laid out for its next paint
    FlexGrid later;
    fill(later);
    later.resize(400, 200);
    later.show();
    // The wait matters: on a grid that is not shown the fit is done at once, and the delayed path
    // would go untested.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&later));
    // The columns are given in reverse order; 2 to 0 must fit the same three columns as 0 to 2.
    later.autoSizeColsBeforePaint(2, 0);
    QCoreApplication::processEvents();
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(later.view()->columnWidth(c), now.view()->columnWidth(c)) << "column " << c;
        EXPECT_EQ(later.colWidth(c), now.colWidth(c)) << "column " << c;
    }

    // a width read before that paint is already the fitted one, and a row dropped meanwhile is not fitted
    later.setText(1, 1, QStringLiteral("更长的题名，比原来那一行还要长出许多许多"));
    later.autoSizeColsBeforePaint(0, 2);
    // Row 2 is dropped after the fit was asked for but before it is done. The twin drops it first
    // and then fits at once, so equal widths mean that the delayed fit looked only at the rows
    // left.
    later.setRows(2);
    FlexGrid twin;
    fill(twin);
    twin.setText(1, 1, later.text(1, 1));
    twin.setRows(2);
    twin.autoSize(0, 2);
    // No events are processed before this loop, so reading a width must itself bring the pending
    // fit up to date.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(later.colWidth(c), twin.colWidth(c)) << "column " << c;

    // not shown: fitted at once
    FlexGrid hidden;
    fill(hidden);
    hidden.autoSizeColsBeforePaint(0, 2);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(hidden.view()->columnWidth(c), now.view()->columnWidth(c)) << "column " << c;
}

TEST(FlexGrid, FittingRowHeightsTogetherGivesEachRowItsHeightAlone)
{
    // The same texts in columns of other widths and in other fonts: each row must be as tall as it
    // is when fitted alone, and the view must show those heights.
    const QString longText = QStringLiteral("一个很长很长的题名，要在窄的一列里折成好几行才放得下");
    // The long text comes back in a narrow column, a wide one, a larger font and the narrow one
    // again. A height remembered by text alone, without width and font, would be wrong for at
    // least one of these rows.
    const struct {
        const char* name;
        QString left, right;
        int larger;  // points added to the row's font
    } rows[] = {
        {"long text in the narrow column", longText, QStringLiteral("短"), 0},
        {"long text in the wide column", QStringLiteral("短"), longText, 0},
        {"long text in the narrow column, larger", longText, QStringLiteral("短"), 6},
        {"long text in the narrow column again", longText, QString(), 0},
        {"two lines", QStringLiteral("甲\n乙"), QString(), 0},
    };
    const int n = int(std::size(rows));
    const auto setUp = [](FlexGrid& g, int count) {
        makeList(g, count + 1, 2);
        g.setWordWrap(true);
        // At 15 twips to the pixel the columns are 80 and 600 pixels wide. In this mode autoSize
        // changes row heights and leaves these widths alone.
        g.setColWidth(0, 1200);
        g.setColWidth(1, 9000);
        g.setAutoSizeMode(FlexGrid::SizeRowHeights);
    };
    FlexGrid all;
    setUp(all, n);
    all.show();
    for (int i = 0; i < n; ++i) {
        all.setText(i + 1, 0, rows[i].left);
        all.setText(i + 1, 1, rows[i].right);
        if (rows[i].larger)
            all.setCell(FlexGrid::CellFontSize, i + 1, 0, i + 1, 1, all.fontSize() + rows[i].larger);
    }
    all.autoSize(0, 1);
    QApplication::processEvents();
    for (int i = 0; i < n; ++i) {
        // A new grid for each case has measured nothing before, so its height cannot come from
        // another row.
        FlexGrid alone;
        setUp(alone, 1);
        alone.setText(1, 0, rows[i].left);
        alone.setText(1, 1, rows[i].right);
        if (rows[i].larger)
            alone.setCell(FlexGrid::CellFontSize, 1, 0, 1, 1, alone.fontSize() + rows[i].larger);
        alone.autoSize(0, 1);
        EXPECT_EQ(all.rowHeight(i + 1), alone.rowHeight(1)) << rows[i].name;
        // The view works in pixels, so its height is compared with the grid's twips after
        // conversion.
        EXPECT_EQ(all.view()->rowHeight(i + 1), controls::twipsToPx(all.rowHeight(i + 1))) << rows[i].name;
    }
    // the narrow column wraps the long text; the wide one does not
    EXPECT_GT(all.rowHeight(1), all.rowHeight(2));
}

TEST(FlexGrid, UnwrappedRowHeightsAreThoseOfEachTextLaidOut)
{
    // Texts of plain ASCII share one height per font; the others are laid out each. Whatever the
    // fitting keeps, every row must come out as tall as its tallest text laid out on its own.
    const QString texts[] = {QStringLiteral("20240320 09:00:36"), QStringLiteral("TP311.1/A23"), QStringLiteral("9787111"),
                             QStringLiteral("  "), QStringLiteral("计算机程序设计艺术"), QStringLiteral("C++程序设计 第2版"),
                             QStringLiteral("12\n34"), QStringLiteral("Ünïcødé"), QStringLiteral("a&b")};
    const int n = int(std::size(texts));
    FlexGrid g;
    makeList(g, 2 * n + 1, 2);
    g.setColWidth(0, 3000);
    g.setColWidth(1, 600);
    // Each text gets two rows: with nine texts, rows 1 to 9 hold them in column 0 and rows 10 to
    // 18 in column 1. A row therefore has one text, and the other cell is empty.
    for (int i = 0; i < n; ++i) {
        g.setText(i + 1, 0, texts[i]);                 // in the grid's font
        g.setText(n + i + 1, 1, texts[i]);             // in a larger one, in a narrow column
    }
    g.setCell(FlexGrid::CellFontSize, n + 1, 1, 2 * n, 1, g.fontSize() + 7);
    g.setAutoSizeMode(FlexGrid::SizeRowHeights);
    g.autoSize(0, 1);
    const int least = g.defaultRowHeight();
    for (int r = 1; r <= 2 * n; ++r) {
        int tallest = 0;
        for (int c = 0; c < 2; ++c) {
            const QString t = g.text(r, c);
            if (t.isEmpty())
                continue;
            const int w = qMax(1, controls::twipsToPx(g.colWidth(c)) - 4);
            // Without wrap flags the narrow width does not break a line; only a line break in the
            // text adds height.
            tallest = qMax(tallest, QFontMetrics(g.shownFont(r, c)).boundingRect(QRect(0, 0, w, 100000), 0, t).height());
        }
        // Six pixels are added to the tallest text, and the default height is the lower limit. A
        // text 16 pixels high gives 22 pixels, or 330 twips at 15 to the pixel.
        EXPECT_EQ(g.rowHeight(r), qMax(least, controls::pxToTwips(tallest + 6))) << r;
    }
    EXPECT_GT(g.rowHeight(n + 1), least);               // the larger font does count
    // Row 7 holds the text with a line break and row 1 a single line in the same font.
    EXPECT_GT(g.rowHeight(7), g.rowHeight(1));          // and so do two lines
}

TEST(FlexGrid, AReportsCellsTakeLittleMemoryAndAColumnFormatIsSharedByItsRows)
{
    // The report preview builds a grid of every row of a list: a million cells and more, each
    // aligned by its column. What a cell costs decides how long the preview takes to open.
    const auto inUse = [] {
        const struct mallinfo2 m = mallinfo2();
        // Large blocks are mapped separately by glibc and are not part of the first figure, so
        // both are added to see all the memory held.
        return qint64(m.uordblks + m.hblkhd);
    };
    const int rows = 20000, cols = 20;
    // Taken before the grid exists, so its own fixed cost is counted in the share per cell as
    // well.
    const qint64 before = inUse();
    FlexGrid g;
    g.setRedraw(FlexGrid::RedrawOff);
    g.setCols(cols);
    g.setRows(rows);
    for (int c = 1; c < cols; ++c)
        g.setCell(FlexGrid::CellAlignment, 1, c, rows - 1, c, int(c % 2 ? FlexGrid::LeftCenter : FlexGrid::RightCenter));
    g.setCell(FlexGrid::CellBackColor, 0, 0, 0, cols - 1, 0xE0E0E0);
    // Spread over 400,000 cells, the limit of 200 bytes allows just under 80 MB for the whole
    // grid.
    const qint64 perCell = (inUse() - before) / (qint64(rows) * cols);
    EXPECT_LT(perCell, 200);
    // shared, yet each cell its own: a change to one leaves its neighbours as they were
    g.setCell(FlexGrid::CellFontBold, 5, 3, 5, 3, true);
    EXPECT_TRUE(g.cell(FlexGrid::CellFontBold, 5, 3).toBool());
    EXPECT_FALSE(g.cell(FlexGrid::CellFontBold, 6, 3).toBool());
    EXPECT_EQ(g.cell(FlexGrid::CellAlignment, 5, 3).toInt(), int(FlexGrid::LeftCenter));
    EXPECT_EQ(g.cell(FlexGrid::CellAlignment, 6, 3).toInt(), int(FlexGrid::LeftCenter));
    EXPECT_EQ(g.cell(FlexGrid::CellAlignment, 6, 4).toInt(), int(FlexGrid::RightCenter));
    // Clearing takes the cell back to General and not to its column's alignment, while rows 5 and
    // 7 of the same column keep theirs.
    g.clearCellFormat(6, 3, 6, 3);
    EXPECT_EQ(g.cell(FlexGrid::CellAlignment, 6, 3).toInt(), int(FlexGrid::General));
    EXPECT_EQ(g.cell(FlexGrid::CellAlignment, 7, 3).toInt(), int(FlexGrid::LeftCenter));
    EXPECT_TRUE(g.cell(FlexGrid::CellFontBold, 5, 3).toBool());
}
