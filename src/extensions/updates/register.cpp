/*
 * Connects this extension to the application by storing callbacks in the shared upcall registry,
 * so callers reach the dialogs and updater without including their headers.
 */
#include "extensions/updates/register.h"
#include "desk/upcalls.h"
#include "extensions/updates/basAutoUpdate.h"
#include "extensions/updates/frmCommonView.h"
#include "extensions/updates/frmLastUpdating.h"

namespace updates {

void Register()
{
    upcalls::Extensions &e = upcalls::Get().extensions;
    e.RunAutoUpdate = [] { basLibCommon::RunAutoUpdate(); };
    e.ShowLastUpdating = [](const QString &signature, const QString &loadPath) {
        // No parent is passed, so the window opens with Show's default of nullptr.
        frmLastUpdating::Show(signature, loadPath);
    };
    e.ShowTextFile = [](const QString &path) { frmCommonView::Show(path); };
    upcalls::Get().commands.insert(QStringLiteral("mnuOnlineCloud"), [](frmCircMain *) { basLibCommon::VisitCloud(); });
}
}
