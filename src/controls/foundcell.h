#pragma once
// A match the find dialog shows in a flexible grid: the cell is drawn chosen whatever the grid's
// highlight, focus frame and fixed rows say (its whole row where the grid chooses whole rows), until
// it is cleared (row -1) or the list is filled anew. A row added, removed, moved or sorted takes the
// mark along with the match's row; the match's own row removed takes it away, and so does a list
// cleared or filled anew. The desk's lists draw
// no chosen cell of their own, so a match found there would not be seen otherwise.
namespace controls {
class FlexGrid;
void ShowFoundCell(FlexGrid& grid, int row, int col);
// Where the match stands now: the row it shows on, or, with gone, the place of its own row removed
// since (the row that took that place); row -1 when neither. A new match, one cleared and a list
// filled anew forget the place.
struct FoundPlace {
    int row = -1;
    bool gone = false;
};
FoundPlace FoundCellPlace(const FlexGrid& grid);
}
