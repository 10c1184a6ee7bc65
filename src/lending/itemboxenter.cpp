#include "lending/itemboxenter.h"

#include "desk/frmAdmAuth.h"
#include "platform/sound.h"

namespace lending {

void ReportUnexpected(const basLibCommon::RuntimeError &e)
{
    basLibCommon::gErr = e;
    basLibCommon::gudtDbError.ErrKind = 0;
    basLibCommon::ShowDbError();
}

void ClearOverride() { frmAdmAuth::instance()->m_blnAdmAuth = false; }

void BeepBusy() { platform::beep(); }
}
