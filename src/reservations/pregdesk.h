#pragma once
// The desk's reservation search cell: Enter counts the records that match the cell's text for the
// kind chosen in lblCallNo and leads to the search dialog, or straight to the copy choice for a single
// call number of a single record.
#include <QString>

class frmCircMain;

namespace reservations {

// The number of records matching the cell's text for the chosen kind; 0 with no kind chosen, a text
// that comes to nothing, or a failed query (reported). Loads the matches' brief records.
int CountBookSeekHits(frmCircMain *w);
// Enter in the search cell.
void txtPregBookCallNo_Enter(frmCircMain *w);
// The cell into editing at once (a click, the focus, another kind chosen).
void txtPregBookCallNo_Click(frmCircMain *w);
// Connects the cell's keys and clicks; once, when the desk window exists.
void AttachSearchCell(frmCircMain *w);
}
