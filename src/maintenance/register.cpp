/*
 * Fills the desk's command table with one function per menu name. Register only stores these
 * functions; a window is created or shown when the desk calls one and passes itself as the
 * argument.
 */
#include "maintenance/register.h"

#include "desk/frmCircMain.h"
#include "desk/upcalls.h"
#include "maintenance/frmChg.h"
#include "maintenance/frmCurLoca.h"
#include "maintenance/frmDenseBack.h"
#include "maintenance/frmDenseOpen.h"
#include "maintenance/frmDenseStat.h"
#include "maintenance/frmSimDeal.h"
#include "recovery/frmCircRecover.h"
#include "dialogs/windowkit.h"

namespace maintenance {

void Register()
{
    // Held by reference, so the inserts reach the shared table and not a copy.
    auto &commands = upcalls::Get().commands;
    // The desk has checked the right (4074, 4073, 4095) before it calls these.
    commands.insert(QStringLiteral("mnuChgBar"), [](frmCircMain *desk) { dialogs::runOwnedAndUnload<frmChg>(desk); });
    commands.insert(QStringLiteral("mnuSimDeal"), [](frmCircMain *desk) { dialogs::runOwnedAndUnload<frmSimDeal>(desk); });
    commands.insert(QStringLiteral("mnuCurLoca"), [](frmCircMain *desk) { dialogs::showOwned<frmCurLoca>(desk); });
    commands.insert(QStringLiteral("mnuDenseOpen"), [](frmCircMain *desk) { frmDenseOpen::ShowModeless(desk); });
    // The desk argument is ignored and the window is given no owner, while the other commands here
    // pass the desk on.
    commands.insert(QStringLiteral("mnuDenseBack"), [](frmCircMain *) { dialogs::showOwned<frmDenseBack>(nullptr); });
    commands.insert(QStringLiteral("mnuDenseStat"), [](frmCircMain *desk) { frmDenseStat::ShowModeless(desk); });
    // The desk shows the command only when CUR_ON is 1; the window checks its rights per button.
    commands.insert(QStringLiteral("mnuCircRecover"), [](frmCircMain *desk) { dialogs::runOwnedAndUnload<frmCircRecover>(desk); });
}
}
