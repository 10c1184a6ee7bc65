/*
 * Exercises the menu bar and toolbar control and the theme control through their public calls. A
 * shared builder registers commands under string keys, puts three of them in a drop-down and makes
 * the main bar active. The tests then check which keys may repeat, how long the generated menus
 * live, where inserts land and how key presses arrive as events. Commands are registered with the
 * control first and placed in a bar afterwards.
 */
#include "controls/commandbar.h"
#include "controls/themecontrol.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using controls::CommandBar;
using controls::CommandBarItem;
using controls::ControlError;

namespace {

// The build the desk runs at every login: its first addition fails on a second run and ends it.
void buildMenus(CommandBar& bar)
{
    CommandBarItem* lt = bar.addItem(QStringLiteral("mnuLTType"), 0, QStringLiteral("流通(&L)"), 0);
    CommandBarItem* lend = bar.addItem(QStringLiteral("mnuLend"), 0, QStringLiteral("借书(&B)"), CommandBarItem::Check,
                                       {}, 112, 0);
    CommandBarItem* sep = bar.addItem(QStringLiteral("mnuLTTypeSeparator1"), 4, QString(), CommandBarItem::Separator);
    CommandBarItem* find = bar.addItem(QStringLiteral("mnuFindText"), 0, QStringLiteral("查找表格文本"), 0, {}, 70, 2);
    auto* main = bar.addBar(QStringLiteral("MenuMain"), QStringLiteral("菜单栏"));
    // Commands and bars have separate keys, so this bar may share its key with the command that
    // opens it.
    auto* drop = bar.addBar(QStringLiteral("mnuLTType"), QString());
    drop->append(lend);
    drop->append(sep);
    drop->append(find);
    lt->setDropDown(drop);
    main->append(lt);
    // Made active last, when the drop-down is already filled, so the menu generated here has its
    // three entries, the separator among them.
    bar.setActiveBar(main);
}

} // namespace

TEST(CommandBar, DuplicateKeysAreRefusedSoASecondBuildStopsAtItsFirstStep)
{
    CommandBar bar;
    buildMenus(bar);
    EXPECT_THROW(buildMenus(bar), ControlError);
    ASSERT_EQ(bar.menuBar()->actions().size(), 1);
    QMenu* menu = bar.menuBar()->actions().first()->menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(bar.item(QStringLiteral("mnuLend"))->caption(), QStringLiteral("借书(&B)"));
    // keys are compared whole and case-sensitively; an absent key yields no command
    EXPECT_EQ(bar.item(QStringLiteral("mnulend")), nullptr);
    EXPECT_EQ(bar.bar(QStringLiteral("nothing")), nullptr);
    EXPECT_THROW(bar.addBar(QStringLiteral("MenuMain"), QString()), ControlError);
    // the toolbar has its own key space
    CommandBar tools(CommandBar::ToolBarMode);
    EXPECT_NO_THROW(tools.addItem(QStringLiteral("mnuLend"), 1, QStringLiteral("借书"), CommandBarItem::Check));
}

TEST(CommandBar, ItsMenusGoWithTheBarAndWithEachRebuild)
{
    auto* bar = new CommandBar;
    buildMenus(*bar);
    // A QPointer turns null when its menu is destroyed. No event loop runs before the check below,
    // so the old menu has to be gone as soon as the rebuild returns, not at some later deletion.
    QPointer<QMenu> first = bar->menuBar()->actions().first()->menu();
    ASSERT_FALSE(first.isNull());
    bar->setActiveBar(bar->bar(QStringLiteral("MenuMain")));   // a rebuild
    QPointer<QMenu> second = bar->menuBar()->actions().first()->menu();
    EXPECT_TRUE(first.isNull());
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(second->actions().size(), 3);
    delete bar;
    EXPECT_TRUE(second.isNull());
}

TEST(CommandBar, InsertsPlaceByReferenceAndAMissingReferenceAddsNothing)
{
    CommandBar bar;
    buildMenus(bar);
    auto* drop = bar.bar(QStringLiteral("mnuLTType"));
    auto* a = bar.addItem(QStringLiteral("addin1"), 0, QStringLiteral("甲"), 0);
    auto* b = bar.addItem(QStringLiteral("addin2"), 0, QStringLiteral("乙"), 0);
    drop->insertAfter(bar.item(QStringLiteral("mnuLend")), a);
    drop->insertBefore(bar.item(QStringLiteral("mnuLend")), b);
    QStringList keys;
    for (auto* it : drop->items())
        keys << it->key();
    EXPECT_EQ(keys, (QStringList{"addin2", "mnuLend", "addin1", "mnuLTTypeSeparator1", "mnuFindText"}));
    auto* c = bar.addItem(QStringLiteral("addin3"), 0, QStringLiteral("丙"), 0);
    // The reference is a registered command but stands in the main bar, not in this drop-down, so
    // it counts as missing.
    EXPECT_THROW(drop->insertAfter(bar.item(QStringLiteral("mnuLTType")), c), ControlError);
    EXPECT_EQ(drop->items().size(), 5);
}

TEST(CommandBar, CheckItemsTurnBeforeTheEventAndShortcutsReachIt)
{
    QMainWindow w;
    auto* bar = new CommandBar(CommandBar::MenuBarMode, &w);
    w.setMenuWidget(bar);
    buildMenus(*bar);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QStringList seen;
    // The state is written down inside the handler, so F1 giving 1 and then 0 shows that the item
    // had already turned.
    QObject::connect(bar, &CommandBar::itemClicked, [&](CommandBarItem* it) {
        seen << QStringLiteral("%1 %2").arg(it->key()).arg(it->checked());
    });
    QTest::keyClick(&w, Qt::Key_F1);
    QTest::keyClick(&w, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClick(&w, Qt::Key_F1);
    // The second F1 left the item unchecked, so this call does change it; an event from it would
    // show as a fourth entry.
    bar->item(QStringLiteral("mnuLend"))->setChecked(true);   // by code: no event
    EXPECT_EQ(seen, (QStringList{"mnuLend 1", "mnuFindText 0", "mnuLend 0"}));
    EXPECT_TRUE(bar->item(QStringLiteral("mnuLend"))->checked());
    bar->item(QStringLiteral("mnuFindText"))->setEnabled(false);
    QTest::keyClick(&w, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(seen.size(), 3);
    EXPECT_GT(bar->heightTwips(), 0);
}

TEST(ThemeControl, AppliesThroughTheRegisteredEngineOnly)
{
    QWidget window;
    auto* theme = new controls::ThemeControl(&window);
    EXPECT_EQ(theme->objectName(), QStringLiteral("themeMain"));
    theme->applyCurrentTheme();   // nothing registered: nothing happens
    QWidget* applied = nullptr;
    controls::ThemeControl::registerApplier([&](QWidget* w) { applied = w; });
    QMetaObject::invokeMethod(theme, "applyCurrentTheme");
    // The applier is shared by the whole class and captures a local by reference, so it is taken
    // out before this test returns.
    controls::ThemeControl::registerApplier({});
    EXPECT_EQ(applied, &window);
}
