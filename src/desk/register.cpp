#include "desk/register.h"

#include "desk/basZE1Main.h"
#include "desk/deskalerts.h"
#include "desk/frmCircMain.h"
#include "desk/frmSetInfoShow.h"
#include "desk/upcalls.h"
#include "platform/modal.h"
#include "runtime/basLTMoreCodes.h"
#include "runtime/dialogs/frmMaxPic.h"
#include "runtime/dialogs/windowkit.h"
#include "runtime/marc/MarcRecord.h"
#include "runtime/marc/marcdisplay.h"
#include "runtime/marc/marcidxpara.h"

#include <QLabel>
#include <QPixmap>

namespace desk {

namespace {
void ShowMaxPic(frmCircMain *w, const QPixmap &photo)
{
    frmMaxPic *big = frmMaxPic::instance();
    dialogs::adopt(big, w, big->windowFlags());
    // A photo that could not be shown leaves the desk's default picture, which is enlarged instead.
    big->imgReader->setPixmap(photo.isNull() && w ? w->imgDefaultReader : photo);
    big->show();
    big->raise();
}
}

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
    e.ShowMaxPic = ShowMaxPic;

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
