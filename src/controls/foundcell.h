#pragma once
// A match the find dialog shows in a flexible grid: the cell is drawn chosen whatever the grid's
// highlight, focus frame and fixed rows say (its whole row where the grid chooses whole rows), until
// it is cleared (row -1) or the list is filled anew. A row added, removed, moved or sorted takes the
// mark along with the match's row; the match's own row removed takes it away. The desk's lists draw
// no chosen cell of their own, so a match found there would not be seen otherwise.
namespace controls {
class FlexGrid;
void ShowFoundCell(FlexGrid& grid, int row, int col);
// The row the match shows on now; -1 when none is shown.
int FoundCellRow(const FlexGrid& grid);
}
