#pragma once
// What the add-in and theme managers share: a tool bar of keyed buttons, a tree of packages with an
// image list by key, the busy strip over the tree's first row (a piece moving on a 20 ms timer while an
// install runs, with a placeholder node "Default"), the corner grip and the package installer.
#include <QHash>
#include <QIcon>
#include <QPushButton>
#include <QStyle>
#include <QWidget>

#include <functional>
#include <initializer_list>

class QAction;
class QGridLayout;
class QLabel;
class QTimer;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class cUnzip;

namespace platform {
enum class BoxIcon;
}

class PackageWindow : public QWidget {
    Q_OBJECT
public:
    virtual void tvTree_NodeClick(QTreeWidgetItem *node) = 0;
    // A click that comes while an install runs is ignored (with a beep).
    void tbStandard_ButtonClick(const QString &key);
    void tmProcess_Timer();
    QPushButton *button(const QString &key) const { return m_buttons.value(key); }
    // A node's key and its image's key.
    static QString nodeKey(const QTreeWidgetItem *node);
    static QString imageKey(const QTreeWidgetItem *node);

    QTreeWidget *tvTree = nullptr;
    QToolBar *tbStandard = nullptr;
    QWidget *picProcess = nullptr;
    QLabel *imgProcess = nullptr;
    QTimer *tmProcess = nullptr;
    cUnzip *m_cUnzip = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblDesc = nullptr;
    QLabel *imgShow = nullptr;
    QLabel *lblGetOther = nullptr;

    // Opens the maker's page of more packages.
    void lblGetOther_Click();

protected:
    struct ToolButton {
        const char *caption, *key;
        QStyle::StandardPixmap icon;
    };
    static constexpr int kKeyRole = Qt::UserRole;
    static constexpr int kImageRole = Qt::UserRole + 1;

    PackageWindow(QWidget *owner, const QString &name, const QString &title);
    virtual void buttonClick(const QString &key) = 0;

    // Takes one unpacked package in by its manifest's path and answers its new node (which is then
    // selected), nullptr when the manifest does not read as a package. Throws InstallStopped to end
    // the install (a package of an ID already there), with the text of the box that says why.
    using ManifestTaker = std::function<QTreeWidgetItem *(const QString &manifest)>;
    struct InstallStopped {
        QString why;
    };
    // Installs the packages of an archive into folder, each in a folder of its own right below it that
    // holds a manifest named configFile (in any letter case). An archive without one, or with one at its
    // root or deeper, is refused with invalidText before anything is unpacked; a manifest that take
    // refuses is reported the same way and its folder is not kept. An install that stops (an ID already
    // there, a damaged package, a folder of that name already there) takes back every package it took
    // in and every folder it made: what was there before stays untouched.
    void installPackage(const QString &package, const QString &folder, const QString &configFile,
                        const QString &invalidText, const ManifestTaker &take);
    // Takes a package that an install took in out again: out of the collection, and its node out of the tree.
    virtual void dropNode(QTreeWidgetItem *node) = 0;
    void buildToolbar(std::initializer_list<ToolButton> buttons);
    void buildTree();
    // The information panel "picInfo", its rows made by infoRow: a caption and a value label.
    QWidget *infoPanel(QGridLayout *&rows);
    QLabel *infoRow(QGridLayout *rows, int row, const QString &caption, const char *name, bool wrap = false);
    // The preview imgShow (inside a panel "picShow" when framed), the link to the maker's page of more
    // packages below, and the layout: the tool bar, the tree at the left and the information panel
    // over the preview at the right.
    void buildBody(QWidget *info, bool framed, const QString &linkText, const QString &page);
    // Selects and shows the first node; false (and the keyed buttons off) when the tree is empty.
    bool showFirstNode(std::initializer_list<const char *> offWhenEmpty);
    // After the layout: the busy strip over the tree, its timer, the corner grip and the unpacker.
    void buildBusyStrip();
    void ShowProgress();
    void HideProgress();
    // The node's image by key, "Default" when the image list has none of that key.
    void setNodeImage(QTreeWidgetItem *node, const QString &key);
    void resizeEvent(QResizeEvent *event) override;
    static int box(const QString &title, const QString &text, platform::BoxIcon icon, bool okCancel = false);

    QHash<QString, QPushButton *> m_buttons;
    QHash<QString, QIcon> m_images;  // the tree's image list, by key
    QWidget *m_corner = nullptr;
    bool m_installing = false;
    QString m_morePage;
};
