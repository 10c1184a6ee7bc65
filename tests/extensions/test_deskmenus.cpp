// Add-ins in the desk: the menu pass, the dispatch of their commands, the login and the close.
#include "deskaddinfixture.h"
#include "controls/commandbar.h"
#include "deskfixture.h"
#include "desk/frmCircMain.h"
#include "desk/upcalls.h"
#include "extensions/addins/addindesk.h"
#include "extensions/addins/register.h"

#include <QLineEdit>

using addins::gobjAddins;

namespace {
// A missing bar gives an empty list, so a menu that was never made fails the comparison instead of
// crashing the test.
QStringList keysOf(controls::CommandBarBar *bar)
{
    QStringList keys;
    if (bar)
        for (controls::CommandBarItem *item : bar->items())
            keys << item->key();
    return keys;
}

class DeskMenus : public addintest::DeskAddinTest {};

// The path is either empty or starts with its own backslash, since %1 follows "%MainMenu%"
// directly. Both values go in with one arg() call, so nothing inside the first is taken for a
// place marker of the second.
QString point(const QString &path, const QString &items)
{
    return QStringLiteral("<Extension path=\"%frmMain%\\%MainMenu%%1\">%2</Extension>\n").arg(path, items);
}

// The element name is a parameter because the menu pass and the dispatch treat its letter case
// differently, and the tests below need both spellings.
QString item(const QString &attributes, const QString &element = QStringLiteral("MenuItem"))
{
    return QStringLiteral("<%1 class=\"ZoviSample.Main\" %2/>").arg(element, attributes);
}
}

TEST_F(DeskMenus, MenuPassPlacesTheItemsAsTheirAttributesSay)
{
    // These are the desk's own commands in their order, the base for the expected lists. The menu
    // has six entries, so position 6 in toolWith means the end.
    const QStringList tool{"mnuFindText", "mnuToolSeparator1", "mnuToolTheme", "mnuToolAddins", "mnuToolSeparator2", "mnuToolNews"};
    const QStringList standard{"Lend", "tbSeparator1", "Ret", "tbSeparator2", "Renew", "tbSeparator3", "Preg", "tbSeparator4", "SimLend"};
    // Works on a copy, so rows do not affect each other: toolWith(1, "x1") puts x1 right after
    // mnuFindText, and toolWith(5, "x1") right before mnuToolNews.
    const auto toolWith = [&](int at, const QString &key) {
        QStringList keys = tool;
        keys.insert(at, key);
        return keys;
    };
    // Points are worked through in order, which the rows rely on. "early" is lost because the
    // drop-down "sub" does not exist yet at that moment, while "late" finds it. An unknown
    // insertafter stops everything behind it: ok1 stays, but ok2 and even ok3 from the next add-in
    // are missing. Attribute names match in any letter case, the element name only as "MenuItem".
    // A key that is already taken adds nothing, so a hundred items "rep" make one command.
    const struct {
        const char *name;
        QList<QString> manifests;  // one body per add-in folder
        QString bar;               // the bar to look at ("Standard" is the toolbar's)
        QStringList keys;          // its commands afterwards
        QStringList absent;        // keys on neither bar
    } cases[] = {
        {"at the end of a menu", {point(QStringLiteral("\\mnuTool"), item(QStringLiteral("id=\"x1\" label=\"示例插件\"")))},
         QStringLiteral("mnuTool"), toolWith(6, QStringLiteral("x1")), {}},
        {"after", {point(QStringLiteral("\\mnuTool"), item(QStringLiteral("id=\"x1\" insertafter=\"mnuFindText\"")))},
         QStringLiteral("mnuTool"), toolWith(1, QStringLiteral("x1")), {}},
        {"before", {point(QStringLiteral("\\mnuTool"), item(QStringLiteral("id=\"x1\" insertbefore=\"mnuToolNews\"")))},
         QStringLiteral("mnuTool"), toolWith(5, QStringLiteral("x1")), {}},
        {"after wins over before",
         {point(QStringLiteral("\\mnuTool"), item(QStringLiteral("id=\"x1\" insertbefore=\"mnuToolNews\" InsertAfter=\"mnuFindText\"")))},
         QStringLiteral("mnuTool"), toolWith(1, QStringLiteral("x1")), {}},
        {"a toolbar button", {point(QStringLiteral("\\Standard"), item(QStringLiteral("id=\"x1\"")))}, QStringLiteral("Standard"),
         standard + QStringList{"x1"}, {}},
        {"the bare path", {point(QString(), item(QStringLiteral("id=\"x1\"")))}, QStringLiteral("mnuTool"), tool, {"x1"}},
        {"a menu nobody has", {point(QStringLiteral("\\mnuNone"), item(QStringLiteral("id=\"x1\"")))}, QStringLiteral("mnuTool"), tool, {"x1"}},
        {"a drop-down filled by a later point only",
         {point(QStringLiteral("\\sub"), item(QStringLiteral("id=\"early\"")))
          + point(QStringLiteral("\\mnuTool"), item(QStringLiteral("id=\"sub\" menu=\"true\"")))
          + point(QStringLiteral("\\sub"), item(QStringLiteral("id=\"late\"")))},
         QStringLiteral("sub"), {"late"}, {"early"}},
        {"an unknown insertafter ends the pass",
         {point(QStringLiteral("\\mnuTool"), item(QStringLiteral("id=\"ok1\"")) + item(QStringLiteral("id=\"bad\" insertafter=\"nope\""))
                                                 + item(QStringLiteral("id=\"ok2\""))),
          point(QStringLiteral("\\mnuHelp"), item(QStringLiteral("id=\"ok3\"")))},
         QStringLiteral("mnuTool"), toolWith(6, QStringLiteral("ok1")), {"bad", "ok2", "ok3"}},
        {"a desk key", {point(QStringLiteral("\\mnuTool"), item(QStringLiteral("id=\"mnuFindText\"")))}, QStringLiteral("mnuTool"), tool, {}},
        // menus and toolbar share their keys: a desk key of the other one adds no command either
        {"a toolbar key in a menu", {point(QStringLiteral("\\mnuTool"), item(QStringLiteral("id=\"Lend\"")))}, QStringLiteral("mnuTool"), tool, {}},
        {"a menu key on the toolbar", {point(QStringLiteral("\\Standard"), item(QStringLiteral("id=\"mnuFindText\"")))},
         QStringLiteral("Standard"), standard, {}},
        {"another letter case of the element", {point(QStringLiteral("\\mnuTool"), item(QStringLiteral("id=\"x1\""), QStringLiteral("menuItem")))},
         QStringLiteral("mnuTool"), tool, {"x1"}},
        {"long, odd and repeated keys",
         {point(QStringLiteral("\\mnuTool"), item(QStringLiteral("id=\"%1\"").arg(QString(3000, u'k')))
                                                 + item(QStringLiteral("id=\"a\\b\"")) + QString(item(QStringLiteral("id=\"rep\""))).repeated(100))},
         QStringLiteral("mnuTool"), tool + QStringList{QString(3000, u'k'), "a\\b", "rep"}, {}},
        {"two add-ins with one id", {point(QStringLiteral("\\mnuTool"), item(QStringLiteral("id=\"x1\""))),
                                     point(QStringLiteral("\\mnuTool"), item(QStringLiteral("id=\"x1\" label=\"second\"")))},
         QStringLiteral("mnuTool"), toolWith(6, QStringLiteral("x1")), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The folders of the row before must go first, or their items would be placed again. The
        // ids get a number each, because a second add-in of the same id would not be loaded.
        QDir(addinsFolder).removeRecursively();
        for (int i = 0; i < c.manifests.size(); ++i)
            addAddin(QStringLiteral("a%1").arg(i), addintest::manifestWith(QStringLiteral("id%1").arg(i), c.manifests[i]));
        openWindow();
        // The desk's own commands have to be in place before the add-ins are loaded, since items
        // are put on those bars and next to those keys.
        w->pInitCommandBar();
        addins::LoadAddins(w);
        ASSERT_TRUE(gobjAddins);
        // All manifests must have loaded, so that a command missing below is due to the menu pass
        // and not to an add-in that was skipped.
        ASSERT_EQ(gobjAddins->Addins().size(), c.manifests.size());
        // The menus are asked first and the toolbar second; this lets one column name a bar of
        // either kind.
        controls::CommandBarBar *bar = w->cmdBar->bar(c.bar) ? w->cmdBar->bar(c.bar) : w->tbToolBar->bar(c.bar);
        EXPECT_EQ(keysOf(bar), c.keys);
        // Both bars are searched, since an item that was refused in one place must not turn up in
        // the other.
        for (const QString &key : c.absent)
            EXPECT_TRUE(!w->cmdBar->item(key) && !w->tbToolBar->item(key)) << key.toStdString();
        // Redrawing must be on again after every row, also after the one where the pass ends
        // early.
        EXPECT_TRUE(w->cmdBar->redraw());
    }
    // the first item of an id makes its command
    EXPECT_EQ(w->cmdBar->item(QStringLiteral("x1"))->caption(), QString());
}

TEST_F(DeskMenus, ChosenCommandsRunTheirItemsShortcuts)
{
    // The items cover the different ways to a shortcut: a placed command, an item with the key of
    // a desk command, an element spelled "menuitem" that gets no command, and a toolbar button.
    addAddin(QStringLiteral("a"),
             addintest::manifestWith(QStringLiteral("A"),
                                     point(QStringLiteral("\\mnuTool"), item(QStringLiteral("id=\"x1\" label=\"示例\" Shortcut=\"[Interface(Echo,a,%C001%)]\""))
                                                                            + item(QStringLiteral("id=\"mnuShowSizeUp\" shortcut=\"[Interface(Echo,desk)]\""))
                                                                            + item(QStringLiteral("id=\"low\" shortcut=\"[Interface(Echo,lower)]\""), QStringLiteral("menuitem")))
                                         + point(QStringLiteral("\\Standard"), item(QStringLiteral("id=\"tb1\" shortcut=\"[Interface(Echo,button)]\"")))));
    // The second add-in repeats the key x1 with another argument, so that one click has two
    // shortcuts to run.
    addAddin(QStringLiteral("b"), addintest::manifestWith(QStringLiteral("B"), point(QStringLiteral("\\mnuTool"),
                                                                                   item(QStringLiteral("id=\"x1\" shortcut=\"[Interface(Echo,b)]\"")))));
    openWindow();
    w->pInitCommandBar();
    addins::LoadAddins(w);
    controls::CommandBarItem *command = w->cmdBar->item(QStringLiteral("x1"));
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->caption(), QStringLiteral("示例"));
    ASSERT_NE(w->tbToolBar->item(QStringLiteral("tb1")), nullptr);

    w->cmdBar_ItemClick(command);                          // both add-ins' items, the first add-in's object
    w->cmdBar_ItemClick(QStringLiteral("mnuShowSizeUp"));  // the desk's own command only
    w->cmdBar_ItemClick(QStringLiteral("LOW"));            // no command, but dispatched
    w->tbToolBar_ButtonClick(QStringLiteral("tb1"));
    w->tbToolBar_ButtonClick(QStringLiteral("Ret"));  // the desk's own button: not handed on
    // Five clicks give four calls: x1 runs two shortcuts, the desk's own command and button none,
    // "LOW" and "tb1" one each. All are recorded by the first add-in's object, even the one from
    // the second add-in, because the class is looked up in load order.
    EXPECT_EQ(firstObjectCalls(), (QStringList{"Main.Echo|a|0001", "Main.Echo|b", "Main.Echo|lower", "Main.Echo|button"}));
}

TEST_F(DeskMenus, LoginRunsTheSampleAndTheCloseRemovesAMarkedAddin)
{
    QDir().mkpath(addinsFolder + QStringLiteral("/sample"));
    QFile::copy(addintest::sampleLibrary(), addinsFolder + QStringLiteral("/sample/libzovi_sample_addin.so"));
    QFile::copy(addintest::sampleManifest(), addinsFolder + QStringLiteral("/sample/addin.xml"));
    const QString log = basLibCommon::gstrPath[0] + QStringLiteral("sample_addin.log");
    // Reads the file anew at each call, so the same helper shows the log growing from step to
    // step. No file counts as no lines.
    const auto logLines = [&] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts) : QStringList();
    };
    openWindow();
    // The login alone loads the add-ins, places their commands and runs the start process; the
    // test calls none of these itself.
    w->pInitialize();
    const QString start = QStringLiteral("Main.Start|") + basLibCommon::gstrPath[0] + QStringLiteral("|0001");
    EXPECT_EQ(logLines(), QStringList{start});
    ASSERT_NE(w->cmdBar->item(QStringLiteral("mnuSampleAddin")), nullptr);
    EXPECT_EQ(keysOf(w->cmdBar->bar(QStringLiteral("mnuTool"))).count(QStringLiteral("mnuSampleAddin")), 1);
    w->cmdBar_ItemClick(w->cmdBar->item(QStringLiteral("mnuSampleAddin")));
    // The version is put together from the build's own macros, so the expected line follows a
    // version change.
    const QString echo = QStringLiteral("Main.Echo|0001|%1.%2.%3|TARVEX 3.5").arg(ZOVI_VERSION_MAJOR).arg(ZOVI_VERSION_MINOR).arg(ZOVI_VERSION_REVISION);
    EXPECT_EQ(logLines(), (QStringList{start, echo}));

    // a re-login runs the start process again and adds no second command
    w->pInitialize();
    EXPECT_EQ(keysOf(w->cmdBar->bar(QStringLiteral("mnuTool"))).count(QStringLiteral("mnuSampleAddin")), 1);
    EXPECT_EQ(logLines(), (QStringList{start, echo, start}));
    // The registration is checked while it exists, so that its absence further down can only come
    // from the removal.
    EXPECT_TRUE(platform::keystore::keyExists(platform::keystore::HKEY_CLASSES_ROOT, QStringLiteral("ZoviSample.Main\\Clsid")));

    // marked for removal: gone with its registration when the desk closes; an unmarked one stays
    ASSERT_TRUE(gobjAddins);
    // A loaded add-in has Status 1; 2 marks it for removal. Nothing happens to it until the
    // collection is released.
    gobjAddins->Addins()[0]->Status = 2;
    // Called through the table of upcalls. The release has to do three things: drop the
    // collection, delete the marked add-in's folder and undo its registration.
    upcalls::Call(upcalls::Get().extensions.ReleaseAddins);
    EXPECT_FALSE(gobjAddins);
    EXPECT_FALSE(QFileInfo::exists(addinsFolder + QStringLiteral("/sample")));
    // Only the folder of the add-in is deleted, not the one that holds all add-ins.
    EXPECT_TRUE(QFileInfo::exists(addinsFolder));
    EXPECT_FALSE(platform::keystore::keyExists(platform::keystore::HKEY_CLASSES_ROOT, QStringLiteral("ZoviSample.Main\\Clsid")));
    // a command of the closed collection does nothing
    w->cmdBar_ItemClick(QStringLiteral("mnuSampleAddin"));
    // The three lines are start, echo and start. The log lies in the program folder, so it is
    // still readable after the add-in's own folder is gone.
    EXPECT_EQ(logLines().size(), 3);
}

