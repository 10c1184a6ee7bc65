/*
 * Shows the add-ins in a tree and lets the user install one, mark one for removal or run its
 * option command. Tree nodes hold keys and no pointers, so each action goes from the node through
 * addinOf to the collection. Status carries the outcome from one action to the next: installing
 * sets 0, uninstalling sets 2, and tvTree_NodeClick turns it into text and button states.
 */
#include "extensions/addins/frmAddinManager.h"
#include "extensions/addins/addindesk.h"
#include "extensions/packages/cUnzip.h"
#include "platform/filedialog.h"
#include "platform/modal.h"
#include "platform/process.h"
#include "platform/sound.h"
#include "runtime/basLibCommon.h"
#include "runtime/fileutil.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

using addins::gobjAddins;

namespace {

// The maker's page of add-ins, beside the desk's own addresses.
const char *kAddinsPage = "http://www.tarvex.cn/addins.php";
const QString kTitle = QStringLiteral("zovi");
// Empties itself when the window is destroyed, by unload or by its owner, so instance does not
// hand out a dead pointer.
QPointer<frmAddinManager> g_instance;

} // namespace

frmAddinManager *frmAddinManager::instance(QWidget *owner)
{
    // The owner counts only when the window is made; later calls return the existing one whatever
    // they pass.
    if (!g_instance)
        g_instance = new frmAddinManager(owner);
    return g_instance;
}

void frmAddinManager::unload()
{
    delete g_instance.data();
}

frmAddinManager::frmAddinManager(QWidget *owner)
    : PackageWindow(owner, QStringLiteral("frmAddinManager"), QStringLiteral("插件管理器"))
{
    QStyle *st = style();
    m_images.insert(QStringLiteral("Default"), st->standardIcon(QStyle::SP_FileIcon));
    m_images.insert(QStringLiteral("Uninstall"), st->standardIcon(QStyle::SP_TrashIcon));

    buildToolbar({{"安装插件", "Install", QStyle::SP_DialogOpenButton},
                  {"卸载插件", "UnInstall", QStyle::SP_TrashIcon},
                  {"检查更新", "Upgrade", QStyle::SP_BrowserReload},
                  {"插件选项", "Option", QStyle::SP_DialogApplyButton}});
    buildTree();

    QGridLayout *rows = nullptr;
    QWidget *picInfo = infoPanel(rows);
    lblProvider = infoRow(rows, 0, QStringLiteral("提供者："), "lblProvider");
    lblVersion = infoRow(rows, 1, QStringLiteral("版本："), "lblVersion");
    lblDesc = infoRow(rows, 2, QStringLiteral("描述："), "lblDesc", true);
    buildBody(picInfo, false, QStringLiteral("获取更多的插件"), QLatin1String(kAddinsPage));
    for (const char *key : {"UnInstall", "Upgrade", "Option"})
        m_buttons.value(QLatin1String(key))->setEnabled(false);
}

// Turns a node's key back into its add-in: "Kdemo" gives the ID "demo". The result is null without
// a collection, for a key shorter than two characters and for "Default", so callers must test it.
cAddin *frmAddinManager::addinOf(const QTreeWidgetItem *node) const
{
    const QString key = nodeKey(node);
    if (!gobjAddins || key.size() < 2 || key == QLatin1String("Default"))
        return nullptr;
    return gobjAddins->Addin(key.mid(1));
}

QTreeWidgetItem *frmAddinManager::addNode(const cAddin *addin)
{
    // The tree is refilled at each LoadAddinTree while m_images stays, so a picture is added just
    // once per ID. The "K" prefix keeps an ID such as "Default" apart from the fixed image keys.
    if (!addin->DemoIcon.isNull() && !m_images.contains(QStringLiteral("K") + addin->ID))
        m_images.insert(QStringLiteral("K") + addin->ID, QIcon(addin->DemoIcon));
    auto *node = new QTreeWidgetItem(tvTree, QStringList{addin->Name});
    node->setData(0, kKeyRole, QStringLiteral("K") + addin->ID);
    setNodeImage(node, QStringLiteral("K") + addin->ID);
    return node;
}

void frmAddinManager::LoadAddinTree()
{
    if (!gobjAddins || gobjAddins->Addins().isEmpty())
        return;
    tvTree->clear();
    for (const cAddin *a : gobjAddins->Addins())
        addNode(a);
    showFirstNode({"UnInstall", "Upgrade", "Option"});
}

void frmAddinManager::tvTree_NodeClick(QTreeWidgetItem *node)
{
    const cAddin *addin = addinOf(node);
    if (!addin) {
        m_buttons.value(QStringLiteral("UnInstall"))->setEnabled(false);
        m_buttons.value(QStringLiteral("Option"))->setEnabled(false);
        return;
    }
    lblVersion->setText(addin->Version);
    lblProvider->setText(addin->Provider);
    imgShow->setPixmap(addin->DemoPic);
    imgShow->repaint();
    bool uninstall = true, option = false;
    // A new add-in (0) can still be marked for removal, one already marked (2) cannot be marked
    // again, and the option command is offered just for the remaining states, when the add-in has
    // one.
    switch (addin->Status) {
    case 0:
        lblDesc->setText(QStringLiteral("此插件将在您下次运行 [") + kTitle + QStringLiteral("] 时启用"));
        break;
    case 2:
        lblDesc->setText(QStringLiteral("此插件将在您关闭 [") + kTitle + QStringLiteral("] 时卸载"));
        uninstall = false;
        break;
    default:
        lblDesc->setText(addin->Description);
        option = addin->AddinOption != nullptr;
    }
    m_buttons.value(QStringLiteral("UnInstall"))->setEnabled(uninstall);
    m_buttons.value(QStringLiteral("Option"))->setEnabled(option);
}

void frmAddinManager::buttonClick(const QString &key)
{
    if (key == QLatin1String("Install"))
        InstallAddin();
    else if (key == QLatin1String("UnInstall"))
        UninstallAddin();
    else if (key == QLatin1String("Option"))
        ShowAddinOption();
}

void frmAddinManager::InstallAddin()
{
    if (!gobjAddins)
        return;
    // The filter is a run of label and pattern pairs, each text closed by a null character.
    const QString package = platform::showOpenFileDialog(this, QStringLiteral("选择要安装的插件"),
                                                         QStringLiteral("插件文件 (*.hpz)") + QChar(0) + QStringLiteral("*.hpz") + QChar(0)
                                                             + QStringLiteral("所有文件(*.*)") + QChar(0) + QStringLiteral("*.*") + QChar(0),
                                                         QString());
    if (package.isEmpty())
        return;
    if (box(QStringLiteral("确定"), QStringLiteral("是否确定从") + package + QStringLiteral("中安装插件？"),
            platform::BoxIcon::Question, true) != 1)
        return;
    // The callback is handed the manifest: it returns the new node, returns null when the manifest
    // does not initialize, or throws InstallStopped when the collection refuses the add-in.
    installPackage(package, gobjAddins->Path, gobjAddins->ConfigFile, QStringLiteral("插件文件无效！"),
                   [this](const QString &manifest) -> QTreeWidgetItem * {
                       auto addin = std::make_unique<cAddin>();
                       if (addin->Initialize(manifest, false) != 0)
                           return nullptr;
                       addin->Status = 0;
                       // Pointer and ID are taken before the move, which leaves addin empty; the
                       // pointer is used only after Add has accepted the object.
                       cAddin *added = addin.get();
                       const QString id = addin->ID;
                       if (!gobjAddins->Add(std::move(addin)))
                           throw InstallStopped{QStringLiteral("插件 ") + id + QStringLiteral(" 已安装，安装中止！")};
                       return addNode(added);
                   });
}

void frmAddinManager::UninstallAddin()
{
    QTreeWidgetItem *node = tvTree->currentItem();
    if (!node)
        return;
    const QString text = node->text(0);
    if (box(QStringLiteral("卸载 ") + text,
            QStringLiteral("如果您卸载 ") + text + QStringLiteral("，那就不能再使用它提供的功能，您确定要卸载 ") + text
                + QStringLiteral(" 吗？"),
            platform::BoxIcon::Question, true) != 1)
        return;
    if (cAddin *addin = addinOf(node)) {
        // Only the mark is set here; the add-in stays in the collection. The click handler is then
        // run by hand, so that the text changes and the UnInstall button goes off.
        addin->Status = 2;
        setNodeImage(node, QStringLiteral("Uninstall"));
        tvTree_NodeClick(node);
    }
}

void frmAddinManager::ShowAddinOption()
{
    const cAddin *addin = addinOf(tvTree->currentItem());
    if (addin && addin->AddinOption && gobjAddins)
        gobjAddins->ExcuteExtenShortcut(addin->AddinOption->ClassName, addin->AddinOption->ShortCut);
}

void frmAddinManager::dropNode(QTreeWidgetItem *node)
{
    // The add-in is found through the node's key, so it has to be removed before the node is
    // deleted.
    if (auto *package = addinOf(node); package && gobjAddins)
        gobjAddins->Remove(package);
    delete node;
}
