#pragma once
// "插件管理器": the add-ins of the running program, installing packages (*.hpz) into the add-ins
// folder (taken into use at the next login), marking add-ins for removal at close, running an
// add-in's option command. Modeless, owned by the desk; it works on addins::gobjAddins.
#include <QHash>
#include <QIcon>
#include <QWidget>

class QAction;
class QLabel;
class QTimer;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class cAddin;
class cUnzip;

class frmAddinManager : public QWidget {
    Q_OBJECT
public:
    // The one window, made on first use as a window of owner.
    static frmAddinManager *instance(QWidget *owner = nullptr);
    static void unload();

    // Fills the tree from the collection and shows the first add-in.
    void LoadAddinTree();

    void tvTree_NodeClick(QTreeWidgetItem *node);
    void tbStandard_ButtonClick(const QString &key);  // "Install", "UnInstall", "Upgrade", "Option"
    void tmProcess_Timer();
    void lblGetOther_Click();
    QAction *button(const QString &key) const { return m_buttons.value(key); }
    // A node's key ("K" + the add-in's ID, "Default" for the busy node) and its image's key.
    static QString nodeKey(const QTreeWidgetItem *node);
    static QString imageKey(const QTreeWidgetItem *node);

    QTreeWidget *tvTree = nullptr;
    QToolBar *tbStandard = nullptr;
    QLabel *lblProvider = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblDesc = nullptr;
    QLabel *imgShow = nullptr;
    QWidget *picProcess = nullptr;
    QLabel *imgProcess = nullptr;
    QTimer *tmProcess = nullptr;
    QLabel *lblGetOther = nullptr;
    cUnzip *m_cUnzip = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    explicit frmAddinManager(QWidget *owner);
    void InstallAddin();
    void UninstallAddin();
    void ShowAddinOption();
    void ShowProgress();
    void HideProgress();
    cAddin *addinOf(const QTreeWidgetItem *node) const;
    QTreeWidgetItem *addNode(const cAddin *addin);
    void setNodeImage(QTreeWidgetItem *node, const QString &key);

    QHash<QString, QAction *> m_buttons;
    QHash<QString, QIcon> m_images;  // the tree's image list, by key
    QWidget *m_corner = nullptr;
    bool m_installing = false;  // a click that comes while an install runs is ignored
};
