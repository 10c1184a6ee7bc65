/*
 * Puts the settings windows behind command names in the shared upcalls table; a stored callback
 * passes the desk window it receives on to the function that opens its dialog.
 */
#include "settings/register.h"

#include "desk/frmCircMain.h"
#include "desk/upcalls.h"
#include "settings/frmBarReadRule.h"
#include "settings/frmOption.h"
#include "settings/frmRuleView.h"

namespace settings {

void Register()
{
    auto &commands = upcalls::Get().commands;
    commands.insert(QStringLiteral("mnuRedrRule"), [](frmCircMain *w) { ShowRuleView(w); });
    commands.insert(QStringLiteral("mnuBarReadRule"), [](frmCircMain *w) { ShowBarReadRule(w); });
    commands.insert(QStringLiteral("mnuOption"), [](frmCircMain *w) { ShowOptions(w); });
}
}
