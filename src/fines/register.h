#pragma once
// The fine subsystem's entries: the overdue-fine dialog for the reader loading, the return and the
// renewal, and the desk's fine command.
class frmCircMain;

namespace fines {
void ShowLendFineCommand(frmCircMain *w);
void Register();
}
