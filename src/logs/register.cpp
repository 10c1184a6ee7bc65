/*
 * Enters four menu commands in the desk's command table, each with a function that opens its
 * window for the desk handed to it. No window is opened during registration.
 */
#include "logs/register.h"

#include "desk/frmCircMain.h"
#include "desk/upcalls.h"
#include "logs/frmLTLog.h"
#include "logs/frmLogSearch.h"
#include "logs/frmLogStat.h"
#include "logs/frmStatJob.h"
#include "dialogs/windowkit.h"

namespace logs {

void Register()
{
    auto &commands = upcalls::Get().commands;
    commands.insert(QStringLiteral("mnuInfoLTlog"), [](frmCircMain *desk) { dialogs::showOwned<frmLTLog>(desk); });
    commands.insert(QStringLiteral("mnuInfoSeekStatJob"), [](frmCircMain *desk) {
        // The head is a static member, not an argument, so it must be set before the window is
        // run.
        frmStatJob::m_strJobHead = QStringLiteral("4%");
        dialogs::runOwnedAndUnload<frmStatJob>(desk);
    });
    commands.insert(QStringLiteral("mnuLogStat"), [](frmCircMain *desk) { frmLogStat::ShowModeless(desk, QStringLiteral("4")); });
    commands.insert(QStringLiteral("mnuLogSearch"),
                    [](frmCircMain *desk) { frmLogSearch::ShowModeless(desk, QStringLiteral("4")); });
}
}
