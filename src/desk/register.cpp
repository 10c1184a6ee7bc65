#include "desk/register.h"

#include "desk/basZE1Main.h"
#include "desk/frmCircMain.h"
#include "desk/frmSetInfoShow.h"
#include "desk/upcalls.h"
#include "platform/modal.h"
#include "runtime/basLTMoreCodes.h"
#include "runtime/marc/MarcRecord.h"
#include "runtime/marc/marcdisplay.h"

namespace desk {

void Register()
{
    // Loaded at every opening, so it starts from the field tables as they are then.
    upcalls::Get().commands.insert(QStringLiteral("mnuOptionInfo"), [](frmCircMain *) {
        platform::runModal(frmSetInfoShow::instance());
        if (frmSetInfoShow::exists())
            frmSetInfoShow::unload();
    });

    // hooks of the runtime below the desk
    basBMFunc::RegisterConnectProbes(basZE1Main::HasLendLstAllView);
    basLTMore::SetMarcTitleReader([](const QString &marcRecNo, int kind) {
        return basBMFunc::GetMarcTitle(basBMFunc::ReadMarcRecord(marcRecNo), kind);
    });
}
}
