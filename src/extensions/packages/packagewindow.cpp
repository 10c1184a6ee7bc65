/*
 * Builds the common parts of a package manager window and installs packages from an archive into a
 * packages folder. A derived window calls buildToolbar and buildTree first and then buildBody,
 * which lays the pieces out and ends with buildBusyStrip, because the strip lives inside the tree
 * and the unpacker is made there. Button presses pass through tbStandard_ButtonClick to the
 * derived buttonClick, and m_installing blocks them while installPackage is at work.
 * installPackage lists the archive, unpacks it into a temporary folder, moves each package folder
 * into place and hands its manifest to the caller's callback, which answers the new tree node.
 * What one install has added is noted as it goes, so that a stop can take it out again.
 */
#include "extensions/packages/packagewindow.h"
#include "dialogs/keptchoice.h"
#include "dialogs/keyedtoolbar.h"
#include "extensions/packages/cUnzip.h"
#include "platform/modal.h"
#include "platform/process.h"
#include "platform/sound.h"
#include "runtime/basLibCommon.h"
#include "runtime/workfolders.h"
#include "runtime/fileutil.h"
#include "runtime/raisederror.h"

#include <QAction>
#include <QGridLayout>
#include <QVBoxLayout>
#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QDir>
#include <QPushButton>
#include <QLabel>
#include <QSizeGrip>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

PackageWindow::PackageWindow(QWidget *owner, const QString &name, const QString &title)
    : QWidget(owner, Qt::Window)
{
    setObjectName(name);
    setWindowTitle(title);
    // Closing destroys the window, which is why installPackage holds a QPointer while it lets
    // events run.
    setAttribute(Qt::WA_DeleteOnClose);
    if (owner)
        setWindowIcon(owner->windowIcon());
    // The integer divisions give 480 by 360 pixels.
    resize(7200 / 15, 5400 / 15);
}

void PackageWindow::buildToolbar(std::initializer_list<ToolButton> buttons)
{
    tbStandard = new QToolBar(this);
    tbStandard->setObjectName(QStringLiteral("tbStandard"));
    tbStandard->setIconSize(QSize(24, 24));
    tbStandard->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // buttons, not actions: Tab reaches them and Return presses the one with the focus
    for (const ToolButton &b : buttons) {
        // The handler goes through tbStandard_ButtonClick and not straight to buttonClick,
        // otherwise a press during an install would get past the m_installing check.
        QPushButton *button = dialogs::addKeyedButton(tbStandard, {b.key, b.caption, ""},
                                                      [this](const QString &key) { tbStandard_ButtonClick(key); });
        button->setIcon(style()->standardIcon(b.icon));
        m_buttons.insert(QLatin1String(b.key), button);
    }
}

void PackageWindow::buildTree()
{
    tvTree = new QTreeWidget(this);
    tvTree->setObjectName(QStringLiteral("tvTree"));
    tvTree->setHeaderHidden(true);
    tvTree->setRootIsDecorated(false);
    tvTree->setIconSize(QSize(24, 24));
    // a click, the arrow keys and a typed letter show the node they choose, once; the buttons act on
    // the node shown chosen, which a Ctrl+click cannot unchoose
    dialogs::onChoice(tvTree, [this](const QModelIndex &index) {
        if (QTreeWidgetItem *node = tvTree->itemFromIndex(index))
            tvTree_NodeClick(node);
    });
}

void PackageWindow::buildBusyStrip()
{
    // The viewport is the parent, so the strip lies over the rows, and buildTree must have run
    // before. The geometry works out to x 28, y 5, width 160 and height 16, on the first row where
    // ShowProgress puts its placeholder.
    picProcess = new QWidget(tvTree->viewport());
    picProcess->setObjectName(QStringLiteral("picProcess"));
    picProcess->setGeometry(420 / 15, 75 / 15, 2400 / 15, 16);
    QList<QLabel *> ends;
    for (const char *end : {"imgProcessLeft", "imgProcessRight"}) {
        auto *piece = new QLabel(picProcess);
        piece->setObjectName(QLatin1String(end));
        // The list is still empty for the first piece, which goes to x 0; the second goes to 160 -
        // 4 = 156.
        piece->setGeometry(ends.isEmpty() ? 0 : picProcess->width() - 4, 0, 4, 16);
        piece->setStyleSheet(QStringLiteral("background: palette(mid)"));
        ends << piece;
    }
    imgProcess = new QLabel(picProcess);
    imgProcess->setObjectName(QStringLiteral("imgProcess"));
    imgProcess->setGeometry(0, 2, 30, 12);
    imgProcess->setStyleSheet(QStringLiteral("background: palette(highlight)"));
    imgProcess->hide();
    // The end pieces were made before the moving one and would lie beneath it; raised, they cover
    // it as it slides in and out at the edges.
    for (QLabel *end : ends)
        end->raise();
    picProcess->hide();
    tmProcess = new QTimer(this);
    tmProcess->setObjectName(QStringLiteral("tmProcess"));
    connect(tmProcess, &QTimer::timeout, this, &PackageWindow::tmProcess_Timer);

    m_corner = new QSizeGrip(this);
    m_corner->setObjectName(QStringLiteral("imgCorner"));

    // The window becomes the parent and so destroys the unpacker with itself.
    m_cUnzip = new cUnzip;
    m_cUnzip->setParent(this);
}

void PackageWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // m_corner is null until buildBusyStrip has run, and a resize may come before that. The grip
    // is in no layout, so it has to be moved to the corner by hand here.
    if (!isMinimized() && m_corner)
        m_corner->move(width() - m_corner->sizeHint().width(), height() - m_corner->sizeHint().height());
}

QString PackageWindow::nodeKey(const QTreeWidgetItem *node)
{
    return node ? node->data(0, kKeyRole).toString() : QString();
}

QString PackageWindow::imageKey(const QTreeWidgetItem *node)
{
    return node ? node->data(0, kImageRole).toString() : QString();
}

// The key stored is the one really used: for a key missing from m_images, imageKey answers
// "Default" afterwards, not the key asked for.
void PackageWindow::setNodeImage(QTreeWidgetItem *node, const QString &key)
{
    const QString used = m_images.contains(key) ? key : QStringLiteral("Default");
    node->setData(0, kImageRole, used);
    node->setIcon(0, m_images.value(used));
}

void PackageWindow::ShowProgress()
{
    auto *busy = new QTreeWidgetItem;
    busy->setData(0, kKeyRole, QStringLiteral("Default"));
    setNodeImage(busy, QStringLiteral("Default"));
    tvTree->insertTopLevelItem(0, busy);
    picProcess->show();
    tmProcess->setInterval(20);
    imgProcess->show();
    tmProcess->start();
}

// May be called again when the strip is already hidden, as the handlers of installPackage do after
// an error late in the install. It finds the placeholder by its key, so no package node may carry
// the key "Default".
void PackageWindow::HideProgress()
{
    picProcess->hide();
    imgProcess->hide();
    tmProcess->stop();
    // Counting down keeps the remaining indexes valid while rows are taken out. takeTopLevelItem
    // hands the item over to the caller, hence the delete.
    for (int i = tvTree->topLevelItemCount() - 1; i >= 0; --i)
        if (nodeKey(tvTree->topLevelItem(i)) == QLatin1String("Default"))
            delete tvTree->takeTopLevelItem(i);
}

void PackageWindow::tmProcess_Timer()
{
    // With a strip 160 wide the limit is 160 - 6 = 154: at x 155 the piece jumps back to -13, then
    // moves one pixel per tick. A full pass is 169 ticks, about 3.4 seconds at 20 ms.
    if (imgProcess->x() > picProcess->width() - 100 / 15)
        imgProcess->move(-200 / 15, imgProcess->y());
    else
        imgProcess->move(imgProcess->x() + 1, imgProcess->y());
}

int PackageWindow::box(const QString &title, const QString &text, platform::BoxIcon icon, bool okCancel)
{
    platform::MessageBoxRequest request;
    request.title = title;
    request.text = text;
    request.icon = icon;
    request.okCancel = okCancel;
    return platform::messageBox(request);
}

void PackageWindow::tbStandard_ButtonClick(const QString &key)
{
    if (m_installing) {
        platform::beep();
        return;
    }
    buttonClick(key);
}

namespace {
// Whether every file the archive holds under the package's folder was written below root.
bool unpackedWhole(const cUnzip &zip, const QString &root, const QString &packageFolder)
{
    // Entries count from 1. The separator in the prefix test keeps a neighbour out: for the
    // package "abc", the folders "abc" and "abc\img" are checked, "abcd" is not. Only the presence
    // of each file is tested, not its size.
    for (long k = 1; k <= zip.FileCount(); ++k) {
        const QString dir = zip.FileDirectory(k);
        if (dir != packageFolder && !dir.startsWith(packageFolder + u'\\'))
            continue;
        if (!QFileInfo(root + u'/' + basLibCommon::LocalPath(dir) + u'/' + zip.FileName(k)).isFile())
            return false;
    }
    return true;
}

// The manifest of an unpacked folder under the name the collection reads at login, whatever case the
// package gave it.
void nameManifest(const QString &dir, const QString &configFile)
{
    QDir folder(dir);
    // Only the first name that differs in nothing but case is renamed: for "a.ini", a file "A.INI"
    // becomes "a.ini". Without this, a file system that minds case would not find the manifest
    // under the path that is built from configFile.
    for (const QString &name : folder.entryList(QDir::Files))
        if (name != configFile && name.compare(configFile, Qt::CaseInsensitive) == 0) {
            folder.rename(name, configFile);
            return;
        }
}
}

// Each package goes through the same steps: check that its files were unpacked, name the manifest,
// move the folder, call take. A manifest that take refuses costs only that one package, and the
// loop goes on; an exception ends the whole install and undoes the packages before it,
// ProgramEnded excepted.
void PackageWindow::installPackage(const QString &package, const QString &folder, const QString &configFile,
                                   const QString &invalidText, const ManifestTaker &take)
{
    // processEvents lets the strip paint but may also let the user close the window. After that no
    // member may be touched, so the function leaves at once when self has become null.
    QPointer<PackageWindow> self(this);
    m_installing = true;
    ShowProgress();
    QApplication::processEvents();
    if (!self)
        return;
    QString madePackagesDir;
    // Declared after the check of self because its destructor writes to the window. It holds
    // madePackagesDir by reference and so sees a path set later on. As it runs when the function
    // is left, m_installing stays true while the message boxes are open.
    struct Done {
        PackageWindow *w;
        const QString &madeFolder;
        ~Done()
        {
            w->m_installing = false;
            if (!madeFolder.isEmpty())
                QDir().rmdir(madeFolder);  // only while empty
        }
    } done{this, madePackagesDir};
    const auto invalid = [&invalidText] { box(QStringLiteral("错误提示"), invalidText, platform::BoxIcon::Error); };
    // What this install put in place, to be taken out again when it stops.
    QList<QTreeWidgetItem *> taken;
    QStringList madeFolders;
    // Nodes go first, so that no package is still listed when its folder is deleted. Only what
    // stands in the two lists is touched.
    const auto undo = [&] {
        for (QTreeWidgetItem *node : taken)
            dropNode(node);
        for (const QString &made : madeFolders)
            mUtility::DeleteFolder(made, true);
    };
    try {
        // setZipFile has to come first: it empties the list, while Directory only appends, so
        // entries of an earlier install would otherwise be counted too.
        m_cUnzip->setZipFile(package);
        m_cUnzip->Directory();
        QStringList found;
        const int inArchive = m_cUnzip->GetFilePath(configFile, found);
        // A package is a folder right below the packages folder, and its manifest the one at its top: a
        // manifest at the archive's root would make the packages folder itself the package; one deeper is
        // a file of its package (a sample, say), never read at login.
        QStringList folders{QString()};
        bool atRoot = false;
        // Element 0 of both lists is an empty filler, so packages count from 1. If found holds "",
        // "abc" and "abc\sample", then folders becomes "", "abc" and n is 1.
        for (int i = 1; i <= inArchive; ++i) {
            if (found[i].isEmpty())
                atRoot = true;
            else if (!found[i].contains(u'\\'))
                folders << found[i];
        }
        const int n = int(folders.size()) - 1;
        if (atRoot || n == 0) {
            HideProgress();
            invalid();
            return;
        }
        // Unpacked beside the packages folder first, so that nothing of it is where the login reads
        // packages until it was taken in, and nothing that is there is ever written.
        const QString packagesDir = QDir::cleanPath(basLibCommon::LocalPath(mUtility::SetPathSlash(folder, false)));
        // The installation ships no packages folder: it is made before anything moves in, and taken
        // away again when nothing did.
        if (!QFileInfo(packagesDir).isDir()) {
            // An empty answer means success; otherwise it is the reason, shown in the message.
            const QString why = basLibCommon::MakeFolder(packagesDir);
            if (!why.isEmpty())
                throw InstallStopped{QStringLiteral("安装失败：无法建立文件夹 ") + packagesDir + QStringLiteral("（") + why
                                     + QStringLiteral("）")};
            // Set only once the folder was made here, so that a packages folder that existed
            // before is never removed, even if empty.
            madePackagesDir = packagesDir;
        }
        const QFileInfo packagesInfo(packagesDir);
        // For a packages folder "/x/packs" the template is "/x/.packs-install-XXXXXX", whose X
        // part Qt replaces with a unique ending. A place beside the target normally shares its
        // volume, which the folder rename below relies on. The object deletes the folder with all
        // that is left in it when the try block is left, also by an exception.
        QTemporaryDir staging(packagesInfo.absolutePath() + QStringLiteral("/.") + packagesInfo.fileName()
                              + QStringLiteral("-install-XXXXXX"));
        if (!staging.isValid())
            throw InstallStopped{QStringLiteral("安装失败：无法在文件夹 ") + packagesInfo.absolutePath()
                                 + QStringLiteral(" 中建立安装用的临时文件夹")};
        m_cUnzip->UnzipFolder = staging.path();
        // Without folder names every file would land in the staging folder itself, and the paths
        // staging/folder used below would not exist.
        m_cUnzip->UseFolderNames = true;
        const bool unpacked = m_cUnzip->Unzip();
        HideProgress();
        const QString packagesFolder = mUtility::SetPathSlash(folder, true);
        for (int i = 1; i <= n; ++i) {
            const QString staged = staging.path() + u'/' + folders[i];
            // A false answer from Unzip may concern an entry outside this package, so it stops the
            // install only if a file of this very folder is missing.
            if (!unpacked && !unpackedWhole(*m_cUnzip, staging.path(), folders[i]))
                throw InstallStopped{QStringLiteral("安装失败：") + package};
            nameManifest(staged, configFile);
            const QString target = packagesDir + u'/' + folders[i];
            if (QFileInfo::exists(target)) {
                // A folder of that name is there and stays as it is. The package's own manifest is read
                // where it was unpacked: refused, it is reported as any refused manifest; of an installed
                // ID, the install stops with that. Otherwise the install stops, named by the installed
                // package whose folder it is when there is one.
                QTreeWidgetItem *node = take(staged + u'/' + configFile);
                if (!node) {
                    invalid();
                    continue;
                }
                // This node describes the copy in the staging folder, which is about to vanish, so
                // it must not stay in the tree or the collection.
                dropNode(node);
                // The call serves its exception: when the package there is already in the
                // collection, take throws InstallStopped with its own text. If it answers a node
                // instead, that package was not listed before and is dropped again, its folder
                // left alone.
                if (QTreeWidgetItem *there = take(packagesFolder + folders[i] + u'\\' + configFile))
                    dropNode(there);
                throw InstallStopped{QStringLiteral("安装失败：") + package};
            }
            // A rename moves the folder as a whole, so no half-copied package can appear in the
            // packages folder.
            if (!QDir().rename(staged, target))
                throw InstallStopped{QStringLiteral("安装失败：") + package};
            // Noted before take is called: should take throw, undo finds the folder and deletes
            // it.
            madeFolders << target;
            if (QTreeWidgetItem *node = take(packagesFolder + folders[i] + u'\\' + configFile)) {
                taken << node;
                tvTree->setCurrentItem(node);  // a new node: its details come with the change of node
                continue;
            }
            // The refused folder is deleted right here and leaves the list, so undo will not try
            // it again. Of three packages with the second refused, the first and third stay
            // installed.
            madeFolders.removeLast();
            mUtility::DeleteFolder(target, true);
            invalid();
        }
    } catch (const basLibCommon::ProgramEnded &) {
        // Passed on without undo or box. This handler must stand before the catch-all, which would
        // otherwise swallow the end of the program.
        throw;
    } catch (const InstallStopped &stopped) {
        HideProgress();
        // Undone before the box opens, so that the tree behind it already shows the state before
        // the install.
        undo();
        box(QStringLiteral("错误提示"), stopped.why, platform::BoxIcon::Error);
    } catch (const basLibCommon::RaisedError &e) {
        HideProgress();
        undo();
        basLibCommon::ReportRuntimeError(e.error());
    } catch (...) {
        HideProgress();
        undo();
        box(QStringLiteral("错误提示"), QStringLiteral("安装失败：") + package, platform::BoxIcon::Error);
    }
}

QWidget *PackageWindow::infoPanel(QGridLayout *&rows)
{
    auto *picInfo = new QWidget(this);
    picInfo->setObjectName(QStringLiteral("picInfo"));
    rows = new QGridLayout(picInfo);
    rows->setColumnStretch(1, 1);
    return picInfo;
}

// Needs a grid made by infoPanel, whose parent widget becomes the parent of both labels. With wrap
// the caption is aligned to the top, to stand beside the first line of a longer text.
QLabel *PackageWindow::infoRow(QGridLayout *rows, int row, const QString &caption, const char *name, bool wrap)
{
    QWidget *panel = rows->parentWidget();
    auto *value = new QLabel(panel);
    value->setObjectName(QLatin1String(name));
    value->setWordWrap(wrap);
    if (wrap)
        rows->addWidget(new QLabel(caption, panel), row, 0, Qt::AlignTop);
    else
        rows->addWidget(new QLabel(caption, panel), row, 0);
    rows->addWidget(value, row, 1);
    return value;
}

// Uses tvTree and tbStandard, so both must have been built, and info comes from infoPanel.
void PackageWindow::buildBody(QWidget *info, bool framed, const QString &linkText, const QString &page)
{
    QWidget *preview = this;
    if (framed) {
        preview = new QWidget(this);
        preview->setObjectName(QStringLiteral("picShow"));
    }
    imgShow = new QLabel(preview);
    imgShow->setObjectName(QStringLiteral("imgShow"));
    imgShow->setAlignment(Qt::AlignCenter);
    imgShow->setMinimumHeight(120);
    if (framed) {
        auto *showLayout = new QVBoxLayout(preview);
        showLayout->setContentsMargins(0, 0, 0, 0);
        showLayout->addWidget(imgShow);
    } else {
        // Unframed, the label itself goes into the layout in place of a panel.
        preview = imgShow;
    }

    m_morePage = page;
    // The "#" target only makes the text clickable; the page opened is the one kept in m_morePage.
    lblGetOther = new QLabel(QStringLiteral("<a href=\"#\">") + linkText + QStringLiteral("</a>"), this);
    lblGetOther->setObjectName(QStringLiteral("lblGetOther"));
    connect(lblGetOther, &QLabel::linkActivated, this, [this] { lblGetOther_Click(); });

    auto *right = new QVBoxLayout;
    right->addWidget(info);
    right->addWidget(preview, 1);
    auto *body = new QHBoxLayout;
    body->addWidget(tvTree, 2);
    body->addLayout(right, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tbStandard);
    layout->addLayout(body, 1);
    layout->addWidget(lblGetOther);

    // Comes last so that the corner grip, which is in no layout, lies above the widgets made
    // before it.
    buildBusyStrip();
}

// The keys must be among those given to buildToolbar, as the lookup yields a null pointer for
// others. Buttons turned off here are not turned on again by a later call.
bool PackageWindow::showFirstNode(std::initializer_list<const char *> offWhenEmpty)
{
    if (tvTree->topLevelItemCount() == 0) {
        for (const char *key : offWhenEmpty)
            m_buttons.value(QLatin1String(key))->setEnabled(false);
        return false;
    }
    QTreeWidgetItem *first = tvTree->topLevelItem(0);
    // Setting the current item to the one it already is brings no change and so no signal; the
    // details are then shown by a direct call.
    if (tvTree->currentItem() == first)
        tvTree_NodeClick(first);
    else
        tvTree->setCurrentItem(first);  // shown through the change of node
    return true;
}

void PackageWindow::lblGetOther_Click() { platform::openWithDesktop(m_morePage); }
