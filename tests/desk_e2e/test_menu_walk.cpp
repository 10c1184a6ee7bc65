// Every command of the desk's menu, clicked on the desk as the program wires it: a command whose window
// is built must open it. The table below names each command's window, or says it is not built yet or
// is the desk's own doing, so it is also the list of what the menu still lacks.
#include "shownwindows.h"
#include "modalscript.h"
#include "wireddesk.h"

#include "controls/commandbar.h"
#include "controls/flexgrid.h"
#include "desk/deskglobals.h"
#include "desk/frmAdmAuth.h"
#include "desk/frmCircMain.h"
#include "platform/modal.h"

#include <QApplication>
#include <QSet>
#include <QWidget>

#include <functional>

namespace {

enum class Kind {
    Opens,     // its window is built: the click must open it
    NotBuilt,  // its window is not built yet: the click opens nothing (move the row up when it is)
    Own,       // the desk's own doing (a mode, a switch, a module or web page), tested with the desk
};

struct Row {
    const char *key;
    Kind kind;
    const char *window;  // the window's object name, or what the desk does
    std::function<void(frmCircMain *)> before = {};  // what must stand on the desk for the window to open
};

const QList<Row> &rows()
{
    static const QList<Row> table{
        {"mnuLend", Kind::Own, "lend mode"},
        {"mnuRet", Kind::Own, "return mode"},
        {"mnuRenew", Kind::Own, "renewal mode"},
        {"mnuPreg", Kind::Own, "reservation mode"},
        {"mnuSimLend", Kind::Own, "single-box mode"},
        {"mnuReJoin", Kind::Opens, "frmCircLogo"},
        {"mnuExit", Kind::Own, "closes the desk"},
        {"mnuPrintLst1", Kind::Opens, "frmFlexPrint",
         [](frmCircMain *w) {
             w->pSetLendMode();
             w->vsLend->setRows(2);
             w->vsLend->setText(1, 1, QStringLiteral("10000002"));
         }},
        {"mnuPrintLst2", Kind::Opens, "frmPrtABF"},
        {"mnuRedrInfo", Kind::Opens, "frmRedrDetail"},
        {"mnuRedrRule", Kind::Opens, "frmRuleView"},
        {"mnuRedrAuth", Kind::Opens, "frmRedrRight"},
        {"mnuRetFineDeal", Kind::Opens, "frmLendFine",
         [](frmCircMain *) { basZE1Main::gstrCurCertId = QStringLiteral("D0012"); }},
        {"mnuRetVoltDeal", Kind::Opens, "frmVoltFine",
         [](frmCircMain *) { basZE1Main::gstrCurCertId = QStringLiteral("D0013"); }},
        {"mnuCloseRet", Kind::Own, "closed-library return switch"},
        {"mnuLendRetBar", Kind::Own, "the barcode file chooser"},
        {"mnuSimDeal", Kind::Opens, "frmSimDeal"},
        {"mnuChgBar", Kind::Opens, "frmChg"},
        {"mnuCurLoca", Kind::Opens, "frmCurLoca"},
        {"mnuPregShelf", Kind::Opens, "frmPregBrowse"},
        {"mnuUpLend", Kind::Opens, "frmUpLend"},
        {"mnuCircRecover", Kind::Opens, "frmCircRecover"},
        {"mnuShowSizeUp", Kind::Own, "reader panel text larger"},
        {"mnuShowSizeDown", Kind::Own, "reader panel text smaller"},
        {"mnuOption", Kind::Opens, "frmOption"},
        {"mnuOptionInfo", Kind::Opens, "frmSetInfoShow"},
        {"mnuBarReadRule", Kind::Opens, "frmBarReadRule"},
        {"mnuUseAdm", Kind::Own, "supervisor override switch"},
        {"menuReconn", Kind::Own, "reconnects the one-card component"},
        {"mnuInfoSeekBook", Kind::Opens, "frmBookInfo"},
        {"mnuInfoSeekReader", Kind::Opens, "frmRedrInfo"},
        {"mnuInfoLTlog", Kind::Opens, "frmLTLog"},
        {"mnuInfoSeekStatJob", Kind::Opens, "frmStatJob"},
        {"mnuLogStat", Kind::Opens, "frmLogStat"},
        {"mnuLogSearch", Kind::Opens, "frmLogSearch"},
        {"mnuMoney", Kind::Opens, "frmMoneyAccount"},
        {"mnuDenseOpen", Kind::Opens, "frmDenseOpen"},
        {"mnuDenseBack", Kind::Opens, "frmDenseBack"},
        {"mnuDenseStat", Kind::Opens, "frmDenseStat"},
        {"mnuFindText", Kind::Opens, "frmFindText"},
        {"mnuToolTheme", Kind::Opens, "frmThemeManager"},
        {"mnuToolAddins", Kind::Opens, "frmAddinManager"},
        {"mnuToolNews", Kind::Opens, "frmNewsManager"},
        {"mnuLastUpdating", Kind::Own, "the update web page"},
        {"mnuHelpAbout", Kind::Opens, "frmCircLogo"},
        {"mnuOnlineEnter", Kind::Own, "the online manual web page"},
        {"mnuOnlineWeb", Kind::Own, "the home web page"},
        // not clicked: it opens a browser (the address is tested with the updater)
        {"mnuOnlineCloud", Kind::Own, "the cloud platform web page"},
        {"mnuJumpCF", Kind::Own, "module switch"},
        {"mnuJumpBM", Kind::Own, "module switch"},
        {"mnuJumpDC", Kind::Own, "module switch"},
        {"mnuJumpLTJH", Kind::Own, "module switch"},
        {"mnuJumpLTGL", Kind::Own, "module switch"},
        {"mnuJumpLTYL", Kind::Own, "module switch"},
        {"mnuJumpLTWT", Kind::Own, "module switch"},
        {"mnuJumpQK", Kind::Own, "module switch"},
        {"mnuJumpSYS", Kind::Own, "module switch"},
        {"mnuJumpTJ", Kind::Own, "module switch"},
    };
    return table;
}

// The commands of the menu as built: every item of the main bar's menus, depth first.
void collect(controls::CommandBarBar *bar, QStringList &keys)
{
    for (controls::CommandBarItem *item : bar->items()) {
        if (item->dropDown())
            collect(item->dropDown(), keys);
        else if (item->style() != controls::CommandBarItem::Separator)
            keys << item->key();
    }
}
}

class MenuWalk : public testsupport::WiredDesk<>
{
protected:
    void SetUp() override
    {
        m_caches = CodeTables | CreditTypes | Campus | OperLocations;
        // worker 0001's rights at the desk, with the barcode change and the location reset
        m_rights = testsupport::DeskWorkerRights() << QStringLiteral("4074") << QStringLiteral("4095");
        m_activate = false;
        WiredDesk::SetUp();
    }

    // Clicks the command; answers the windows it opened, modal or not, by object name. Windows left
    // open are hidden again.
    QStringList click(const QString &key)
    {
        const QSet<QWidget *> before = testsupport::shownWindows();
        platform::seam::clear();
        w->cmdBar_ItemClick(key);
        QApplication::processEvents();
        QStringList opened = platform::seam::shownDialogs();
        for (QWidget *top : testsupport::shownWindows())
            if (!before.contains(top)) {
                opened << top->objectName();
                top->hide();
            }
        return opened;
    }
};

TEST_F(MenuWalk, EveryCommandOfTheMenuIsInTheTable)
{
    QStringList keys;
    collect(w->cmdBar->bar(QStringLiteral("MenuMain")), keys);
    QSet<QString> named;
    for (const Row &r : rows())
        named.insert(QLatin1String(r.key));
    for (const QString &key : keys)
        EXPECT_TRUE(named.contains(key)) << qPrintable(key) << ": a new menu command: name its window in this test's table";
    for (const Row &r : rows())
        EXPECT_NE(w->cmdBar->item(QLatin1String(r.key)), nullptr) << r.key << " is not a command of the menu any more";
}

TEST_F(MenuWalk, ACommandWhoseWindowIsBuiltOpensItAndTheOthersOpenNothingYet)
{
    for (const Row &r : rows()) {
        if (r.kind == Kind::Own)
            continue;
        const QString window = QLatin1String(r.window);
        basZE1Main::gstrCurCertId.clear();
        if (r.before)
            r.before(w);
        const QStringList opened = click(QLatin1String(r.key));
        if (r.kind == Kind::Opens)
            EXPECT_TRUE(opened.contains(window)) << r.key << " does not open " << r.window << "; opened: "
                                                 << qPrintable(opened.join(u','));
        else
            EXPECT_TRUE(opened.isEmpty()) << r.key << " opens " << qPrintable(opened.join(u','))
                                          << " now: mark it built in this test's table";
    }
}
