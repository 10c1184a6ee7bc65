#pragma once
// What the information tabs of the item window share, written with the reader window's tabs in mind:
// the display rules of their cells, the colours of their rows, the copy filter of the quick search,
// and the fill of a grid from one statement.
#include "controls/legacycontrol.h"
#include "runtime/QueryResult.h"

#include <QString>
#include <functional>

namespace controls {
class FlexGrid;
}

namespace iteminfo {

class frmBookInfo;

namespace tabrules {

// Colours as the grids take them (0x00BBGGRR).
constexpr controls::VbColor kRed = 0x0000FF;
constexpr controls::VbColor kNavy = 0x800000;
constexpr controls::VbColor kBlue = 0xFF0000;
constexpr controls::VbColor kBlack = 0x000000;
constexpr controls::VbColor kLightBlue = 0xF0CAA6;
constexpr controls::VbColor kCream = 0xF0FBFF;
constexpr controls::VbColor kPaleYellow = 0xDFFFFF;
constexpr controls::VbColor kPink = 0xE1E1FF;
constexpr controls::VbColor kWhite = 0xFFFFFF;

// "yyyy-mm-ddhh:mm:ss" as "yyyy-mm-dd hh:mm:ss"; a shorter text gets the blank at its end.
QString WithBlank(const QString &text);
// The cell's date-time text given its blank, and its location code given its name.
void BlankCell(controls::FlexGrid *g, int row, int col);
void LocationCell(controls::FlexGrid *g, int row, int col);
// Text and background colours of a row from a column to the last one.
void PaintText(controls::FlexGrid *g, int row, int fromCol, controls::VbColor colour);
void PaintBack(controls::FlexGrid *g, int row, int fromCol, controls::VbColor colour);
// The text of a code in a fixed list of pairs {code, text, ...}; the fallback for any other code.
QString CodeText(const QString &code, std::initializer_list<const char *> pairs, const QString &fallback);

// The texts of a violation's handling state (the fallback for any other state) and of a compensation's
// type (the type itself for any other), as the item and reader tabs show them.
QString VoltDealText(const QString &flag, const QString &fallback);
QString RecoupTypeText(const QString &type);

// The statement's tail for the copy filter: "" when the box is off or the kind filters nothing.
QString CopyFilter(const frmBookInfo *w);

// One row of a result in the grid: res's record rec (counted from 0) in grid row `row`.
using RowRule = std::function<void(controls::FlexGrid *g, int row, const QueryResult &res, int rec)>;

struct Fill {
    int shownFields = 0;      // fields 0 .. shownFields-1 go to columns 1 ..
    bool numberRows = false;  // column 0 holds the grid row number
    bool append = false;      // rows go after the grid's last row
    RowRule rule;
    // Runs once the statement has found rows, before the first is written: what the rows need besides
    // (the server's date, the brief records) is read only then, so with the connection gone the
    // statement is the one read that fails.
    std::function<void()> before;
};
// Runs the statement and fills the grid with painting off. -1 after a reported failure (the grid
// untouched), else the number of rows filled.
int FillGrid(controls::FlexGrid *g, const QString &sql, const Fill &fill);

// The time unit of the circulation rule of that number; the first cached rule stands in for a number
// the cache lacks; "D" when the cache is empty.
QString RuleTimeUnit(const QString &ruleNo);

// Year loans for copies on shelf as "0.00%": loans x 10,000 / shelf rounded half away from zero; ""
// without a copy on shelf.
QString LoanRate(qint64 loans, qint64 onShelf);
}
}
