#pragma once
// The theme control each themed window carries (objectName "themeMain"). It never shows. Until the
// theme engine registers how a theme is applied, asking it to apply the current theme does nothing.

#include "controls/legacycontrol.h"

#include <QWidget>
#include <functional>

namespace controls {

class ThemeControl : public QWidget, public LegacyControl {
    Q_OBJECT
public:
    explicit ThemeControl(QWidget* parent = nullptr);
    QString typeName() const override { return QStringLiteral("csCtrlTheme"); }

    // Applies the current theme to the window holding this control.
    Q_INVOKABLE void applyCurrentTheme();

    using Applier = std::function<void(QWidget* window)>;
    static void registerApplier(Applier applier);   // an empty applier unregisters
};

} // namespace controls
