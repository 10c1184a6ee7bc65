#pragma once
// "主题管理器": the installed themes of the desk, their description, version and preview; installing
// theme packages (*.htz) into the themes folder, uninstalling a theme (its folder deleted at once) and
// applying another one. Modeless, owned by the desk; works on themes::gobjThemes and the current theme.
#include <QHash>
#include <QIcon>
#include <QWidget>

class QAction;
class QLabel;
class QTimer;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class cTheme;
class cUnzip;

class frmThemeManager : public QWidget {
    Q_OBJECT
public:
    // The one window, made on first use as a window of owner.
    static frmThemeManager *instance(QWidget *owner = nullptr);
    static frmThemeManager *existing();
    static void unload();

    // Fills the tree from the collection and shows the first theme.
    void LoadThemeTree();

    void tvTree_NodeClick(QTreeWidgetItem *node);
    void tbStandard_ButtonClick(const QString &key);  // "Install", "UnInstall", "Upgrade", "Apply"
    void tmProcess_Timer();
    void lblGetOther_Click();
    QAction *button(const QString &key) const { return m_buttons.value(key); }
    // A node's key ("A" + ID for the current theme, "K" + ID for the others, "Default" for the busy
    // node) and the key of its picture.
    static QString nodeKey(const QTreeWidgetItem *node);
    static QString imageKey(const QTreeWidgetItem *node);

    QTreeWidget *tvTree = nullptr;
    QToolBar *tbStandard = nullptr;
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
    explicit frmThemeManager(QWidget *owner);
    void InstallTheme();
    void UninstallTheme();
    void ApplySelectedTheme();
    void ShowProgress();
    void HideProgress();
    cTheme *themeOf(const QTreeWidgetItem *node) const;
    QTreeWidgetItem *addNode(const cTheme *theme);

    QHash<QString, QAction *> m_buttons;
    QHash<QString, QIcon> m_images;  // the tree's image list, by key
    QWidget *m_corner = nullptr;
    bool m_installing = false;  // a click that comes while an install runs is ignored
};
