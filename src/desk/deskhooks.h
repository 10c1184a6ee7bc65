#pragma once
// What the login window needs of windows and subsystems built elsewhere. Each registers its entry
// when it is built; an empty entry does nothing (showMain: the main window is shown plainly).
#include <QString>
#include <functional>

class QWidget;

namespace deskhooks {

struct LoginHooks {
    std::function<void()> pInitialize;  // sets the main window up for the worker just logged in
    std::function<void()> pInitFocus;   // focus into the input box of the desk's mode
    std::function<void()> showMain;     // shows the main window without waiting
    std::function<void()> LoadSoundSettings;  // the desk's sounds (lending)
    std::function<void()> LoadBarReadRule;    // the reader-barcode read rule (lending)
    std::function<void(QWidget *)> applyTheme;  // the current theme on a window
    // The update notes viewer, shown modally.
    std::function<void(const QString &signature, const QString &loadPath)> showLastUpdating;
};

inline LoginHooks &Login()
{
    static LoginHooks hooks;
    return hooks;
}
}
