#pragma once
// The fine subsystem's entries: the overdue-fine dialog for the reader loading, the return, the
// renewal and the desk's fine command; the violation list for the reader loading and the desk's
// violation command.
#include "desk/upcalls.h"

class frmCircMain;

namespace fines {
// The dialog for basZE1Main::gstrCurCertId. From a transaction its caller has set gdblCurDebt; from the
// menu the stored debt is read here, the dialog offered only from 0.10 on, and the reader panel's
// debt shown afterwards.
void ShowLendFineFrom(frmCircMain *w, upcalls::FineFrom from);
void Register();
}
