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
QPointer<frmThemeManager> g_instance;

struct InstallStopped {};

} // namespace

frmThemeManager *frmThemeManager::instance(QWidget *owner)
{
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

    auto *picInfo = new QWidget(this);
    picInfo->setObjectName(QStringLiteral("picInfo"));
    auto *info = new QGridLayout(picInfo);
    lblDesc = new QLabel(picInfo);
    lblDesc->setObjectName(QStringLiteral("lblDesc"));
    lblDesc->setWordWrap(true);
    lblVersion = new QLabel(picInfo);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    info->addWidget(new QLabel(QStringLiteral("描述："), picInfo), 0, 0, Qt::AlignTop);
    info->addWidget(lblDesc, 0, 1);
    info->addWidget(new QLabel(QStringLiteral("版本："), picInfo), 1, 0);
    info->addWidget(lblVersion, 1, 1);
    info->setColumnStretch(1, 1);

    auto *picShow = new QWidget(this);
    picShow->setObjectName(QStringLiteral("picShow"));
    imgShow = new QLabel(picShow);
    imgShow->setObjectName(QStringLiteral("imgShow"));
    imgShow->setAlignment(Qt::AlignCenter);
    imgShow->setMinimumHeight(120);
    auto *showLayout = new QVBoxLayout(picShow);
    showLayout->setContentsMargins(0, 0, 0, 0);
    showLayout->addWidget(imgShow);

    lblGetOther = new QLabel(QStringLiteral("<a href=\"#\">获取更多的主题</a>"), this);
    lblGetOther->setObjectName(QStringLiteral("lblGetOther"));
    connect(lblGetOther, &QLabel::linkActivated, this, [this] { lblGetOther_Click(); });

    auto *right = new QVBoxLayout;
    right->addWidget(picInfo);
    right->addWidget(picShow, 1);
    auto *body = new QHBoxLayout;
    body->addWidget(tvTree, 2);
    body->addLayout(right, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tbStandard);
    layout->addLayout(body, 1);
    layout->addWidget(lblGetOther);

    buildBusyStrip();
}

cTheme *frmThemeManager::themeOf(const QTreeWidgetItem *node) const
{
    const QString key = nodeKey(node);
    if (!gobjThemes || key.size() < 2 || key == QLatin1String("Default"))
        return nullptr;
    return gobjThemes->Theme(key.mid(1));
}

QTreeWidgetItem *frmThemeManager::addNode(const cTheme *theme)
{
    const QString imageKey = QStringLiteral("K") + theme->ID;
    if (!theme->DemoIcon.isNull())
        m_images.insert(imageKey, QIcon(theme->DemoIcon));
    const bool current = theme->ID == gstrStyleID;
    auto *node = new QTreeWidgetItem(tvTree, QStringList{current ? theme->Name + QStringLiteral("(当前应用主题)") : theme->Name});
    node->setData(0, kKeyRole, (current ? QStringLiteral("A") : QStringLiteral("K")) + theme->ID);
    setNodeImage(node, imageKey);
    return node;
}

void frmThemeManager::LoadThemeTree()
{
    tvTree->clear();
    const QIcon defaultImage = m_images.value(QStringLiteral("Default"));
    m_images.clear();
    m_images.insert(QStringLiteral("Default"), defaultImage);
    if (gobjThemes)
        for (const cTheme *t : gobjThemes->Themes())
            addNode(t);
    if (tvTree->topLevelItemCount() == 0) {
        for (const char *key : {"UnInstall", "Upgrade", "Apply"})
            m_buttons.value(QLatin1String(key))->setEnabled(false);
        lblVersion->clear();
        lblDesc->clear();
        imgShow->clear();
        return;
    }
    QTreeWidgetItem *first = tvTree->topLevelItem(0);
    tvTree_NodeClick(first);
    tvTree->setCurrentItem(first);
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
    m_buttons.value(QStringLiteral("UnInstall"))->setEnabled(tvTree->topLevelItemCount() > 1 && !current);
    m_buttons.value(QStringLiteral("Apply"))->setEnabled(!current);
}

void frmThemeManager::tbStandard_ButtonClick(const QString &key)
{
    if (m_installing) {
        platform::beep();
        return;
    }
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
    const QString package = platform::showOpenFileDialog(this, QStringLiteral("选择要安装的界面主题"),
                                                         QStringLiteral("主题文件 (*.htz)") + QChar(0) + QStringLiteral("*.htz") + QChar(0)
                                                             + QStringLiteral("所有文件(*.*)") + QChar(0) + QStringLiteral("*.*") + QChar(0),
                                                         QString());
    if (package.isEmpty())
        return;
    if (box(QStringLiteral("确定"), QStringLiteral("是否确定从 ") + package + QStringLiteral(" 中安装界面主题？"),
            platform::BoxIcon::Question, true) != 1)
        return;
    m_installing = true;
    struct Done {
        frmThemeManager *w;
        ~Done() { w->m_installing = false; }
    } done{this};
    try {
        ShowProgress();
        const QString config = gobjThemes->ConfigFile;
        m_cUnzip->setZipFile(package);
        m_cUnzip->Directory();
        QStringList folders;
        const int n = m_cUnzip->GetFilePath(config, folders);
        // a manifest at the archive's root would make the themes folder itself the theme's folder
        if (n == 0 || folders.mid(1).contains(QString())) {
            HideProgress();
            box(QStringLiteral("错误提示"), QStringLiteral("界面主题文件无效！"), platform::BoxIcon::Error);
            return;
        }
        m_cUnzip->UnzipFolder = gobjThemes->Path;
        m_cUnzip->UseFolderNames = true;
        m_cUnzip->Unzip();
        HideProgress();
        for (int i = 1; i <= n; ++i) {
            const QString manifest = mUtility::SetPathSlash(gobjThemes->Path, true) + mUtility::SetPathSlash(folders[i], true) + config;
            auto theme = std::make_unique<cTheme>();
            if (!theme->Initialize(manifest))
                continue;
            cTheme *added = theme.get();
            if (!gobjThemes->Add(std::move(theme)))
                throw InstallStopped{};  // an ID already there: the install ends
            QTreeWidgetItem *node = addNode(added);
            tvTree->setCurrentItem(node);
            tvTree_NodeClick(node);
        }
    } catch (const basLibCommon::ProgramEnded &) {
        throw;
    } catch (...) {
        HideProgress();
        basLibCommon::ShowDbError();
    }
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
    if (!theme || theme == gobjCurTheme)
        return;
    try {
        const QString themesFolder = QFileInfo(basLibCommon::LocalPath(gobjThemes->Path)).canonicalFilePath();
        const QString folder = QFileInfo(basLibCommon::LocalPath(mUtility::SetPathSlash(theme->ThemePath, false))).canonicalFilePath();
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
    gstrStyleID = nodeKey(node).mid(1);
    gobjCurTheme = gobjThemes->Theme(gstrStyleID);
    if (!gobjCurTheme) {
        box(QStringLiteral("提示"), QStringLiteral("选定主题应用失败！"), platform::BoxIcon::Error);
        gobjCurTheme = themes::ChooseTheme(*gobjThemes, QString());
        if (gobjCurTheme)
            gstrStyleID = gobjCurTheme->ID;
    }
    if (gobjCurTheme) {
        gobjCurTheme->LoadTheme();
        gobjCurTheme->ApplyTheme();
    }
    LoadThemeTree();
}

void frmThemeManager::lblGetOther_Click()
{
    platform::openWithDesktop(QLatin1String(kThemesPage));
}
