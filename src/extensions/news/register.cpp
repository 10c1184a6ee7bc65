#include "extensions/news/register.h"
#include "desk/frmCircMain.h"
#include "desk/upcalls.h"
#include "extensions/news/frmNewsManager.h"

namespace news {

void Register()
{
    upcalls::Get().commands.insert(QStringLiteral("mnuToolNews"), [](frmCircMain *w) {
        frmNewsManager *manager = frmNewsManager::instance(w);
        manager->LoadSettings();
        manager->show();
        manager->raise();
        manager->activateWindow();
    });
}
}
