#pragma once
// What the add-in and theme managers share: a tool bar of keyed buttons, a tree of packages with an
// image list by key, the busy strip over the tree's first row (a piece moving on a 20 ms timer while an
// install runs, with a placeholder node "Default"), the corner grip and the package unpacker.
#include <QHash>
#include <QIcon>
#include <QStyle>
#include <QWidget>

#include <initializer_list>

class QAction;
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
    virtual void tbStandard_ButtonClick(const QString &key) = 0;
    void tmProcess_Timer();
    QAction *button(const QString &key) const { return m_buttons.value(key); }
    // A node's key and its image's key.
    static QString nodeKey(const QTreeWidgetItem *node);
    static QString imageKey(const QTreeWidgetItem *node);

    QTreeWidget *tvTree = nullptr;
    QToolBar *tbStandard = nullptr;
    QWidget *picProcess = nullptr;
    QLabel *imgProcess = nullptr;
    QTimer *tmProcess = nullptr;
    cUnzip *m_cUnzip = nullptr;

protected:
    struct ToolButton {
        const char *caption, *key;
        QStyle::StandardPixmap icon;
    };
    static constexpr int kKeyRole = Qt::UserRole;
    static constexpr int kImageRole = Qt::UserRole + 1;

    PackageWindow(QWidget *owner, const QString &name, const QString &title);
    void buildToolbar(std::initializer_list<ToolButton> buttons);
    void buildTree();
    // After the layout: the busy strip over the tree, its timer, the corner grip and the unpacker.
    void buildBusyStrip();
    void ShowProgress();
    void HideProgress();
    // The node's image by key, "Default" when the image list has none of that key.
    void setNodeImage(QTreeWidgetItem *node, const QString &key);
    void resizeEvent(QResizeEvent *event) override;
    static int box(const QString &title, const QString &text, platform::BoxIcon icon, bool okCancel = false);

    QHash<QString, QAction *> m_buttons;
    QHash<QString, QIcon> m_images;  // the tree's image list, by key
    QWidget *m_corner = nullptr;
};
