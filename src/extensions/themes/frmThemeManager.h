#pragma once
// "主题管理器": the installed themes of the desk, their description, version and preview; installing
// theme packages (*.htz) into the themes folder, uninstalling a theme (its folder deleted at once) and
// applying another one. Modeless, owned by the desk; works on themes::gobjThemes and the current theme.
#include "extensions/packages/packagewindow.h"

class QLabel;
class cTheme;

class frmThemeManager : public PackageWindow {
    Q_OBJECT
public:
    // The one window, made on first use as a window of owner.
    static frmThemeManager *instance(QWidget *owner = nullptr);
    static frmThemeManager *existing();
    static void unload();

    // Fills the tree from the collection and shows the first theme.
    void LoadThemeTree();

    // A node's key is "A" + ID for the current theme, "K" + ID for the others, "Default" for the busy
    // node; its image's key is "K" + ID.
    void tvTree_NodeClick(QTreeWidgetItem *node) override;

private:
    explicit frmThemeManager(QWidget *owner);
    void buttonClick(const QString &key) override;  // "Install", "UnInstall", "Upgrade", "Apply"
    void dropNode(QTreeWidgetItem *node) override;
    void InstallTheme();
    void UninstallTheme();
    void ApplySelectedTheme();
    cTheme *themeOf(const QTreeWidgetItem *node) const;
    QTreeWidgetItem *addNode(const cTheme *theme);
};
