// Themes in the desk: the theme applied at login, the login window's theme control, and the theme
// manager from the desk's menu (installing, uninstalling and applying themes).
#include "deskfixture.h"
#include "zovi_testpaths.h"
#include "controls/themecontrol.h"
#include "desk/deskglobals.h"
#include "desk/frmCircLogo.h"
#include "desk/frmCircMain.h"
#include "desk/upcalls.h"
#include "extensions/themes/frmThemeManager.h"
#include "extensions/themes/register.h"
#include "extensions/themes/themedesk.h"
#include "modalscript.h"
#include "platform/settingsstore.h"
#include "runtime/basLibCommon.h"
#include "themefixture.h"
#include "zipmaker.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QListView>
#include <QFileDialog>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>

using basZE1Main::gstrStyleID;
using themes::gobjCurTheme;
using themes::gobjThemes;

namespace {

const QColor kJade(220, 238, 228);  // the demo theme's reader panel

// Runs the tests on a desk with a themes folder. A test picks the themes with keepDemoThemes, logs
// in, opens the manager and then presses its buttons. Dialogs and message boxes are modal, so
// their answers have to be queued before the press.
class ThemeDesk : public testsupport::DeskTest {
protected:
    void SetUp() override
    {
        DeskTest::SetUp();
        themesFolder = basLibCommon::gstrPath[0] + QStringLiteral("themes");
        // This puts the theme entries in place that TearDown takes out again with upcalls::Reset;
        // without them the theme control does nothing.
        themes::Register();
    }
    // The windows go first, then the pointer, then the themes: gobjCurTheme points into the
    // collection that gobjThemes owns and would dangle after the reset. The base class comes last.
    void TearDown() override
    {
        frmThemeManager::unload();
        frmCircLogo::unload();
        gobjCurTheme = nullptr;
        gobjThemes.reset();
        upcalls::Reset();
        DeskTest::TearDown();
    }
    // Only the named demo themes stay in the themes folder.
    void keepDemoThemes(const QStringList &folders)
    {
        // NoDotAndDotDot matters here, as removeRecursively on an entry ".." would delete the
        // folder above. The names are listed once before the loop, so deleting does not disturb
        // it. With an empty list every theme folder goes.
        for (const QString &name : QDir(themesFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (!folders.contains(name))
                QDir(themesFolder + u'/' + name).removeRecursively();
    }
    void login(const QString &styleId)
    {
        // The setting is written before the window opens, because the login looks it up to choose
        // the theme.
        platform::SaveSetting(QStringLiteral("zovi"), QStringLiteral("Settings"), QStringLiteral("StyleID"), styleId);
        openWindow();
        w->pInitialize();
    }
    // Opens the manager through the desk's menu entry. A null result is reported here and then
    // returned, which is why isVisible is guarded.
    frmThemeManager *openManager()
    {
        w->cmdBar_ItemClick(QStringLiteral("mnuToolTheme"));
        frmThemeManager *m = frmThemeManager::existing();
        EXPECT_NE(m, nullptr);
        EXPECT_TRUE(m && m->isVisible());
        return m;
    }
    // Lists the top nodes as key=text. In the expected lists a key is A plus the theme's ID for
    // the applied theme and K plus the ID for the rest, as in AJadeTheme and KDefaultTheme.
    static QStringList nodes(const frmThemeManager *m)
    {
        QStringList out;
        for (int i = 0; i < m->tvTree->topLevelItemCount(); ++i)
            out << frmThemeManager::nodeKey(m->tvTree->topLevelItem(i)) + u'=' + m->tvTree->topLevelItem(i)->text(0);
        return out;
    }
    static bool enabled(const frmThemeManager *m, const char *key) { return m->button(QLatin1String(key))->isEnabled(); }
    static QTreeWidgetItem *node(const frmThemeManager *m, int i) { return m->tvTree->topLevelItem(i); }
    // Makes the node current and then calls the click handler directly. No mouse event is sent;
    // TheChosenThemeIsTheOneShownAndApplied covers those.
    void click(frmThemeManager *m, int i)
    {
        m->tvTree->setCurrentItem(node(m, i));
        m->tvTree_NodeClick(node(m, i));
    }
    void install(frmThemeManager *m, const QString &package)
    {
        // Both answers wait in a queue, as ButtonClick returns only after the dialog and any box
        // are closed. The file dialog gets the package's path, the box the answer 1, which is OK.
        platform::seam::queueDialog([package](QDialog *d) {
            static_cast<QFileDialog *>(d)->selectFile(package);
            d->done(QDialog::Accepted);
        });
        platform::seam::queueBoxAnswer(1);
        m->tbStandard_ButtonClick(QStringLiteral("Install"));
    }
    QString package(const QString &name, const QList<addintest::ZipEntry> &entries)
    {
        const QString path = m_store.path() + u'/' + name;
        EXPECT_TRUE(addintest::makeZip(path, entries));
        return path;
    }
    void closeDesk()
    {
        // Closing asks for a confirmation, answered with 1. Tests look at savedStyle only after
        // this, once the desk has finished.
        platform::seam::queueBoxAnswer(1);
        EXPECT_TRUE(w->close());
    }
    static QString savedStyle()
    {
        return platform::GetSetting(QStringLiteral("zovi"), QStringLiteral("Settings"), QStringLiteral("StyleID"), QStringLiteral("absent"));
    }
    QString themesFolder;
};

} // namespace

TEST_F(ThemeDesk, LoginAppliesTheStoredThemeAndSavesItsId)
{
    login(QStringLiteral("jadetheme"));
    ASSERT_NE(gobjCurTheme, nullptr);
    // The stored jadetheme is matched without regard to case, and from then on the ID is spelled
    // as the theme spells it, which is also how it is saved.
    EXPECT_EQ(gstrStyleID, QStringLiteral("JadeTheme"));
    EXPECT_EQ(w->picInfo->palette().color(QPalette::Window), kJade);
    EXPECT_TRUE(w->lblRedr->font().bold());
    EXPECT_EQ(w->lblBook->palette().color(QPalette::WindowText), QColor(0, 0x66, 0x33));
    EXPECT_NE(w->themeMain, nullptr);
    closeDesk();
    EXPECT_EQ(savedStyle(), QStringLiteral("JadeTheme"));
}

TEST_F(ThemeDesk, StoredThemeGoneTheFirstIsTaken)
{
    // An ID that no installed theme has falls back to the first one, here the classic theme, whose
    // reader label is not bold.
    login(QStringLiteral("Vanished"));
    EXPECT_EQ(gstrStyleID, QStringLiteral("DefaultTheme"));
    EXPECT_FALSE(w->lblRedr->font().bold());
    // another login reads the folder again; the ID is matched without regard to case
    login(QStringLiteral("defaulttheme"));
    EXPECT_EQ(gstrStyleID, QStringLiteral("DefaultTheme"));
    // The pointer must lead into the collection as it is now, not to a theme of the first login.
    EXPECT_EQ(gobjCurTheme, gobjThemes->Theme(QStringLiteral("DefaultTheme")));
    closeDesk();
    EXPECT_EQ(savedStyle(), QStringLiteral("DefaultTheme"));
}

TEST_F(ThemeDesk, NoThemeInstalledAppliesNothing)
{
    keepDemoThemes({});
    login(QStringLiteral("JadeTheme"));
    EXPECT_EQ(gobjCurTheme, nullptr);
    // The stored ID is kept although no theme answers to it, so gstrStyleID alone does not tell
    // whether a theme is applied; gobjCurTheme does.
    EXPECT_EQ(gstrStyleID, QStringLiteral("JadeTheme"));
    EXPECT_FALSE(w->picInfo->autoFillBackground());
    frmThemeManager *m = openManager();
    EXPECT_TRUE(nodes(m).isEmpty());
    for (const char *key : {"UnInstall", "Upgrade", "Apply"})
        EXPECT_FALSE(enabled(m, key)) << key;
    EXPECT_TRUE(enabled(m, "Install"));
}

TEST_F(ThemeDesk, TheLoginWindowAppliesTheStoredThemeThroughItsThemeControl)
{
    // Emptied so that the ID has to come from the stored setting.
    gstrStyleID.clear();
    platform::SaveSetting(QStringLiteral("zovi"), QStringLiteral("Settings"), QStringLiteral("StyleID"), QStringLiteral("JadeTheme"));
    frmCircLogo *logo = frmCircLogo::instance();
    ASSERT_NE(logo->themeMain, nullptr);
    EXPECT_EQ(logo->themeMain->objectName(), QStringLiteral("themeMain"));
    EXPECT_TRUE(logo->lblNotice->font().italic());
    EXPECT_TRUE(logo->lblStatus->styleSheet().endsWith(QStringLiteral("color:#c8ffdc;")));
    frmCircLogo::unload();

    // without the theme entries the control does nothing
    upcalls::Reset();
    // The window was unloaded above, so instance() builds a new one, this time with the upcalls
    // reset.
    logo = frmCircLogo::instance();
    EXPECT_FALSE(logo->lblNotice->font().italic());
}

TEST_F(ThemeDesk, AThemeCallingTheThemeControlAppliesOnce)
{
    // With all demo themes gone the theme written below is the only one and is taken whatever ID
    // is stored.
    keepDemoThemes({});
    const QString folder = themesFolder + QStringLiteral("/dudo.tarvex.ze1.loop.1");
    QDir().mkpath(folder);
    QFile f(folder + QStringLiteral("/theme.xml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first target calls applyCurrentTheme on the very control that is applying the theme.
    // Without a guard each apply would start the next one and never end.
    f.write(themetest::manifest(QStringLiteral("id=\"Loop\""),
                                QStringLiteral("<Form id=\"frmCircLogo\"><Controls><Control id=\"themeMain\"><ApplyParam>"
                                               "<Method><Name>applyCurrentTheme</Name></Method></ApplyParam></Control>"
                                               "<Control id=\"lblNotice\"><ApplyParam><Property><Name>FontItalic</Name>"
                                               "<Type>CBool</Type><Value>True</Value></Property></ApplyParam></Control>"
                                               "</Controls></Form>")));
    f.close();
    frmCircLogo *logo = frmCircLogo::instance();
    // lblNotice comes after that call in the manifest, so italic shows that the targets behind the
    // call were reached.
    EXPECT_TRUE(logo->lblNotice->font().italic());
}

TEST_F(ThemeDesk, ManagerShowsTheThemesAndApplies)
{
    keepDemoThemes({QStringLiteral("dudo.tarvex.ze1.classic.1")});
    login(QStringLiteral("DefaultTheme"));
    frmThemeManager *m = openManager();
    EXPECT_EQ(m->windowTitle(), QStringLiteral("主题管理器"));
    EXPECT_EQ(nodes(m), QStringList{"ADefaultTheme=经典(当前应用主题)"});
    // The only node is the applied theme, which can be neither uninstalled nor applied again.
    EXPECT_FALSE(enabled(m, "UnInstall"));
    EXPECT_FALSE(enabled(m, "Apply"));
    EXPECT_FALSE(enabled(m, "Upgrade"));
    EXPECT_TRUE(enabled(m, "Install"));
    EXPECT_EQ(m->lblVersion->text(), QStringLiteral("1.0"));
    EXPECT_FALSE(m->imgShow->pixmap().isNull());
    EXPECT_EQ(frmThemeManager::imageKey(node(m, 0)), QStringLiteral("KDefaultTheme"));

    // a second theme, copied in and read at the next login
    for (const char *name : {"dudo.tarvex.ze1.jade.1"}) {
        // The folder is filled by hand, past the manager, so the collection knows nothing of it
        // until the login below reads the folder again.
        QDir().mkpath(themesFolder + u'/' + QLatin1String(name));
        for (const char *file : {"theme.xml", "icon.png", "preview.png"})
            QFile::copy(QStringLiteral(ZOVI_SOURCE_DIR "/site/themes/") + QLatin1String(name) + u'/' + QLatin1String(file),
                        themesFolder + u'/' + QLatin1String(name) + u'/' + QLatin1String(file));
    }
    frmThemeManager::unload();
    login(QStringLiteral("DefaultTheme"));
    m = openManager();
    EXPECT_EQ(nodes(m), (QStringList{"ADefaultTheme=经典(当前应用主题)", "KJadeTheme=青玉"}));
    // the arrow keys walk the tree as clicks do
    m->tvTree->setFocus();
    // Real key events, so the buttons have to follow the current node, not only a click: Down
    // reaches 青玉, Up returns to the applied theme.
    QTest::keyClick(m->tvTree, Qt::Key_Down);
    EXPECT_TRUE(enabled(m, "UnInstall") && enabled(m, "Apply"));
    QTest::keyClick(m->tvTree, Qt::Key_Up);
    EXPECT_FALSE(enabled(m, "UnInstall") || enabled(m, "Apply"));
    click(m, 1);
    EXPECT_TRUE(enabled(m, "UnInstall"));
    EXPECT_TRUE(enabled(m, "Apply"));
    EXPECT_FALSE(enabled(m, "Upgrade"));
    click(m, 0);
    EXPECT_FALSE(enabled(m, "UnInstall"));
    EXPECT_FALSE(enabled(m, "Apply"));

    // applying restyles the desk at once and marks the theme as current
    click(m, 1);
    m->tbStandard_ButtonClick(QStringLiteral("Apply"));
    EXPECT_EQ(w->picInfo->palette().color(QPalette::Window), kJade);
    EXPECT_EQ(gstrStyleID, QStringLiteral("JadeTheme"));
    EXPECT_EQ(nodes(m), (QStringList{"KDefaultTheme=经典", "AJadeTheme=青玉(当前应用主题)"}));
    // After an apply the tree is rebuilt and its first node is current. The next press of Apply
    // therefore acts on the classic theme without another click.
    EXPECT_EQ(m->tvTree->currentItem(), node(m, 0));

    // and back: the classic theme names the same items with the designed values
    m->tbStandard_ButtonClick(QStringLiteral("Apply"));
    EXPECT_FALSE(w->lblRedr->font().bold());
    EXPECT_EQ(gstrStyleID, QStringLiteral("DefaultTheme"));
    click(m, 1);
    m->tbStandard_ButtonClick(QStringLiteral("Apply"));
    // 青玉 was applied twice by now and has five targets; appending would have given at least ten.
    EXPECT_EQ(gobjCurTheme->Targets().size(), 5);  // loaded afresh, not appended
    closeDesk();
    EXPECT_EQ(savedStyle(), QStringLiteral("JadeTheme"));
}

TEST_F(ThemeDesk, ManagerInstallsPackages)
{
    keepDemoThemes({QStringLiteral("dudo.tarvex.ze1.classic.1")});
    login(QStringLiteral("DefaultTheme"));
    frmThemeManager *m = openManager();
    QPixmap icon(6, 6);
    icon.fill(Qt::yellow);
    QByteArray iconBytes;
    {
        // QBuffer turns the byte array into a device, so the picture is encoded in memory and can
        // go straight into a package.
        QBuffer b(&iconBytes);
        b.open(QIODevice::WriteOnly);
        icon.save(&b, "PNG");
    }
    // Builds a manifest of a single empty theme element. An empty id gives the invalid manifest
    // used below, and extra adds attributes such as the icon.
    const auto xml = [](const char *id, const char *name, const char *extra = "") {
        return QStringLiteral("<theme id=\"%1\" name=\"%2\" version=\"v\" %3/>").arg(QString::fromUtf8(id), QString::fromUtf8(name), QString::fromUtf8(extra)).toUtf8();
    };

    // two themes: two nodes, the last one selected
    install(m, package(QStringLiteral("two.htz"), {{"dudo.tarvex.ze1.blue.1/theme.xml", xml("Blue", "蓝", "icon=\"i.png\"")},
                                                   {"dudo.tarvex.ze1.blue.1/i.png", iconBytes},
                                                   {"dudo.tarvex.ze1.red.1/theme.xml", xml("Red", "红")}}));
    EXPECT_EQ(nodes(m), (QStringList{"ADefaultTheme=经典(当前应用主题)", "KBlue=蓝", "KRed=红"}));
    EXPECT_EQ(m->tvTree->currentItem(), node(m, 2));
    EXPECT_EQ(frmThemeManager::imageKey(node(m, 1)), QStringLiteral("KBlue"));
    // Red names no icon and falls back to the shared picture Default, while Blue has one under its
    // own key.
    EXPECT_EQ(frmThemeManager::imageKey(node(m, 2)), QStringLiteral("Default"));
    EXPECT_TRUE(QFile::exists(themesFolder + QStringLiteral("/dudo.tarvex.ze1.red.1/theme.xml")));
    EXPECT_FALSE(m->picProcess->isVisible());

    // a manifest without id: reported, nothing added, and the folder this install made is gone again
    platform::seam::clear();
    install(m, package(QStringLiteral("noid.htz"), {{"dudo.tarvex.ze1.noid.1/theme.xml", xml("", "无")},
                                                    {"dudo.tarvex.ze1.noid.1/i.png", iconBytes}}));
    EXPECT_EQ(gobjThemes->Themes().size(), 3);
    EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("界面主题文件无效！"));
    EXPECT_FALSE(QDir(themesFolder + QStringLiteral("/dudo.tarvex.ze1.noid.1")).exists());
    // ... while a folder that was there before keeps what it held
    ASSERT_TRUE(QDir(themesFolder).mkdir(QStringLiteral("dudo.tarvex.ze1.keep.1")));
    // A file that is not part of the package: cleaning up after the failed install must not remove
    // the folder with it.
    QFile mine(themesFolder + QStringLiteral("/dudo.tarvex.ze1.keep.1/mine.txt"));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.close();
    platform::seam::clear();
    install(m, package(QStringLiteral("keep.htz"), {{"dudo.tarvex.ze1.keep.1/theme.xml", xml("", "留")}}));
    EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("界面主题文件无效！"));
    EXPECT_TRUE(mine.exists());
    EXPECT_EQ(gobjThemes->Themes().size(), 3);

    // an installed ID: nothing replaced, the collection keeps its theme, the install ends
    cTheme *red = gobjThemes->Theme(QStringLiteral("Red"));
    platform::seam::clear();
    // Red stands first in the package and is already there, so Green behind it shows whether
    // anything is still installed after the stop.
    install(m, package(QStringLiteral("again.htz"), {{"dudo.tarvex.ze1.red.1/theme.xml", xml("Red", "另一个红")},
                                                     {"dudo.tarvex.ze1.green.1/theme.xml", xml("Green", "绿")}}));
    EXPECT_EQ(gobjThemes->Theme(QStringLiteral("Red")), red);
    EXPECT_EQ(red->Name, QStringLiteral("红"));
    QFile kept(themesFolder + QStringLiteral("/dudo.tarvex.ze1.red.1/theme.xml"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll().contains("红\""));
    EXPECT_EQ(gobjThemes->Theme(QStringLiteral("Green")), nullptr);  // after the failure nothing more
    EXPECT_FALSE(QDir(themesFolder + QStringLiteral("/dudo.tarvex.ze1.green.1")).exists());  // nor at the next login
    EXPECT_FALSE(m->picProcess->isVisible());
    EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("界面主题 Red 已安装，安装中止！"));
    EXPECT_EQ(platform::seam::shownBoxes().last().icon, platform::BoxIcon::Error);
    // Stopping for a known ID is its own message; the one for invalid files must not follow it.
    EXPECT_FALSE(testsupport::boxTexts().contains(QStringLiteral("界面主题文件无效！")));

    // no package, a root manifest, no manifest, only one deeper: refused before anything is unpacked
    QFile notZip(m_store.path() + QStringLiteral("/plain.htz"));
    notZip.open(QIODevice::WriteOnly);
    notZip.write("not a zip");
    notZip.close();
    // A snapshot with files and folders, as a manifest unpacked straight into the themes folder
    // would be a file there.
    const QStringList before = QDir(themesFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // root.htz also has a proper x/theme.xml, so the manifest at its root is enough to refuse the
    // whole package.
    for (const QString &bad : {m_store.path() + QStringLiteral("/plain.htz"),
                               package(QStringLiteral("root.htz"), {{"theme.xml", xml("Root", "根")}, {"x/theme.xml", xml("X", "x")}}),
                               package(QStringLiteral("none.htz"), {{"dudo.tarvex.ze1.z.1/readme.txt", "z"}}),
                               package(QStringLiteral("deep.htz"), {{"dudo.tarvex.ze1.d.1/samples/theme.xml", xml("Deep", "深")}})}) {
        // Emptied in each round, or the message of the previous package would satisfy the check.
        platform::seam::clear();
        install(m, bad);
        EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("界面主题文件无效！")) << qPrintable(bad);
        EXPECT_EQ(QDir(themesFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before) << qPrintable(bad);
        EXPECT_EQ(nodes(m).first(), QStringLiteral("ADefaultTheme=经典(当前应用主题)"));
    }

    // a manifest deeper in a package beside its own is one of its files
    platform::seam::clear();
    install(m, package(QStringLiteral("sampled.htz"), {{"sampled/theme.xml", xml("Sampled", "带样例")},
                                                       {"sampled/samples/theme.xml", xml("Sample", "样例")}}));
    EXPECT_FALSE(testsupport::boxTexts().contains(QStringLiteral("界面主题文件无效！")));
    EXPECT_TRUE(nodes(m).contains(QStringLiteral("KSampled=带样例")));
    EXPECT_FALSE(nodes(m).contains(QStringLiteral("KSample=样例")));
    EXPECT_TRUE(QFileInfo(themesFolder + QStringLiteral("/sampled/samples/theme.xml")).isFile());

    // a folder off the naming rule is shown until the next login
    install(m, package(QStringLiteral("off.htz"), {{"offrule/theme.xml", xml("Off", "规则外")}}));
    EXPECT_TRUE(nodes(m).contains(QStringLiteral("KOff=规则外")));
    frmThemeManager::unload();
    login(QStringLiteral("DefaultTheme"));
    m = openManager();
    // Sampled and Off are gone because their folder names do not fit the rule. The others now
    // follow the order of their folders, blue, classic, red, and no longer the order of
    // installing.
    EXPECT_EQ(nodes(m), (QStringList{"KBlue=蓝", "ADefaultTheme=经典(当前应用主题)", "KRed=红"}));
}

TEST_F(ThemeDesk, ManagerUninstalls)
{
    login(QStringLiteral("DefaultTheme"));
    frmThemeManager *m = openManager();
    ASSERT_EQ(nodes(m), (QStringList{"ADefaultTheme=经典(当前应用主题)", "KJadeTheme=青玉"}));

    // the current theme is refused
    click(m, 0);
    // No answer is queued: the applied theme is refused with a notice, before any question.
    m->tbStandard_ButtonClick(QStringLiteral("UnInstall"));
    EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("不能卸载当前应用主题！"));
    EXPECT_TRUE(QDir(themesFolder + QStringLiteral("/dudo.tarvex.ze1.classic.1")).exists());

    // Cancel keeps the other; OK deletes its folder and rebuilds the tree
    click(m, 1);
    // The answers are button numbers: 2 for Cancel, 1 for OK further down.
    platform::seam::queueBoxAnswer(2);
    m->tbStandard_ButtonClick(QStringLiteral("UnInstall"));
    EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("您确定要卸载界面主题 青玉 吗？"));
    EXPECT_EQ(nodes(m).size(), 2);
    click(m, 1);
    platform::seam::queueBoxAnswer(1);
    m->tbStandard_ButtonClick(QStringLiteral("UnInstall"));
    EXPECT_EQ(nodes(m), QStringList{"ADefaultTheme=经典(当前应用主题)"});
    EXPECT_FALSE(QDir(themesFolder + QStringLiteral("/dudo.tarvex.ze1.jade.1")).exists());
    EXPECT_TRUE(QDir(themesFolder + QStringLiteral("/dudo.tarvex.ze1.classic.1")).exists());
    EXPECT_EQ(gobjThemes->Theme(QStringLiteral("JadeTheme")), nullptr);
}

TEST_F(ThemeDesk, UninstallDeletesOnlyAFolderDirectlyBelowTheThemes)
{
    login(QStringLiteral("DefaultTheme"));
    frmThemeManager *m = openManager();
    // a theme whose manifest lies in the themes folder itself
    auto rooted = std::make_unique<cTheme>();
    rooted->ID = QStringLiteral("Rooted");
    rooted->Name = QStringLiteral("根");
    // Uninstalling normally deletes the folder of ThemePath. Here that is the themes folder
    // itself, and deleting it would take the other themes along.
    rooted->ThemePath = themesFolder + u'/';
    // The collection takes over the object, so the test reaches it only by its ID from here on.
    gobjThemes->Add(std::move(rooted));
    m->LoadThemeTree();
    click(m, 2);
    platform::seam::queueBoxAnswer(1);
    m->tbStandard_ButtonClick(QStringLiteral("UnInstall"));
    EXPECT_EQ(gobjThemes->Theme(QStringLiteral("Rooted")), nullptr);
    EXPECT_TRUE(QDir(themesFolder + QStringLiteral("/dudo.tarvex.ze1.jade.1")).exists());
    EXPECT_TRUE(QDir(themesFolder + QStringLiteral("/dudo.tarvex.ze1.classic.1")).exists());
}

namespace {
// Paint events of a widget, counted.
struct PaintCount : QObject {
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        // The comparison adds 0 or 1, and returning false passes the event on, so the preview
        // still paints.
        paints += e->type() == QEvent::Paint;
        return false;
    }
};
}

// The tree driven by the mouse: a click on another theme shows it once; a Ctrl+click or Ctrl+Space on the
// chosen theme leaves it chosen, and 应用主题 applies the theme the tree shows chosen.
TEST_F(ThemeDesk, TheChosenThemeIsTheOneShownAndApplied)
{
    login(QStringLiteral("DefaultTheme"));
    frmThemeManager *m = openManager();
    ASSERT_EQ(nodes(m), (QStringList{"ADefaultTheme=经典(当前应用主题)", "KJadeTheme=青玉"}));
    QApplication::setActiveWindow(m);
    // Pending paints are worked off before the filter goes in, so the count covers only the click.
    QApplication::processEvents();
    PaintCount previews;
    m->imgShow->installEventFilter(&previews);
    // visualItemRect gives viewport coordinates, so the click has to go to the viewport and not to
    // the tree itself.
    const QPoint jade = m->tvTree->visualItemRect(node(m, 1)).center();
    QTest::mouseClick(m->tvTree->viewport(), Qt::LeftButton, {}, jade);
    EXPECT_EQ(previews.paints, 1) << "the click showed the theme more than once";
    EXPECT_TRUE(enabled(m, "Apply"));

    // In Qt, Ctrl with a click or the space bar normally takes a selected row out of the
    // selection. Then the buttons and the tree would disagree about the chosen theme.
    QTest::mouseClick(m->tvTree->viewport(), Qt::LeftButton, Qt::ControlModifier, jade);
    EXPECT_EQ(m->tvTree->selectedItems(), QList<QTreeWidgetItem *>{node(m, 1)});
    QTest::keyClick(m->tvTree, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(m->tvTree->selectedItems(), QList<QTreeWidgetItem *>{node(m, 1)});
    QTest::mouseClick(m->button(QStringLiteral("Apply")), Qt::LeftButton);
    EXPECT_EQ(gstrStyleID, QStringLiteral("JadeTheme"));
    EXPECT_EQ(nodes(m), (QStringList{"KDefaultTheme=经典", "AJadeTheme=青玉(当前应用主题)"}));
}

// A theme whose items are written over several lines applies them; a theme whose every item is refused
// changed nothing, says so, and the theme before it stays marked as applied.
TEST_F(ThemeDesk, AThemeThatAppliedNothingIsNotMarkedApplied)
{
    keepDemoThemes({QStringLiteral("dudo.tarvex.ze1.classic.1"), QStringLiteral("dudo.tarvex.ze1.jade.1")});
    const QString jade = themesFolder + QStringLiteral("/dudo.tarvex.ze1.jade.1/theme.xml");
    QFile f(jade);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    f.close();
    // Puts line breaks and spaces around the text of each Name, Type and Value, so the theme only
    // applies if that padding is stripped before the text is used.
    for (const char *tag : {"Name", "Type", "Value"}) {
        text.replace(QByteArray("<") + tag + '>', QByteArray("\n            <") + tag + ">\n              ");
        text.replace(QByteArray("</") + tag + '>', QByteArray("\n            </") + tag + '>');
    }
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();
    QDir().mkpath(themesFolder + QStringLiteral("/dudo.tarvex.ze1.refused.1"));
    QFile refused(themesFolder + QStringLiteral("/dudo.tarvex.ze1.refused.1/theme.xml"));
    ASSERT_TRUE(refused.open(QIODevice::WriteOnly));
    // Both items fail, each in its own way: picInfo has no property NoSuchColour, and BackColor
    // gets a text that is no number.
    refused.write(themetest::manifest(QStringLiteral("id=\"RefusedTheme\" name=\"无效\""),
                                      QStringLiteral("<Form id=\"frmCircMain\"><Controls><Control id=\"picInfo\"><ApplyParam>"
                                                     "<Property><Name>NoSuchColour</Name><Type>RGBColor</Type><Value>1,2,3</Value></Property>"
                                                     "<Property><Name>BackColor</Name><Type>Long</Type><Value>not a colour</Value></Property>"
                                                     "</ApplyParam></Control></Controls></Form>")));
    refused.close();

    login(QStringLiteral("DefaultTheme"));
    frmThemeManager *m = openManager();
    ASSERT_EQ(nodes(m), (QStringList{"ADefaultTheme=经典(当前应用主题)", "KJadeTheme=青玉", "KRefusedTheme=无效"}));
    click(m, 1);
    platform::seam::clear();
    m->tbStandard_ButtonClick(QStringLiteral("Apply"));
    // Applying 青玉 raises no box, so the one box below belongs to the failure.
    EXPECT_TRUE(testsupport::boxTexts().isEmpty()) << testsupport::boxTexts().join(u'|').toStdString();
    EXPECT_EQ(w->picInfo->palette().color(QPalette::Window), kJade);
    EXPECT_TRUE(w->lblRedr->font().bold());
    EXPECT_EQ(nodes(m), (QStringList{"KDefaultTheme=经典", "AJadeTheme=青玉(当前应用主题)", "KRefusedTheme=无效"}));

    click(m, 2);
    platform::seam::clear();
    m->tbStandard_ButtonClick(QStringLiteral("Apply"));
    EXPECT_EQ(testsupport::boxTexts(), QStringList{QStringLiteral("选定主题应用失败！")});
    EXPECT_EQ(w->picInfo->palette().color(QPalette::Window), kJade);
    // The failed apply leaves the ID, the marks and the colours as they were, and the close saves
    // the old ID.
    EXPECT_EQ(gstrStyleID, QStringLiteral("JadeTheme"));
    EXPECT_EQ(nodes(m), (QStringList{"KDefaultTheme=经典", "AJadeTheme=青玉(当前应用主题)", "KRefusedTheme=无效"}));
    closeDesk();
    EXPECT_EQ(savedStyle(), QStringLiteral("JadeTheme"));
}

// On a desk with no theme left the stored ID names none: a theme of that ID installed later is not
// marked as applied, and can be applied and uninstalled. The install dialog shows its filters as
// written, and under "所有文件(*.*)" lists a package whose name has no dot.
TEST_F(ThemeDesk, AThemeInstalledOnADeskWithoutThemesIsNotMarkedApplied)
{
    keepDemoThemes({});
    // gstrStyleID stays JadeTheme here although nothing is applied. The mark in the tree must
    // therefore not come from comparing IDs.
    login(QStringLiteral("JadeTheme"));
    ASSERT_EQ(gobjCurTheme, nullptr);
    frmThemeManager *m = openManager();
    const QString jade = QStringLiteral(ZOVI_SOURCE_DIR "/site/themes/dudo.tarvex.ze1.jade.1/");
    QList<addintest::ZipEntry> entries;
    for (const char *file : {"theme.xml", "icon.png", "preview.png"}) {
        QFile f(jade + QLatin1String(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        entries.append({QByteArray("dudo.tarvex.ze1.jade.1/") + file, f.readAll()});
    }
    // A folder of its own keeps other files of the store out of the listing.
    const QString folder = m_store.path() + QStringLiteral("/packages");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(addintest::makeZip(folder + QStringLiteral("/jadetheme"), entries));

    QStringList captions, listed;
    platform::seam::queueDialog([&](QDialog *d) {
        auto *dialog = static_cast<QFileDialog *>(d);
        // The widgets are found by the object names that Qt's own file dialog gives them, so a
        // native dialog would not do.
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        for (int i = 0; i < types->count(); ++i)
            captions << types->itemText(i);
        dialog->setDirectory(folder);
        // The second filter is the one for all files; under the first a name without .htz would be
        // hidden.
        dialog->selectNameFilter(dialog->nameFilters().value(1));
        auto *list = dialog->findChild<QListView *>(QStringLiteral("listView"));
        ASSERT_NE(list, nullptr);
        // Qt reads a folder in the background, so the rows come in after setDirectory has
        // returned. The wait below asks for them for up to 5 seconds.
        const auto names = [list] {
            QStringList out;
            for (int r = 0; r < list->model()->rowCount(list->rootIndex()); ++r)
                out << list->model()->index(r, 0, list->rootIndex()).data().toString();
            return out;
        };
        (void)QTest::qWaitFor([&] { return !names().isEmpty(); }, 5000);
        listed = names();
        // Rejected, so this pass only looks and installs nothing; the real install follows.
        d->done(QDialog::Rejected);
    });
    QTest::mouseClick(m->button(QStringLiteral("Install")), Qt::LeftButton);
    EXPECT_EQ(captions, (QStringList{"主题文件 (*.htz)", "所有文件(*.*)"}));
    EXPECT_EQ(listed, QStringList{"jadetheme"});
    install(m, folder + QStringLiteral("/jadetheme"));
    EXPECT_EQ(nodes(m), QStringList{"KJadeTheme=青玉"}) << qPrintable(testsupport::boxTexts().join('|'));
    EXPECT_TRUE(enabled(m, "Apply"));

    QTest::mouseClick(m->button(QStringLiteral("Apply")), Qt::LeftButton);
    EXPECT_EQ(w->picInfo->palette().color(QPalette::Window), kJade);
    EXPECT_EQ(nodes(m), QStringList{"AJadeTheme=青玉(当前应用主题)"});
}
