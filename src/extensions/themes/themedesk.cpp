/*
 * Carries a style ID to a styled window along two routes. ApplyDeskTheme replaces the shared
 * collection and keeps it, because gobjCurTheme points into it; ApplyThemeToWindow reads a
 * collection of its own, which is gone when the call ends. Both pick the theme with ChooseTheme
 * and call LoadTheme before ApplyTheme. A theme that throws does not stop the caller.
 */
#include "extensions/themes/themedesk.h"
#include "desk/deskglobals.h"
#include "desk/frmCircMain.h"
#include "platform/settingsstore.h"
#include "runtime/basLibCommon.h"

namespace themes {

using basZE1Main::gstrStyleID;

std::unique_ptr<cThemesCollection> gobjThemes;
cTheme *gobjCurTheme = nullptr;

namespace {

template <typename F>
void ignoringErrors(F step)
{
    try {
        step();
    } catch (const basLibCommon::ProgramEnded &) {
        // ProgramEnded goes on to the caller; the catch-all below would otherwise swallow it with
        // the ordinary errors.
        throw;
    } catch (...) {
    }
}

std::unique_ptr<cThemesCollection> readThemes()
{
    auto themes = std::make_unique<cThemesCollection>();
    themes->Module = 3;
    themes->ConfigFile = QStringLiteral("theme.xml");
    themes->LoadThemes(basLibCommon::gstrPath[0] + QStringLiteral("themes"));
    return themes;
}

} // namespace

cTheme *ChooseTheme(const cThemesCollection &themes, const QString &styleId)
{
    if (cTheme *t = themes.Theme(styleId))
        return t;
    const QList<cTheme *> all = themes.Themes();
    return all.isEmpty() ? nullptr : all.first();
}

void ApplyDeskTheme(frmCircMain *w)
{
    // the theme of the last login goes with its collection
    gobjCurTheme = nullptr;
    gobjThemes.reset();
    // When reading throws, the assignment never happens and the pointer stays empty, which the
    // next test catches.
    ignoringErrors([] { gobjThemes = readThemes(); });
    if (!gobjThemes)
        return;
    ignoringErrors([] { gobjCurTheme = ChooseTheme(*gobjThemes, gstrStyleID); });
    if (!gobjCurTheme)
        return;
    gstrStyleID = gobjCurTheme->ID;
    ignoringErrors([] { gobjCurTheme->LoadTheme(); });
    // Has a guard of its own, so it runs even when LoadTheme threw.
    ignoringErrors([] { gobjCurTheme->ApplyTheme(); });
    if (w)
        w->update();
}

void ApplyThemeToWindow(QWidget *window)
{
    // a theme may call the window's theme control, which would apply the theme again
    static bool applying = false;
    if (!window || applying)
        return;
    applying = true;
    // The destructor clears the flag on each way out, a passing ProgramEnded included; a flag left
    // set would turn all later calls away.
    struct Done {
        ~Done() { applying = false; }
    } done;
    // One guard covers the whole chain here: when LoadTheme throws, ApplyTheme is skipped.
    ignoringErrors([window] {
        const QString styleId = !gstrStyleID.isEmpty()
                                    ? gstrStyleID
                                    : platform::GetSetting(QStringLiteral("zovi"), QStringLiteral("Settings"),
                                                           QStringLiteral("StyleID"), QStringLiteral("DefaultTheme"));
        const std::unique_ptr<cThemesCollection> themes = readThemes();
        if (cTheme *theme = ChooseTheme(*themes, styleId)) {
            theme->LoadTheme();
            theme->ApplyTheme(window);
            window->update();
        }
    });
}

}
