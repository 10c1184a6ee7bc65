// The desk's menu tree and toolbar, built into the two command bars at every login.
#include "desk/frmCircMain.h"

#include "controls/commandbar.h"
#include "desk/deskglobals.h"

#include <QObject>

namespace {

using controls::CommandBarItem;

// Turns static command tables into the desk's menu items, drop-down bars and toolbar.
// pInitCommandBar works in two passes: the first creates an item for each menu row, the second
// builds the bars and fills them by looking those items up by key, so the item pass has to come
// first. Both passes take a bar's commands from barCommands, which keeps them in agreement. A key
// is also what the dispatcher receives on a click, so a key renamed here needs the same change in
// the dispatcher's table.
struct Command {
    const char *key;
    const char *caption;
    int style = CommandBarItem::Plain;
    int vk = 0;
    int shift = 0;
    bool captionTip = false;  // the caption is also the tooltip
};

constexpr int Sep = CommandBarItem::Separator;
constexpr int Chk = CommandBarItem::Check;

// One key serves twice: it names the bar and also the item that opens it, since pInitCommandBar
// calls setDropDown on the item with the bar's key.
struct Menu {
    const char *key;
    QList<Command> commands;
};

// Bars in the order they are added, each with its commands in order. The nested menus mnuPrintLst
// and mnuShowSize are bars of their own; their commands follow them in the build order.
const QList<Menu> &dropDownBars()
{
    static const QList<Menu> bars{
        {"mnuLTType",
         {{"mnuLend", "借书管理", Chk, 112}, {"mnuRet", "还书管理", Chk, 113}, {"mnuRenew", "续借管理", Chk, 114},
          {"mnuPreg", "预约管理", Chk, 115}, {"mnuSimLend", "智能流通", Chk, 116}, {"mnuLTTypeSeparator1", "", Sep},
          {"mnuReJoin", "重新登录", 0, 122}, {"mnuExit", "退出系统"}}},
        {"mnuPrintLst", {{"mnuPrintLst1", "列表方式", 0, 120}, {"mnuPrintLst2", "逐条方式", 0, 121}}},
        {"mnuEdit",
         {{"mnuRedrInfo", "读者详细信息"}, {"mnuRedrRule", "读者适应规则"}, {"mnuRedrAuth", "读者权限"},
          {"mnuEditSeparator1", "", Sep}, {"mnuRetFineDeal", "还书超期违约金", 0, 119}, {"mnuRetVoltDeal", "违章处理"},
          {"mnuCloseRet", "闭馆还书", Chk}, {"mnuLendRetBar", "借还图书条码导入"}, {"mnuSimDeal", "单本书刊调拨"},
          {"mnuChgBar", "书刊条码修改"}, {"mnuCurLoca", "书刊当前所在地恢复"}, {"mnuEditSeparator3", "", Sep},
          {"mnuPregShelf", "预约（委托）书架"}, {"mnuPrintLst", "打印当前借还书信息"}, {"mnuEditSeparator2", "", Sep},
          {"mnuUpLend", "通用证流通上载"}, {"mnuCircRecover", "在线(脱机)流通记录恢复"}}},
        {"mnuShowSize", {{"mnuShowSizeUp", "增大"}, {"mnuShowSizeDown", "减小"}}},
        {"mnuOption1",
         {{"mnuOption", "系统参数设置"}, {"mnuOption1Separator1", "", Sep}, {"mnuOptionInfo", "读者信息项设定"},
          {"mnuBarReadRule", "读者条码读取规则"}, {"mnuOption1Separator2", "", Sep}, {"mnuUseAdm", "使用越权指令", Chk},
          {"mnuShowSize", "改变读者显示信息大小"}, {"mnuOption1Separator3", "", Sep}, {"menuReconn", "重新连接一卡通"}}},
        {"mnuInfoSeek",
         {{"mnuInfoSeekBook", "书刊信息查询"}, {"mnuInfoSeekReader", "读者信息查询"}, {"mnuInfoSeekSeparator1", "", Sep},
          {"mnuInfoLTlog", "流通日志", 0, 49, 2}, {"mnuInfoSeekStatJob", "工作量统计"}, {"mnuInfoSeekSeparator2", "", Sep},
          {"mnuLogStat", "日志统计"}, {"mnuLogSearch", "日志查询"}, {"mnuInfoSeekSeparator3", "", Sep},
          {"mnuMoney", "账目清单查询"}}},
        {"mnuDense", {{"mnuDenseOpen", "密集库查询管理"}, {"mnuDenseBack", "密集库回库管理"}, {"mnuDenseStat", "密集库队列统计"}}},
        {"mnuTool",
         {{"mnuFindText", "查找表格文本", 0, 70, 2}, {"mnuToolSeparator1", "", Sep}, {"mnuToolTheme", "界面主题(&T)"},
          {"mnuToolAddins", "插件管理(&E)"}, {"mnuToolSeparator2", "", Sep}, {"mnuToolNews", "消息管理中心(&N)"}}},
        {"mnuHelp", {{"mnuLastUpdating", "最新更新"}, {"mnuHelpSeparator1", "", Sep}, {"mnuHelpAbout", "关于(&A)..."}}},
        {"mnuOnline",
         {{"mnuOnlineEnter", "澄枢在线", 0, 0, 0, true}, {"mnuOnlineWeb", "澄枢主页", 0, 0, 0, true},
          {"mnuOnlineCloud", "澄枢云平台", 0, 0, 0, true}}},
        {"mnuJump", {}},  // the modules of the library system, from the module table
    };
    return bars;
}

// The order here is the order on the menu bar. A key listed here needs a bar of the same key in
// dropDownBars, or its item gets no drop-down.
const QList<Command> &topMenus()
{
    static const QList<Command> menus{{"mnuLTType", "流通类型"}, {"mnuEdit", "辅助工具"}, {"mnuOption1", "系统参数设置"},
                                      {"mnuInfoSeek", "信息查询"}, {"mnuDense", "密集库管理"}, {"mnuTool", "工具(&T)"},
                                      {"mnuHelp", "帮助(&H)"}, {"mnuOnline", "澄枢在线(&I)"}, {"mnuJump", "模块切换(&J)"}};
    return menus;
}

QList<Command> barCommands(const char *key)
{
    if (QLatin1String(key) == QLatin1String("mnuJump")) {
        QList<Command> jumps;
        // Command keeps only the pointers, so the strings of the module table must outlive the
        // returned list.
        for (const frmCircMain::SiblingModule &m : frmCircMain::SiblingModules())
            jumps.append({m.key, m.name, 0, 0, 0, true});
        return jumps;
    }
    for (const Menu &m : dropDownBars())
        if (QLatin1String(m.key) == QLatin1String(key))
            return m.commands;
    // An unknown key gives an empty list, so a caller simply adds nothing for it.
    return {};
}

CommandBarItem *add(controls::CommandBar *bar, const Command &c, int displayValue = 0)
{
    const QString caption = QString::fromUtf8(c.caption);
    // The tooltip stays empty unless captionTip is set, as it is for the mnuOnline commands and
    // the module entries.
    CommandBarItem *item = bar->addItem(QLatin1String(c.key), displayValue, caption, c.style,
                                        c.captionTip ? caption : QString(), c.vk, c.shift);
    if (QLatin1String(c.key) != QLatin1String("mnuToolSeparator1"))
        item->setCreationFlag(true);
    return item;
}

} // namespace

void frmCircMain::pInitCommandBar()
{
    // Depth first: each top menu, then its bar's commands, a nested menu followed by its own two.
    auto addTree = [this](const char *menuKey, auto &self) -> void {
        for (const Command &c : barCommands(menuKey)) {
            add(cmdBar, c, QLatin1String(c.key) == QLatin1String("mnuLTTypeSeparator1") ? 4 : 0);
            // Nested menus are named here one by one. A new one must join this test, or its
            // commands are never created and the second pass looks up keys that were not added.
            // The lambda is handed to itself as self because it cannot name itself while its type
            // is still being deduced.
            if (QLatin1String(c.key) == QLatin1String("mnuPrintLst") || QLatin1String(c.key) == QLatin1String("mnuShowSize"))
                self(c.key, self);
        }
    };
    for (const Command &top : topMenus()) {
        add(cmdBar, top);
        addTree(top.key, addTree);
    }

    controls::CommandBarBar *main = cmdBar->addBar(QStringLiteral("MenuMain"), QStringLiteral("菜单栏"));
    for (const Command &top : topMenus())
        main->append(cmdBar->item(QLatin1String(top.key)));
    // The bar list is flat, so the nested bars are built in this loop too; their opening items
    // already exist from the first pass, whatever the order of the bars.
    for (const Menu &m : dropDownBars()) {
        controls::CommandBarBar *bar = cmdBar->addBar(QLatin1String(m.key), QString());
        for (const Command &c : barCommands(m.key)) {
            // The item was created in the first pass regardless; it is only left out of the
            // mnuEdit bar unless gintCurOn is 1.
            if (QLatin1String(c.key) == QLatin1String("mnuCircRecover") && basZE1Main::gintCurOn != 1)
                continue;
            bar->append(cmdBar->item(QLatin1String(c.key)));
        }
        cmdBar->item(QLatin1String(m.key))->setDropDown(bar);
    }
    cmdBar->setImageList(1, nullptr);
    cmdBar->setImageList(2, nullptr);
    cmdBar->setDisplaySetting(1, true);
    cmdBar->setDisplaySetting(2, false);
    cmdBar->setActiveBar(cmdBar->bar(QStringLiteral("MenuMain")));

    // These keys have no mnu prefix and go to tbToolBar_ButtonClick, which maps them to the same
    // mode procedures as the menu's mnuLend to mnuSimLend.
    const Command buttons[] = {{"Lend", "借书管理", Chk}, {"tbSeparator1", "", Sep}, {"Ret", "还书管理", Chk},
                               {"tbSeparator2", "", Sep}, {"Renew", "续借管理", Chk}, {"tbSeparator3", "", Sep},
                               {"Preg", "预约管理", Chk}, {"tbSeparator4", "", Sep}, {"SimLend", "智能流通", Chk}};
    // Matched to buttons by index, with an empty text under each separator. A new button needs an
    // entry in both arrays and a higher loop bound. The keys named in the texts, F1 to F5, are the
    // codes 112 to 116 given to the same commands in the menu.
    const char *tips[] = {"借书管理(F1)", "", "还书管理(F2)", "", "续借管理(F3)", "", "预约管理(F4)", "", "智能流通(F5)"};
    QList<CommandBarItem *> toolItems;
    for (int i = 0; i < 9; ++i) {
        const Command &b = buttons[i];
        CommandBarItem *item = tbToolBar->addItem(QLatin1String(b.key), b.style == Sep ? 0 : 1,
                                                  QString::fromUtf8(b.caption), b.style, QString::fromUtf8(tips[i]));
        item->setCreationFlag(true);
        toolItems << item;
    }
    controls::CommandBarBar *standard = tbToolBar->addBar(QStringLiteral("Standard"), QStringLiteral("工具栏"));
    for (CommandBarItem *item : toolItems)
        standard->append(item);
    tbToolBar->setDisplaySetting(1, 0);
    tbToolBar->setImageList(2, nullptr);
    tbToolBar->setActiveBar(tbToolBar->bar(QStringLiteral("Standard")));

    // Hidden, not removed: the items stay in the mnuEdit bar and can still be reached by key.
    for (const char *key : {"mnuRedrInfo", "mnuRedrRule", "mnuRedrAuth"})
        cmdBar->item(QLatin1String(key))->setVisible(false);
    cmdBar->raise();
    // The layout is redone last, when both command bars are filled and have their active bar.
    Form_Resize();
}
