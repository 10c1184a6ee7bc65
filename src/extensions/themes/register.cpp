/*
 * Makes themes available to the rest of the program by filling the upcall table with functions
 * that apply a theme and with the menu command for the theme manager.
 */
#include "extensions/themes/register.h"
#include "controls/themecontrol.h"
#include "desk/frmCircMain.h"
#include "desk/upcalls.h"
#include "extensions/themes/frmThemeManager.h"
#include "extensions/themes/themedesk.h"
#include "dialogs/windowkit.h"

namespace themes {

void Register()
{
    upcalls::Extensions &e = upcalls::Get().extensions;
    e.ApplyDeskTheme = [](frmCircMain *w) { ApplyDeskTheme(w); };
    e.ApplyTheme = [](QWidget *window) { ApplyThemeToWindow(window); };
    // through the registry, so that a reset registry leaves the login window unthemed
    controls::ThemeControl::registerApplier([](QWidget *window) { upcalls::Call(upcalls::Get().extensions.ApplyTheme, window); });
    upcalls::Get().commands.insert(QStringLiteral("mnuToolTheme"), [](frmCircMain *w) {
        frmThemeManager *manager = frmThemeManager::instance(w);
        // Refilled at each opening, because the one window is reused and the themes may have
        // changed since.
        manager->LoadThemeTree();
        dialogs::present(manager);
    });
}
}
