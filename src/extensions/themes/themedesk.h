#pragma once
// The themes in the desk: a new collection at every login with the current theme applied, the
// login window styled by the theme the settings name.
#include "extensions/themes/cThemesCollection.h"

#include <memory>

class QWidget;
class frmCircMain;

namespace themes {
// The themes of the running program (none before the first login) and the theme applied last.
extern std::unique_ptr<cThemesCollection> gobjThemes;
extern cTheme *gobjCurTheme;

// The theme with that ID (case ignored), else the first one; nullptr when there is none.
cTheme *ChooseTheme(const cThemesCollection &themes, const QString &styleId);
// The login's theme steps, each alone with its errors ignored: a new collection of "<program
// folder>themes" for this module, the theme of gstrStyleID (or the first) made current, its ID back
// into gstrStyleID, loaded and applied, the desk repainted.
void ApplyDeskTheme(frmCircMain *w);
// The login window: the theme of gstrStyleID, or of the stored StyleID before the desk has read its
// settings, applied to that one window.
void ApplyThemeToWindow(QWidget *window);
}
