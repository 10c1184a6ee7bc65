#include "lending/itemboxenter.h"

#include "desk/frmAdmAuth.h"
#include "desk/frmCircMain.h"
#include "lending/seams.h"
#include "platform/sound.h"

namespace lending {

// An unexpected error of a box's own steps goes to the central reporter.
void ReportUnexpected(const basLibCommon::RuntimeError &e) { basLibCommon::ReportRuntimeError(e); }

void ClearOverride() { frmAdmAuth::instance()->m_blnAdmAuth = false; }

void BeepBusy() { platform::beep(); }

int LendFromItemBox(frmCircMain *w)
{
    const auto &seam = Seams().LendFromItemBox;
    return seam ? seam(w) : w->intLendBook();
}
}
