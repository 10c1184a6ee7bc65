#include "lending/itemboxenter.h"

#include "desk/frmAdmAuth.h"
#include "platform/sound.h"

namespace lending {

// An unexpected error of a box's own steps goes to the central reporter.
void ReportUnexpected(const basLibCommon::RuntimeError &e) { basLibCommon::ReportRuntimeError(e); }

void ClearOverride() { frmAdmAuth::instance()->m_blnAdmAuth = false; }

void BeepBusy() { platform::beep(); }
}
