#pragma once
// The desk after a stored loan: the reader's credit points read again, the loan grid, the counters,
// the book panel, the history line, the focus and, when the desk prints them, the lending slip.
#include "runtime/printtable.h"

#include <QString>

class frmCircMain;
namespace controls {
class FlexGrid;
}

namespace lending {

class LendJob;

// Before a new row is added to the loan or the return grid, the row added last loses its highlight:
// the grid's font size, the header's height plus extraHeight, white.
void PlainLastRow(controls::FlexGrid &grid, int extraHeight);

// The history grid's line of a loan; cardBarcode is the card as the operator entered it.
QString LendHistoryLine(const LendJob &job, const QString &readerName, const QString &cardBarcode);

// The slip table of the lending slip: the loan in row 1, by the columns of printing::LendCol.
basLibCommon::PrtTable LendSlipTable(const LendJob &job, const QString &worker);

// Shows the loan on the desk. Runs after the loan's commit; m_varCert gets the credit points read back.
void ShowLendOnDesk(frmCircMain *w, const LendJob &job);
}
