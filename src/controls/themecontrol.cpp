/*
 * Keeps one theme function for the whole program in a function-local static; any ThemeControl
 * asked to apply the theme hands its top-level window to it.
 */
#include "controls/themecontrol.h"

namespace controls {

namespace {
ThemeControl::Applier& applier()
{
    static ThemeControl::Applier a;
    return a;
}
} // namespace

ThemeControl::ThemeControl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("themeMain"));
    setVisible(false);
}

void ThemeControl::applyCurrentTheme()
{
    if (applier())
        applier()(window());
}

void ThemeControl::registerApplier(Applier a)
{
    applier() = std::move(a);
}

} // namespace controls
