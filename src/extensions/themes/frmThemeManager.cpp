/*
 * Shows the themes of gobjThemes in a tree and installs, removes or applies the one chosen there.
 * Node keys tie the tree to the collection: the first character tells the applied theme from the
 * others, the rest is the ID, and themeOf turns a key back into a theme. Applying changes the
 * globals gobjCurTheme and gstrStyleID together and then rebuilds the tree, because keys and marks
 * are fixed when a node is made.
 */
#include "extensions/themes/frmThemeManager.h"
#include "desk/deskglobals.h"
#include "extensions/packages/cUnzip.h"
#include "extensions/themes/themedesk.h"
#include "platform/filedialog.h"
#include "platform/modal.h"
#include "platform/process.h"
#include "platform/sound.h"
#include "runtime/basLibCommon.h"
#include "runtime/fileutil.h"

#include <QAction>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

using themes::gobjCurTheme;
using themes::gobjThemes;
using basZE1Main::gstrStyleID;

namespace {

// The maker's page of themes, beside the desk's own addresses.
const char *kThemesPage = "http://www.tarvex.cn/themes.php";
// Becomes null by itself when the window is destroyed, whether by unload or along with its owner,
// so instance can then make a new one.
QPointer<frmThemeManager> g_instance;

} // namespace

frmThemeManager *frmThemeManager::instance(QWidget *owner)
{
    // The owner counts only for the call that creates the window; later calls get the existing one
    // with its first owner.
    if (!g_instance)
        g_instance = new frmThemeManager(owner);
    return g_instance;
}

frmThemeManager *frmThemeManager::existing()
{
    return g_instance;
}

void frmThemeManager::unload()
{
    delete g_instance.data();
}

frmThemeManager::frmThemeManager(QWidget *owner)
    : PackageWindow(owner, QStringLiteral("frmThemeManager"), QStringLiteral("主题管理器"))
{
    m_images.insert(QStringLiteral("Default"), style()->standardIcon(QStyle::SP_DesktopIcon));

    buildToolbar({{"安装主题", "Install", QStyle::SP_DialogOpenButton},
                  {"卸载主题", "UnInstall", QStyle::SP_TrashIcon},
                  {"检查更新", "Upgrade", QStyle::SP_BrowserReload},
                  {"应用主题", "Apply", QStyle::SP_DialogApplyButton}});
    // no theme names an upgrade this program could carry out
    m_buttons.value(QStringLiteral("Upgrade"))->setEnabled(false);

    buildTree();

    QGridLayout *rows = nullptr;
    QWidget *picInfo = infoPanel(rows);
    lblDesc = infoRow(rows, 0, QStringLiteral("描述："), "lblDesc", true);
    lblVersion = infoRow(rows, 1, QStringLiteral("版本："), "lblVersion");
    buildBody(picInfo, true, QStringLiteral("获取更多的主题"), QLatin1String(kThemesPage));
}

cTheme *frmThemeManager::themeOf(const QTreeWidgetItem *node) const
{
    const QString key = nodeKey(node);
    // "Default" has to be excluded by name: cut like the other keys it would be looked up as the
    // ID "efault".
    if (!gobjThemes || key.size() < 2 || key == QLatin1String("Default"))
        return nullptr;
    return gobjThemes->Theme(key.mid(1));
}

QTreeWidgetItem *frmThemeManager::addNode(const cTheme *theme)
{
    // Begins with "K" for the applied theme too, so the image key does not change with what is
    // applied.
    const QString imageKey = QStringLiteral("K") + theme->ID;
    if (!theme->DemoIcon.isNull())
        m_images.insert(imageKey, QIcon(theme->DemoIcon));
    // the mark goes to the theme applied: on a desk without themes the stored ID names none, and a
    // theme of that ID installed later is not applied until staff apply it
    const bool current = gobjCurTheme && theme == gobjCurTheme;
    auto *node = new QTreeWidgetItem(tvTree, QStringList{current ? theme->Name + QStringLiteral("(当前应用主题)") : theme->Name});
    node->setData(0, kKeyRole, (current ? QStringLiteral("A") : QStringLiteral("K")) + theme->ID);
    setNodeImage(node, imageKey);
    return node;
}

void frmThemeManager::LoadThemeTree()
{
    tvTree->clear();
    // Saved across the clearing, which drops the icons of themes no longer in the collection.
    const QIcon defaultImage = m_images.value(QStringLiteral("Default"));
    m_images.clear();
    m_images.insert(QStringLiteral("Default"), defaultImage);
    if (gobjThemes)
        for (const cTheme *t : gobjThemes->Themes())
            addNode(t);
    if (!showFirstNode({"UnInstall", "Upgrade", "Apply"})) {
        lblVersion->clear();
        lblDesc->clear();
        imgShow->clear();
    }
}

void frmThemeManager::tvTree_NodeClick(QTreeWidgetItem *node)
{
    const cTheme *theme = themeOf(node);
    if (!theme)
        return;
    lblVersion->setText(theme->Version);
    lblDesc->setText(theme->Description);
    imgShow->setPixmap(theme->DemoPic);
    imgShow->repaint();
    const bool current = nodeKey(node).startsWith(u'A');
    // Uninstalling is offered only while there is more than one node and the chosen theme is not
    // the applied one.
    m_buttons.value(QStringLiteral("UnInstall"))->setEnabled(tvTree->topLevelItemCount() > 1 && !current);
    m_buttons.value(QStringLiteral("Apply"))->setEnabled(!current);
}

void frmThemeManager::buttonClick(const QString &key)
{
    if (key == QLatin1String("Install"))
        InstallTheme();
    else if (key == QLatin1String("UnInstall"))
        UninstallTheme();
    else if (key == QLatin1String("Apply"))
        ApplySelectedTheme();
}

void frmThemeManager::InstallTheme()
{
    if (!gobjThemes)
        return;
    // The filter is a run of label and pattern pairs, each part ended by a null character.
    const QString package = platform::showOpenFileDialog(this, QStringLiteral("选择要安装的界面主题"),
                                                         QStringLiteral("主题文件 (*.htz)") + QChar(0) + QStringLiteral("*.htz") + QChar(0)
                                                             + QStringLiteral("所有文件(*.*)") + QChar(0) + QStringLiteral("*.*") + QChar(0),
                                                         QString());
    if (package.isEmpty())
        return;
    if (box(QStringLiteral("确定"), QStringLiteral("是否确定从 ") + package + QStringLiteral(" 中安装界面主题？"),
            platform::BoxIcon::Question, true) != 1)
        return;
    installPackage(package, gobjThemes->Path, gobjThemes->ConfigFile, QStringLiteral("界面主题文件无效！"),
                   [this](const QString &manifest) -> QTreeWidgetItem * {
                       auto theme = std::make_unique<cTheme>();
                       if (!theme->Initialize(manifest))
                           return nullptr;
                       // Pointer and ID are taken before the move, which leaves theme empty: the
                       // node needs the one, the message about a refused theme the other.
                       cTheme *added = theme.get();
                       const QString id = theme->ID;
                       // A refusal is raised as InstallStopped, with its own message, while a
                       // manifest that does not read returns null above.
                       if (!gobjThemes->Add(std::move(theme)))
                           throw InstallStopped{QStringLiteral("界面主题 ") + id + QStringLiteral(" 已安装，安装中止！")};
                       return addNode(added);
                   });
}

void frmThemeManager::UninstallTheme()
{
    QTreeWidgetItem *node = tvTree->currentItem();
    if (!node)
        return;
    if (nodeKey(node).startsWith(u'A')) {
        box(QStringLiteral("提示"), QStringLiteral("不能卸载当前应用主题！"), platform::BoxIcon::Error);
        m_buttons.value(QStringLiteral("UnInstall"))->setEnabled(false);
        return;
    }
    const QString text = node->text(0);
    if (box(QStringLiteral("卸载 ") + text, QStringLiteral("您确定要卸载界面主题 ") + text + QStringLiteral(" 吗？"),
            platform::BoxIcon::Question, true) != 1)
        return;
    cTheme *theme = themeOf(node);
    // Compares with the current theme itself, since the node's key only tells what was applied
    // when the tree was built.
    if (!theme || theme == gobjCurTheme)
        return;
    try {
        // Canonical paths have links and ".." resolved, so the comparison below sees the real
        // folders. They are empty for a folder that does not exist, and then nothing is deleted.
        const QString themesFolder = QFileInfo(basLibCommon::LocalPath(gobjThemes->Path)).canonicalFilePath();
        const QString folder = QFileInfo(basLibCommon::LocalPath(mUtility::SetPathSlash(theme->ThemePath, false))).canonicalFilePath();
        // The theme pointer is not used from here on; its folder had to be worked out before.
        gobjThemes->Remove(theme);
        // only a theme's own folder directly below the themes folder is ever deleted
        if (!folder.isEmpty() && !themesFolder.isEmpty() && folder != themesFolder && QFileInfo(folder).path() == themesFolder)
            mUtility::DeleteFolder(folder, true);
        LoadThemeTree();
    } catch (const basLibCommon::ProgramEnded &) {
        throw;
    } catch (...) {
        basLibCommon::ShowDbError();
    }
}

void frmThemeManager::ApplySelectedTheme()
{
    QTreeWidgetItem *node = tvTree->currentItem();
    if (!node || !gobjThemes)
        return;
    // Kept for the way back, should the chosen theme have no effect at all.
    cTheme *const previous = gobjCurTheme;
    const QString previousId = gstrStyleID;
    gstrStyleID = nodeKey(node).mid(1);
    gobjCurTheme = gobjThemes->Theme(gstrStyleID);
    if (!gobjCurTheme) {
        box(QStringLiteral("提示"), QStringLiteral("选定主题应用失败！"), platform::BoxIcon::Error);
        // The chosen ID is not in the collection, so ChooseTheme is asked with an empty ID, and
        // gstrStyleID follows the theme it returns.
        gobjCurTheme = themes::ChooseTheme(*gobjThemes, QString());
        if (gobjCurTheme)
            gstrStyleID = gobjCurTheme->ID;
    }
    if (gobjCurTheme) {
        // Even when this is false the targets read before the bad index remain, and they are
        // applied.
        const bool read = gobjCurTheme->LoadTheme();
        gobjCurTheme->ApplyTheme();
        // a theme whose every item was refused changed nothing: the theme before it stays the one applied
        if (gobjCurTheme->ItemsApplied() == 0 && (!read || gobjCurTheme->ItemsTried() > 0)) {
            box(QStringLiteral("提示"), QStringLiteral("选定主题应用失败！"), platform::BoxIcon::Error);
            gobjCurTheme = previous;
            gstrStyleID = previousId;
        }
    }
    LoadThemeTree();
}

void frmThemeManager::dropNode(QTreeWidgetItem *node)
{
    // The theme is found through the node's key, so the collection is dealt with before the node
    // is deleted.
    if (auto *package = themeOf(node); package && gobjThemes)
        gobjThemes->Remove(package);
    delete node;
}
