/*
 * Hooks the add-ins into the desk: Register fills the desk's call table with the load, release and
 * execute functions and adds the menu command, which refills the manager's tree before showing it.
 */
#include "extensions/addins/register.h"
#include "desk/upcalls.h"
#include "desk/frmCircMain.h"
#include "dialogs/windowkit.h"
#include "extensions/addins/addindesk.h"
#include "extensions/addins/frmAddinManager.h"

namespace addins {

void Register()
{
    upcalls::Extensions &e = upcalls::Get().extensions;
    e.LoadAddins = [](frmCircMain *w) { LoadAddins(w); };
    e.ReleaseAddins = [] { ReleaseAddins(); };
    e.ExecuteExtensionItem = [](frmCircMain *, const QString &path, const QString &kind, const QString &key) {
        mCommonPlus3::ExecuteExtensionItem(path, kind, key);
    };
    upcalls::Get().commands.insert(QStringLiteral("mnuToolAddins"), [](frmCircMain *w) {
        frmAddinManager *manager = frmAddinManager::instance(w);
        manager->LoadAddinTree();
        dialogs::present(manager);  // a minimised manager comes back too
    });
}
}
