// The add-in manager from the desk's menu: what it shows of each add-in, installing packages,
// marking an add-in for removal, its option command, and the close that carries the removal out.
#include "barclick.h"
#include "deskaddinfixture.h"
#include "desk/frmCircMain.h"
#include "extensions/addins/cAddinsCollection.h"
#include "extensions/addins/frmAddinManager.h"
#include "modalscript.h"
#include "zipmaker.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using addins::gobjAddins;

namespace {

class AddinManager : public addintest::DeskAddinTest {
protected:
    void TearDown() override
    {
        frmAddinManager::unload();
        DeskAddinTest::TearDown();
    }
    // Logs in with the add-ins folder as it stands and opens the manager from the menu.
    frmAddinManager *open()
    {
        openWindow();
        w->pInitialize();
        // the desk on screen, its tool menu clicked as staff click it
        w->show();
        QApplication::setActiveWindow(w);
        QApplication::processEvents();
        EXPECT_TRUE(testsupport::clickCommand(w->cmdBar, QStringLiteral("mnuToolAddins")));
        frmAddinManager *m = frmAddinManager::instance();
        EXPECT_TRUE(m->isVisible());
        return m;
    }
    // Installs the package through the scripted file dialog and question.
    void install(frmAddinManager *m, const QString &package, int answer = 1)
    {
        platform::seam::queueDialog([package](QDialog *d) {
            static_cast<QFileDialog *>(d)->selectFile(package);
            d->done(QDialog::Accepted);
        });
        platform::seam::queueBoxAnswer(answer);
        m->tbStandard_ButtonClick(QStringLiteral("Install"));
    }
    QString package(const QString &name, const QList<addintest::ZipEntry> &entries)
    {
        const QString path = m_store.path() + u'/' + name;
        EXPECT_TRUE(addintest::makeZip(path, entries));
        return path;
    }
    QByteArray sampleLibraryBytes() const
    {
        QFile f(addintest::sampleLibrary());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QStringList nodes(const frmAddinManager *m)
    {
        QStringList out;
        for (int i = 0; i < m->tvTree->topLevelItemCount(); ++i)
            out << frmAddinManager::nodeKey(m->tvTree->topLevelItem(i)) + u'=' + m->tvTree->topLevelItem(i)->text(0);
        return out;
    }
    static bool enabled(const frmAddinManager *m, const char *key) { return m->button(QLatin1String(key))->isEnabled(); }
};

QByteArray manifest(const QString &id, const QString &name, const QString &extra = QString())
{
    return QStringLiteral("<addin id=\"%1\" name=\"%2\" version=\"v-%1\" provider=\"p-%1\" description=\"d-%1\">%3</addin>")
        .arg(id, name, extra)
        .toUtf8();
}

} // namespace

TEST_F(AddinManager, ShowsTheAddinsAndTheirStates)
{
    // no add-in: an empty tree, only the install button
    frmAddinManager *m = open();
    EXPECT_EQ(m->tvTree->topLevelItemCount(), 0);
    EXPECT_TRUE(enabled(m, "Install"));
    EXPECT_FALSE(enabled(m, "UnInstall") || enabled(m, "Upgrade") || enabled(m, "Option"));
    frmAddinManager::unload();

    QDir().mkpath(addinsFolder + QStringLiteral("/sample"));
    QFile::copy(addintest::sampleLibrary(), addinsFolder + QStringLiteral("/sample/libzovi_sample_addin.so"));
    QFile::copy(addintest::sampleManifest(), addinsFolder + QStringLiteral("/sample/addin.xml"));
    addAddin(QStringLiteral("z-plain"), manifest(QStringLiteral("plain"), QStringLiteral("无选项")), QString());
    m = open();
    EXPECT_EQ(nodes(m), (QStringList{QStringLiteral("KZoviSample=示例插件"), QStringLiteral("Kplain=无选项")}));
    EXPECT_EQ(m->tvTree->currentItem(), m->tvTree->topLevelItem(0));
    EXPECT_EQ(m->lblVersion->text(), QStringLiteral("1.0"));
    EXPECT_EQ(m->lblProvider->text(), QStringLiteral("zovi"));
    EXPECT_EQ(m->lblDesc->text(), QStringLiteral("记录每次调用的示例插件"));
    EXPECT_TRUE(enabled(m, "UnInstall") && enabled(m, "Option"));
    EXPECT_FALSE(enabled(m, "Upgrade"));

    // the option command reaches the sample with the desk's values
    m->tbStandard_ButtonClick(QStringLiteral("Option"));
    QFile log(basLibCommon::gstrPath[0] + QStringLiteral("sample_addin.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("Main.Option|") + basLibCommon::gstrPath[0]));

    // an add-in without an option, reached with the arrow keys as a click reaches it
    m->tvTree->setFocus();
    QTest::keyClick(m->tvTree, Qt::Key_Down);
    EXPECT_EQ(m->lblDesc->text(), QStringLiteral("d-plain"));
    EXPECT_TRUE(enabled(m, "UnInstall"));
    EXPECT_FALSE(enabled(m, "Option"));
    QTest::keyClick(m->tvTree, Qt::Key_Up);
    EXPECT_EQ(m->lblDesc->text(), QStringLiteral("记录每次调用的示例插件"));
    EXPECT_TRUE(enabled(m, "Option"));
    m->tvTree_NodeClick(m->tvTree->topLevelItem(1));
    EXPECT_EQ(m->lblDesc->text(), QStringLiteral("d-plain"));

    // marking: Cancel changes nothing, OK marks it
    m->tvTree->setCurrentItem(m->tvTree->topLevelItem(0));
    m->tvTree_NodeClick(m->tvTree->topLevelItem(0));
    platform::seam::clear();
    platform::seam::queueBoxAnswer(2);
    m->tbStandard_ButtonClick(QStringLiteral("UnInstall"));
    EXPECT_EQ(testsupport::lastBoxText(),
              QStringLiteral("如果您卸载 示例插件，那就不能再使用它提供的功能，您确定要卸载 示例插件 吗？"));
    EXPECT_EQ(platform::seam::shownBoxes().last().title, QStringLiteral("卸载 示例插件"));
    EXPECT_EQ(gobjAddins->Addins()[0]->Status, 1);
    platform::seam::queueBoxAnswer(1);
    m->tbStandard_ButtonClick(QStringLiteral("UnInstall"));
    EXPECT_EQ(gobjAddins->Addins()[0]->Status, 2);
    EXPECT_EQ(frmAddinManager::imageKey(m->tvTree->topLevelItem(0)), QStringLiteral("Uninstall"));
    EXPECT_EQ(m->lblDesc->text(), QStringLiteral("此插件将在您关闭 [zovi] 时卸载"));
    EXPECT_FALSE(enabled(m, "UnInstall") || enabled(m, "Option") || enabled(m, "Upgrade"));

    // the desk closes: the marked add-in's folder and registration go, the other stays
    EXPECT_TRUE(platform::keystore::keyExists(platform::keystore::HKEY_CLASSES_ROOT, QStringLiteral("ZoviSample.Main")));
    frmAddinManager::unload();
    upcalls::Call(upcalls::Get().extensions.ReleaseAddins);
    EXPECT_FALSE(QFileInfo::exists(addinsFolder + QStringLiteral("/sample")));
    EXPECT_TRUE(QFileInfo::exists(addinsFolder + QStringLiteral("/z-plain/addin.xml")));
    EXPECT_FALSE(platform::keystore::keyExists(platform::keystore::HKEY_CLASSES_ROOT, QStringLiteral("ZoviSample.Main")));
}

// 插件管理 chosen again while the manager lies minimised brings it back, not only to the front.
TEST_F(AddinManager, TheCommandBringsAMinimisedManagerBack)
{
    frmAddinManager *m = open();
    m->showMinimized();
    QApplication::processEvents();
    ASSERT_TRUE(m->isMinimized());
    ASSERT_TRUE(testsupport::clickCommand(w->cmdBar, QStringLiteral("mnuToolAddins")));
    QApplication::processEvents();
    EXPECT_EQ(frmAddinManager::instance(), m);
    EXPECT_FALSE(m->isMinimized());
    EXPECT_TRUE(m->isVisible());
}

// Without a mouse: Tab from the tree reaches 安装插件 and Return presses it (its file dialog opens).
TEST_F(AddinManager, TheToolBarIsWorkedByKeys)
{
    frmAddinManager *m = open();
    QApplication::setActiveWindow(m);
    m->tvTree->setFocus();
    QPushButton *install = m->button(QStringLiteral("Install"));
    for (int i = 0; i < 12 && QApplication::focusWidget() != install; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), install);
    platform::seam::clear();
    platform::seam::queueDialog([](QDialog *d) { d->reject(); });
    QTest::keyClick(install, Qt::Key_Return);
    EXPECT_EQ(platform::seam::shownDialogs().size(), 1);
}

TEST_F(AddinManager, InstallsPackagesWithoutTouchingWhatIsThere)
{
    addAddin(QStringLiteral("old"), manifest(QStringLiteral("old"), QStringLiteral("已有")), QString());
    frmAddinManager *m = open();
    QFile sampleManifest(addintest::sampleManifest());
    ASSERT_TRUE(sampleManifest.open(QIODevice::ReadOnly));
    const QByteArray sample = sampleManifest.readAll();

    // the sample package: a node for it, taken into use at the next login
    int busyNodes = 0;
    QObject::connect(m->tvTree->model(), &QAbstractItemModel::rowsInserted, m, [&] {
        for (int i = 0; i < m->tvTree->topLevelItemCount(); ++i)
            busyNodes += frmAddinManager::nodeKey(m->tvTree->topLevelItem(i)) == QLatin1String("Default");
    });
    platform::seam::clear();
    // a click that arrives while the install runs is ignored
    QTimer::singleShot(0, m, [m] { m->tbStandard_ButtonClick(QStringLiteral("Install")); });
    install(m, package(QStringLiteral("sample.hpz"), {{"sample/addin.xml", sample}, {"sample/libzovi_sample_addin.so", sampleLibraryBytes()}}));
    EXPECT_EQ(platform::seam::shownBoxes().value(0).text,
              QStringLiteral("是否确定从") + m_store.path() + QStringLiteral("/sample.hpz中安装插件？"));
    EXPECT_EQ(busyNodes, 1);  // the busy node came, and went again
    EXPECT_EQ(platform::seam::shownDialogs().size(), 1);
    EXPECT_EQ(nodes(m), (QStringList{QStringLiteral("Kold=已有"), QStringLiteral("KZoviSample=示例插件")}));
    EXPECT_EQ(m->tvTree->currentItem(), m->tvTree->topLevelItem(1));
    EXPECT_EQ(m->lblDesc->text(), QStringLiteral("此插件将在您下次运行 [zovi] 时启用"));
    EXPECT_TRUE(enabled(m, "UnInstall"));
    EXPECT_FALSE(enabled(m, "Option"));
    EXPECT_EQ(gobjAddins->Addin(QStringLiteral("ZoviSample"))->Status, 0);
    EXPECT_TRUE(gobjAddins->Addin(QStringLiteral("ZoviSample"))->Assemblys().empty());  // not loaded yet
    EXPECT_TRUE(QFileInfo::exists(addinsFolder + QStringLiteral("/sample/libzovi_sample_addin.so")));

    // two add-ins, one invalid manifest among them, and one whose ID is installed already
    QFile oldManifest(addinsFolder + QStringLiteral("/old/addin.xml"));
    platform::seam::clear();
    install(m, package(QStringLiteral("two.hpz"), {{"first/addin.xml", manifest(QStringLiteral("first"), QStringLiteral("第一"))},
                                                    {"bad/addin.xml", "<addin id="},
                                                    {"bad/data.txt", "x"},
                                                    {"second/addin.xml", manifest(QStringLiteral("second"), QStringLiteral("第二"))},
                                                    {"old/addin.xml", manifest(QStringLiteral("other"), QStringLiteral("替换"))},
                                                    {"old/new.txt", "n"}}));
    // the folder of the installed add-in names the installed ID: the install stops there, says so and
    // takes back what it took in; the installed add-in's folder is as it was
    EXPECT_EQ(testsupport::boxTexts().mid(1),
              (QStringList{QStringLiteral("插件文件无效！"), QStringLiteral("插件 old 已安装，安装中止！")}));
    for (const char *gone : {"/bad", "/first", "/second", "/old/new.txt"})
        EXPECT_FALSE(QFileInfo::exists(addinsFolder + QLatin1String(gone))) << gone;
    EXPECT_EQ(nodes(m), (QStringList{QStringLiteral("Kold=已有"), QStringLiteral("KZoviSample=示例插件")}));
    EXPECT_EQ(gobjAddins->Addin(QStringLiteral("first")), nullptr);
    EXPECT_EQ(gobjAddins->Addin(QStringLiteral("second")), nullptr);
    ASSERT_TRUE(oldManifest.open(QIODevice::ReadOnly));
    EXPECT_EQ(oldManifest.readAll(), manifest(QStringLiteral("old"), QStringLiteral("已有")));
    oldManifest.close();
    EXPECT_EQ(gobjAddins->Addin(QStringLiteral("other")), nullptr);
    // nothing of it is found at the next login either
    {
        cAddinsCollection next;
        next.ConfigFile = QStringLiteral("addin.xml");
        next.LoadAddins(addinsFolder);
        QStringList ids;
        for (const cAddin *a : next.Addins())
            ids << a->ID;
        ids.sort();
        EXPECT_EQ(ids, (QStringList{QStringLiteral("ZoviSample"), QStringLiteral("old")}));
    }

    // an installed ID in a folder of its own: the install stops and says why, nothing is added or kept
    const int before = m->tvTree->topLevelItemCount();
    platform::seam::clear();
    install(m, package(QStringLiteral("again.hpz"), {{"again/addin.xml", manifest(QStringLiteral("ZOVISAMPLE"), QStringLiteral("又一"))}}));
    EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("插件 ZOVISAMPLE 已安装，安装中止！"));
    EXPECT_EQ(platform::seam::shownBoxes().last().icon, platform::BoxIcon::Error);
    EXPECT_FALSE(m->picProcess->isVisible());
    EXPECT_EQ(m->tvTree->topLevelItemCount(), before);
    EXPECT_EQ(gobjAddins->Addins().size(), before);
    EXPECT_FALSE(QFileInfo::exists(addinsFolder + QStringLiteral("/again")));

    // an entry that cannot be unpacked: the folder the install made goes again, nothing is added, and
    // the box names the package
    platform::seam::clear();
    QByteArray body;
    for (int i = 0; i < 4000; ++i)
        body += char('a' + (i * 7919 + i / 7) % 26);
    const QString damaged = package(QStringLiteral("damaged.hpz"), {{"damaged/addin.xml", manifest(QStringLiteral("damaged"), QStringLiteral("坏"))},
                                                                    {"damaged/data.txt", body}});
    ASSERT_TRUE(addintest::damageEntry(damaged, "damaged/data.txt"));
    install(m, damaged);
    EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("安装失败：") + damaged);
    EXPECT_EQ(platform::seam::shownBoxes().last().icon, platform::BoxIcon::Error);
    EXPECT_FALSE(QFileInfo::exists(addinsFolder + QStringLiteral("/damaged")));
    EXPECT_EQ(m->tvTree->topLevelItemCount(), before);
    EXPECT_EQ(gobjAddins->Addin(QStringLiteral("damaged")), nullptr);

    // packages that are refused before anything is unpacked
    const struct {
        const char *name;
        QString path;
    } refused[] = {
        {"no manifest", package(QStringLiteral("none.hpz"), {{"x/readme.txt", "r"}})},
        {"manifest at the root", package(QStringLiteral("root.hpz"), {{"addin.xml", manifest(QStringLiteral("root"), QStringLiteral("根"))}, {"y/addin.xml", manifest(QStringLiteral("y"), QStringLiteral("y"))}})},
        {"no zip at all", [&] {
             QFile f(m_store.path() + QStringLiteral("/text.hpz"));
             f.open(QIODevice::WriteOnly);
             f.write("plain text");
             return f.fileName();
         }()},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.name);
        platform::seam::clear();
        install(m, r.path);
        EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("插件文件无效！"));
        EXPECT_EQ(m->tvTree->topLevelItemCount(), before);
    }
    EXPECT_FALSE(QFileInfo::exists(addinsFolder + QStringLiteral("/addin.xml")));
    EXPECT_FALSE(QFileInfo::exists(addinsFolder + QStringLiteral("/y")));

    // a cancelled question installs nothing
    install(m, package(QStringLiteral("later.hpz"), {{"later/addin.xml", manifest(QStringLiteral("later"), QStringLiteral("后"))}}), 2);
    EXPECT_FALSE(QFileInfo::exists(addinsFolder + QStringLiteral("/later")));

    // a name that names no file is taken back by the dialog: nothing asked, nothing installed
    platform::seam::clear();
    install(m, m_store.path() + QStringLiteral("/missing.hpz"));
    EXPECT_TRUE(platform::seam::shownBoxes().isEmpty());
    EXPECT_EQ(m->tvTree->topLevelItemCount(), before);
    platform::seam::clear();

    // a manifest named in capitals is installed under the name the login reads; one laid out only a
    // folder deeper than the login reads is refused before anything is unpacked, and one deeper beside
    // the package's own is a file of the package
    platform::seam::clear();
    install(m, package(QStringLiteral("caps.hpz"), {{"caps/ADDIN.XML", manifest(QStringLiteral("caps"), QStringLiteral("大写"))}}));
    EXPECT_EQ(nodes(m).last(), QStringLiteral("Kcaps=大写"));
    EXPECT_TRUE(QFileInfo(addinsFolder + QStringLiteral("/caps/addin.xml")).isFile());
    platform::seam::clear();
    install(m, package(QStringLiteral("deep.hpz"), {{"deep/inner/addin.xml", manifest(QStringLiteral("deep"), QStringLiteral("深"))}}));
    EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("插件文件无效！"));
    EXPECT_FALSE(QFileInfo::exists(addinsFolder + QStringLiteral("/deep")));
    EXPECT_EQ(gobjAddins->Addin(QStringLiteral("deep")), nullptr);
    platform::seam::clear();
    install(m, package(QStringLiteral("sampled.hpz"), {{"sampled/addin.xml", manifest(QStringLiteral("sampled"), QStringLiteral("带样例"))},
                                                        {"sampled/samples/addin.xml", manifest(QStringLiteral("sample"), QStringLiteral("样例"))}}));
    EXPECT_FALSE(testsupport::boxTexts().contains(QStringLiteral("插件文件无效！")));
    EXPECT_EQ(nodes(m).last(), QStringLiteral("Ksampled=带样例"));
    EXPECT_NE(gobjAddins->Addin(QStringLiteral("sampled")), nullptr);
    EXPECT_EQ(gobjAddins->Addin(QStringLiteral("sample")), nullptr);
    EXPECT_TRUE(QFileInfo(addinsFolder + QStringLiteral("/sampled/samples/addin.xml")).isFile());

    platform::seam::clear();
    m->lblGetOther_Click();
    EXPECT_EQ(platform::seam::openedTargets().value(0), QStringLiteral("http://www.tarvex.cn/addins.php"));
}

// The install dialog shows its filters as written, once each.
TEST_F(AddinManager, TheInstallDialogShowsItsFiltersAsWritten)
{
    frmAddinManager *m = open();
    QStringList captions;
    platform::seam::queueDialog([&](QDialog *d) {
        auto *types = d->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        for (int i = 0; i < types->count(); ++i)
            captions << types->itemText(i);
        d->done(QDialog::Rejected);
    });
    QTest::mouseClick(m->button(QStringLiteral("Install")), Qt::LeftButton);
    EXPECT_EQ(captions, (QStringList{"插件文件 (*.hpz)", "所有文件(*.*)"}));
    EXPECT_TRUE(platform::seam::shownBoxes().isEmpty());
}

// A Ctrl+click on the chosen add-in leaves it chosen: 卸载插件 acts on the add-in the tree shows chosen.
TEST_F(AddinManager, ACtrlClickLeavesTheChosenAddinChosen)
{
    addAddin(QStringLiteral("one"), manifest(QStringLiteral("one"), QStringLiteral("第一")), QString());
    addAddin(QStringLiteral("two"), manifest(QStringLiteral("two"), QStringLiteral("第二")), QString());
    frmAddinManager *m = open();
    ASSERT_EQ(m->tvTree->topLevelItemCount(), 2);
    QApplication::setActiveWindow(m);
    QTreeWidgetItem *second = m->tvTree->topLevelItem(0);
    if (frmAddinManager::nodeKey(second) != QLatin1String("Ktwo"))
        second = m->tvTree->topLevelItem(1);
    if (m->tvTree->currentItem() == second) {  // the other one chosen first
        QTreeWidgetItem *other = m->tvTree->topLevelItem(m->tvTree->indexOfTopLevelItem(second) == 0 ? 1 : 0);
        QTest::mouseClick(m->tvTree->viewport(), Qt::LeftButton, {}, m->tvTree->visualItemRect(other).center());
    }
    const QPoint at = m->tvTree->visualItemRect(second).center();
    QTest::mouseClick(m->tvTree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseClick(m->tvTree->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
    EXPECT_EQ(m->tvTree->selectedItems(), QList<QTreeWidgetItem *>{second});
    QTest::keyClick(m->tvTree, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(m->tvTree->selectedItems(), QList<QTreeWidgetItem *>{second});
    platform::seam::queueBoxAnswer(1);
    QTest::mouseClick(m->button(QStringLiteral("UnInstall")), Qt::LeftButton);
    EXPECT_EQ(gobjAddins->Addin(QStringLiteral("two"))->Status, 2);
    EXPECT_NE(gobjAddins->Addin(QStringLiteral("one"))->Status, 2);
}
