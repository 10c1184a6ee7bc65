/*
 * Hooks mnuToolNews into the command table; each run of the command calls LoadSettings before the
 * shared window is presented.
 */
#include "extensions/news/register.h"
#include "desk/frmCircMain.h"
#include "desk/upcalls.h"
#include "extensions/news/frmNewsManager.h"
#include "dialogs/windowkit.h"

namespace news {

void Register()
{
    upcalls::Get().commands.insert(QStringLiteral("mnuToolNews"), [](frmCircMain *w) {
        frmNewsManager *manager = frmNewsManager::instance(w);
        manager->LoadSettings();
        dialogs::present(manager);
    });
}
}
