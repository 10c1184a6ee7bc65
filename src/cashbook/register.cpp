/*
 * Puts the cash book on the desk's menu: mnuMoney opens the frmMoneyAccount window for the desk
 * that asked.
 */
#include "cashbook/register.h"

#include "cashbook/frmMoneyAccount.h"
#include "desk/frmCircMain.h"
#include "desk/upcalls.h"
#include "dialogs/windowkit.h"

namespace cashbook {

void Register()
{
    upcalls::Get().commands.insert(QStringLiteral("mnuMoney"),
                                   [](frmCircMain *desk) { dialogs::showOwned<frmMoneyAccount>(desk); });
}
}
