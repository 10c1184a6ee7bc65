#include "desk/register.h"

#include "desk/basZE1Main.h"
#include "desk/deskalerts.h"
#include "desk/frmCircMain.h"
#include "desk/upcalls.h"
#include "runtime/basLTMoreCodes.h"
#include "runtime/marc/MarcRecord.h"
#include "runtime/marc/marcdisplay.h"
#include "runtime/marc/marcidxpara.h"

namespace desk {

void Register()
{
    upcalls::Desk &e = upcalls::Get().desk;
    e.Initialize = [] {
        if (frmCircMain::exists())
            frmCircMain::instance()->pInitialize();
    };
    e.InitFocus = [] {
        if (frmCircMain::exists())
            frmCircMain::instance()->pInitFocus();
    };
    e.InitMarcIdxPara = basBMFunc::InitMarcIdxPara;
    e.CloseWaitMsg = basLTMore::CloseWaitMsg;

    // hooks of the runtime below the desk
    basBMFunc::RegisterConnectProbes(basZE1Main::HasLendLstAllView);
    basLTMore::SetMarcTitleReader([](const QString &marcRecNo, int kind) {
        return basBMFunc::GetMarcTitle(basBMFunc::ReadMarcRecord(marcRecNo), kind);
    });
}
}
