// The grid keeps every row's cells in one block: whatever moves rows or columns moves their part of
// the block. Each case below moves cells and reads every cell of the grid back, its text, data,
// format and bottom border, against where each cell should have gone.
#include "controls/flexgrid.h"

#include <QApplication>
#include <QTableView>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using controls::FlexGrid;
using controls::VbColor;

namespace {

constexpr int kRows = 7, kCols = 4;
// Column 0 is the sort key, a permutation of the data rows.
const int kKey[kRows] = {0, 30, 10, 60, 20, 50, 40};

// Where a cell of the result came from: a cell of the marked grid, or a new empty one.
struct Origin {
    int row = -1, col = -1;
    bool fresh() const { return row < 0 || col < 0; }
};

QString markedText(int r, int c)
{
    if (c == 0 && r > 0)
        return QString::number(kKey[r]);
    return QStringLiteral("%1:%2").arg(r).arg(c);
}
int markedData(int r, int c) { return 1000 + r * 10 + c; }
VbColor markedBack(int r, int c) { return VbColor(0x100000 + r * 0x100 + c); }

// Every cell its own text, data and colour; the cells of column 3 share one bold format, set over the
// column at once, and column 2's data rows share a right alignment. The grid is shown and painted, so
// that every cell also holds what it was painted with.
void mark(FlexGrid& g)
{
    g.setRows(kRows);
    g.setCols(kCols);
    g.setFixedRows(1);
    g.setFixedCols(0);
    g.setCell(FlexGrid::CellFontBold, 0, 3, kRows - 1, 3, true);
    g.setCell(FlexGrid::CellAlignment, 1, 2, kRows - 1, 2, int(FlexGrid::RightCenter));
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            g.setText(r, c, markedText(r, c));
            g.setCell(FlexGrid::CellData, r, c, -1, -1, markedData(r, c));
            if (c != 3)
                g.setCell(FlexGrid::CellBackColor, r, c, -1, -1, qlonglong(markedBack(r, c)));
        }
    }
}

struct Expected {
    QString text;
    QVariant data;
    qlonglong back = 0;
    bool bold = false;
    int align = FlexGrid::General;
    int border = 0;
    QColor borderColor = QColor(Qt::black);
};

Expected expectedOf(const Origin& o)
{
    Expected e;
    if (o.fresh())
        return e;
    e.text = markedText(o.row, o.col);
    e.data = markedData(o.row, o.col);
    e.back = o.col == 3 ? 0 : qlonglong(markedBack(o.row, o.col));
    e.bold = o.col == 3;
    e.align = o.col == 2 && o.row > 0 ? int(FlexGrid::RightCenter) : int(FlexGrid::General);
    return e;
}

// The origins of a grid whose rows came from the rows `rows` (-1: a new row) and whose columns from
// the columns `cols` (-1: a new column).
QVector<QVector<Origin>> origins(const QVector<int>& rows, const QVector<int>& cols)
{
    QVector<QVector<Origin>> out;
    for (int r : rows) {
        QVector<Origin> line;
        for (int c : cols)
            line.push_back(r < 0 || c < 0 ? Origin{} : Origin{r, c});
        out.push_back(line);
    }
    return out;
}

const QVector<int> kAllRows{0, 1, 2, 3, 4, 5, 6};
const QVector<int> kAllCols{0, 1, 2, 3};

} // namespace

TEST(FlexGridCells, EveryMovedCellTakesItsTextDataAndFormatAlong)
{
    const struct {
        const char* name;
        std::function<void(FlexGrid&)> move;
        QVector<int> rows, cols;          // where each row and column of the result came from
        QRect border;                     // cells given a bottom border by the move (columns x rows)
    } cases[] = {
        {"a row moved down", [](FlexGrid& g) { g.moveRow(2, 5); }, {0, 1, 3, 4, 5, 2, 6}, kAllCols, {}},
        {"a row moved up", [](FlexGrid& g) { g.moveRow(5, 1); }, {0, 5, 1, 2, 3, 4, 6}, kAllCols, {}},
        {"the last row moved to the top", [](FlexGrid& g) { g.moveRow(6, 0); }, {6, 0, 1, 2, 3, 4, 5}, kAllCols, {}},
        {"a row removed in the middle", [](FlexGrid& g) { g.removeItem(3); }, {0, 1, 2, 4, 5, 6}, kAllCols, {}},
        {"two rows removed, the first and the last data row",
         [](FlexGrid& g) {
             g.removeItem(1);
             g.removeItem(5);
         },
         {0, 2, 3, 4, 5}, kAllCols, {}},
        {"a row inserted in the middle", [](FlexGrid& g) { g.addItem(QString(), 3); }, {0, 1, 2, -1, 3, 4, 5, 6}, kAllCols, {}},
        {"the data rows sorted by their key", [](FlexGrid& g) { g.sortByColumn(0, FlexGrid::SortAscending); },
         {0, 2, 4, 1, 6, 5, 3}, kAllCols, {}},
        {"the data rows sorted backwards", [](FlexGrid& g) { g.sortByColumn(0, FlexGrid::SortDescending); },
         {0, 3, 5, 6, 1, 4, 2}, kAllCols, {}},
        {"a column moved right", [](FlexGrid& g) { g.moveColumn(0, 2); }, kAllRows, {1, 2, 0, 3}, {}},
        {"a column moved left", [](FlexGrid& g) { g.moveColumn(3, 1); }, kAllRows, {0, 3, 1, 2}, {}},
        {"columns dropped and grown again",
         [](FlexGrid& g) {
             g.setCols(2);
             g.setCols(kCols);
         },
         kAllRows, {0, 1, -1, -1}, {}},
        {"rows dropped and grown again",
         [](FlexGrid& g) {
             g.setRows(3);
             g.setRows(kRows);
         },
         {0, 1, 2, -1, -1, -1, -1}, kAllCols, {}},
        {"a bottom border over a range", [](FlexGrid& g) { g.setCellBorderBottom(4, 3, 2, 1, 2, 0x0000FF); }, kAllRows,
         kAllCols, QRect(QPoint(1, 2), QPoint(3, 4))},
        {"a bottom border over a range, then its rows moved",
         [](FlexGrid& g) {
             g.setCellBorderBottom(2, 1, 4, 3, 2, 0x0000FF);
             g.moveRow(3, 6);
             g.sortByColumn(0, FlexGrid::SortAscending);
         },
         {0, 2, 4, 1, 6, 5, 3}, kAllCols, QRect(QPoint(1, 2), QPoint(3, 4))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlexGrid g;
        g.resize(400, 300);
        mark(g);
        g.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
        QApplication::processEvents();     // painted: every cell shown holds what it was painted with
        c.move(g);
        QApplication::processEvents();
        const QVector<QVector<Origin>> from = origins(c.rows, c.cols);
        ASSERT_EQ(g.rows(), from.size());
        ASSERT_EQ(g.cols(), c.cols.size());
        for (int r = 0; r < g.rows(); ++r) {
            for (int col = 0; col < g.cols(); ++col) {
                const Origin o = from[r][col];
                SCOPED_TRACE(QStringLiteral("cell %1,%2 from %3,%4").arg(r).arg(col).arg(o.row).arg(o.col).toStdString());
                Expected e = expectedOf(o);
                if (!o.fresh() && c.border.contains(QPoint(o.col, o.row))) {
                    e.border = 2;
                    e.borderColor = controls::toQColor(0x0000FF);
                }
                EXPECT_EQ(g.text(r, col), e.text);
                EXPECT_EQ(g.cell(FlexGrid::CellText, r, col).toString(), e.text);
                EXPECT_EQ(g.cell(FlexGrid::CellData, r, col), e.data);
                EXPECT_EQ(g.cell(FlexGrid::CellBackColor, r, col).toLongLong(), e.back);
                EXPECT_EQ(g.cell(FlexGrid::CellFontBold, r, col).toBool(), e.bold);
                EXPECT_EQ(g.cell(FlexGrid::CellAlignment, r, col).toInt(), e.align);
                EXPECT_EQ(g.cell(FlexGrid::CellBorderBottom, r, col).toInt(), e.border);
                EXPECT_EQ(g.shownLines(r, col).bottomWidthPx, e.border);
                if (e.border)
                    EXPECT_EQ(g.shownLines(r, col).bottomColor, e.borderColor);
                // and the view shows the moved text where the cell now stands
                EXPECT_EQ(g.view()->model()->index(r, col).data().toString(), e.text);
            }
        }
        // a cell written after the move changes that cell alone
        g.setText(1, 1, QStringLiteral("new"));
        g.setCell(FlexGrid::CellBackColor, 1, 1, -1, -1, 0x123456);
        EXPECT_EQ(g.text(2, 1), expectedOf(from[2][1]).text);
        EXPECT_EQ(g.cell(FlexGrid::CellBackColor, 2, 1).toLongLong(), expectedOf(from[2][1]).back);
    }
}
