#pragma once
// "插件管理器": the add-ins of the running program, installing packages (*.hpz) into the add-ins
// folder (taken into use at the next login), marking add-ins for removal at close, running an
// add-in's option command. Modeless, owned by the desk; it works on addins::gobjAddins.
#include "extensions/packages/packagewindow.h"

class QLabel;
class cAddin;

class frmAddinManager : public PackageWindow {
    Q_OBJECT
public:
    // The one window, made on first use as a window of owner.
    static frmAddinManager *instance(QWidget *owner = nullptr);
    static void unload();

    // Fills the tree from the collection and shows the first add-in.
    void LoadAddinTree();

    // A node's key is "K" + the add-in's ID, "Default" for the busy node.
    void tvTree_NodeClick(QTreeWidgetItem *node) override;

    QLabel *lblProvider = nullptr;

private:
    explicit frmAddinManager(QWidget *owner);
    void buttonClick(const QString &key) override;  // "Install", "UnInstall", "Upgrade", "Option"
    void dropNode(QTreeWidgetItem *node) override;
    void InstallAddin();
    void UninstallAddin();
    void ShowAddinOption();
    cAddin *addinOf(const QTreeWidgetItem *node) const;
    QTreeWidgetItem *addNode(const cAddin *addin);
};
