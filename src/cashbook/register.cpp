#include "cashbook/register.h"

#include "cashbook/frmMoneyAccount.h"
#include "desk/upcalls.h"

namespace cashbook {

void Register()
{
    upcalls::Get().commands.insert(QStringLiteral("mnuMoney"),
                                   [](frmCircMain *desk) { frmMoneyAccount::ShowModeless(desk); });
}
}
