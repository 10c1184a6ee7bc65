/*
 * Writes eleven item values into the panel in array order, values[0] going to row 1, and sets the
 * emphasis again on every fill.
 */
#include "desk/itempanel.h"

#include "controls/flexgrid.h"

namespace basLTMore {

using controls::FlexGrid;

void ShowItemPanel(FlexGrid &vsBook, const std::array<QString, 11> &values)
{
    constexpr controls::VbColor kRed = 0x0000FF;
    for (int row = 1; row <= 11; ++row)
        vsBook.setText(row, 2, values[row - 1]);
    vsBook.setCell(FlexGrid::CellForeColor, 1, 2, 1, 2, kRed);
    for (int row : {3, 7, 11}) {
        vsBook.setCell(FlexGrid::CellForeColor, row, 2, row, 2, kRed);
        // Measured from the grid's own font size.
        vsBook.setCell(FlexGrid::CellFontSize, row, 2, row, 2, vsBook.fontSize() + 2);
        vsBook.setCell(FlexGrid::CellFontBold, row, 2, row, 2, true);
    }
}
}
