// The command bar's build, the dispatcher, the keep-alive and re-login timers, the login's set-up of
// the desk, the small commands and the shutdown.
#include "deskwindowfixture.h"

#include "circ/portrait.h"
#include "controls/flexgrid.h"
#include "controls/spreadsheet.h"
#include "desk/basZE1Main.h"
#include "desk/frmCircLogo.h"
#include "desk/frmSetInfoShow.h"
#include "desk/liveupdate.h"
#include "desk/register.h"
#include "desk/seams.h"
#include "desk/upcalls.h"
#include "platform/gbk.h"
#include "platform/process.h"
#include "platform/settingsstore.h"
#include "dialogs/frmMaxPic.h"
#include "dialogs/frmPush.h"

#include <QBuffer>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QDir>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QKeyEvent>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTreeView>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>

using namespace basZE1Main;

namespace {
// Keys come back in the order the bar holds its items, so comparing the list with an expected one
// checks order and duplicates as well as membership.
QStringList keysOf(controls::CommandBarBar *bar)
{
    QStringList keys;
    for (controls::CommandBarItem *item : bar->items())
        keys << item->key();
    return keys;
}

// What each box it watches holds when Return is pressed in it (after the box's name, if asked).
class EnteredCodes : public QObject
{
public:
    // The recorder keeps a reference to the caller's list, so that list has to be declared before
    // the recorder and outlive it; the tests then read and clear the list directly between
    // imports.
    explicit EnteredCodes(QStringList &out, bool withBoxName = false) : m_out(out), m_withBoxName(withBoxName) {}

protected:
    // A filter sees the key before the watched box does, so the text is read before the box's own
    // handling can change or clear it. The text is read through a cast to QLineEdit without a
    // check, so install this on line edits and nothing else.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // The event type is tested first because the cast to QKeyEvent is valid just for key
        // events.
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Return)
            m_out << (m_withBoxName ? o->objectName() + u':' : QString()) + static_cast<QLineEdit *>(o)->text();
        // Returning false passes the key on, so the box still handles Return as it would without
        // the recorder.
        return false;
    }

private:
    QStringList &m_out;
    bool m_withBoxName;
};
}

// Fixture for tests that build the command bar themselves, through pInitCommandBar or through
// pInitialize, and that may leave callbacks and single-instance windows behind.
class DeskCommands : public DeskWindowTest
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp so that the flag is already false when that runs. These tests
        // call pInitCommandBar themselves, and it throws on a key that is already present.
        m_addModeCommands = false;
        DeskWindowTest::SetUp();
    }
    void TearDown() override
    {
        // Registered callbacks capture locals of the test body by reference, and those are gone by
        // now, so the callbacks are dropped before the windows are unloaded and the base takes the
        // desk down.
        upcalls::Reset();
        frmPush::unload();
        frmCircLogo::unload();
        DeskWindowTest::TearDown();
    }
};

TEST_F(DeskCommands, MenuTreeAndToolbarAsBuilt)
{
    // With 0 the recovery command stays out of mnuEdit; RecoveryCommandPlacedWhenOffered covers
    // the value 1. It is set before the build because the build decides the placement.
    gintCurOn = 0;
    w->pInitCommandBar();
    // Expected children of each bar in display order. Apart from MenuMain, a bar shares its key
    // with the item that opens it, which is what lets the loop below look up both with one key.
    const std::map<QString, QStringList> bars{
        {"MenuMain", {"mnuLTType", "mnuEdit", "mnuOption1", "mnuInfoSeek", "mnuDense", "mnuTool", "mnuHelp", "mnuOnline", "mnuJump"}},
        {"mnuLTType", {"mnuLend", "mnuRet", "mnuRenew", "mnuPreg", "mnuSimLend", "mnuLTTypeSeparator1", "mnuReJoin", "mnuExit"}},
        {"mnuPrintLst", {"mnuPrintLst1", "mnuPrintLst2"}},
        {"mnuEdit", {"mnuRedrInfo", "mnuRedrRule", "mnuRedrAuth", "mnuEditSeparator1", "mnuRetFineDeal", "mnuRetVoltDeal",
                     "mnuCloseRet", "mnuLendRetBar", "mnuSimDeal", "mnuChgBar", "mnuCurLoca", "mnuEditSeparator3",
                     "mnuPregShelf", "mnuPrintLst", "mnuEditSeparator2", "mnuUpLend"}},
        {"mnuShowSize", {"mnuShowSizeUp", "mnuShowSizeDown"}},
        {"mnuOption1", {"mnuOption", "mnuOption1Separator1", "mnuOptionInfo", "mnuBarReadRule", "mnuOption1Separator2",
                        "mnuUseAdm", "mnuShowSize", "mnuOption1Separator3", "menuReconn"}},
        {"mnuInfoSeek", {"mnuInfoSeekBook", "mnuInfoSeekReader", "mnuInfoSeekSeparator1", "mnuInfoLTlog", "mnuInfoSeekStatJob",
                         "mnuInfoSeekSeparator2", "mnuLogStat", "mnuLogSearch", "mnuInfoSeekSeparator3", "mnuMoney"}},
        {"mnuDense", {"mnuDenseOpen", "mnuDenseBack", "mnuDenseStat"}},
        {"mnuTool", {"mnuFindText", "mnuToolSeparator1", "mnuToolTheme", "mnuToolAddins", "mnuToolSeparator2", "mnuToolNews"}},
        {"mnuHelp", {"mnuLastUpdating", "mnuHelpSeparator1", "mnuHelpAbout"}},
        {"mnuOnline", {"mnuOnlineEnter", "mnuOnlineWeb", "mnuOnlineCloud"}},
        {"mnuJump", {"mnuJumpCF", "mnuJumpBM", "mnuJumpDC", "mnuJumpLTJH", "mnuJumpLTGL", "mnuJumpLTYL", "mnuJumpLTWT",
                     "mnuJumpQK", "mnuJumpSYS", "mnuJumpTJ"}},
    };
    int commands = 0, separators = 0;
    for (const auto &[key, keys] : bars) {
        // Fatal on a missing bar, because the next line reads the bar's items through this
        // pointer.
        ASSERT_NE(w->cmdBar->bar(key), nullptr) << qPrintable(key);
        EXPECT_EQ(keysOf(w->cmdBar->bar(key)), keys) << qPrintable(key);
        if (key != QLatin1String("MenuMain"))
            EXPECT_EQ(w->cmdBar->item(key)->dropDown(), w->cmdBar->bar(key));
    }
    for (const auto &[key, keys] : bars)
        for (const QString &k : keys) {
            // Counts the placed items over all bars: 9+8+2+16+2+9+10+3+6+3+3+10 = 81. A submenu's
            // opener counts once, in the bar that holds it.
            ++commands;
            // The comparison adds 1 for a separator and 0 otherwise: one in mnuLTType, three each
            // in mnuEdit, mnuOption1 and mnuInfoSeek, two in mnuTool and one in mnuHelp make 13.
            separators += w->cmdBar->item(k)->style() == controls::CommandBarItem::Separator;
        }
    EXPECT_EQ(commands - bars.at("MenuMain").size() + 9, 81);  // mnuCircRecover is created but not placed
    EXPECT_EQ(separators, 13);
    // An item can be found by key without being placed in a bar, so a lookup that succeeds does
    // not mean the command is on a menu.
    ASSERT_NE(w->cmdBar->item(QStringLiteral("mnuCircRecover")), nullptr);
    EXPECT_EQ(w->cmdBar->activeBar(), w->cmdBar->bar(QStringLiteral("MenuMain")));

    const std::pair<const char *, QKeySequence> shortcuts[] = {
        {"mnuLend", Qt::Key_F1}, {"mnuRet", Qt::Key_F2}, {"mnuRenew", Qt::Key_F3}, {"mnuPreg", Qt::Key_F4},
        {"mnuSimLend", Qt::Key_F5}, {"mnuRetFineDeal", Qt::Key_F8}, {"mnuPrintLst1", Qt::Key_F9},
        {"mnuPrintLst2", Qt::Key_F10}, {"mnuReJoin", Qt::Key_F11}, {"mnuInfoLTlog", QKeySequence(Qt::CTRL | Qt::Key_1)},
        {"mnuFindText", QKeySequence(Qt::CTRL | Qt::Key_F)}, {"mnuExit", QKeySequence()}};
    // An empty QKeySequence in the table states that the item has no shortcut, as for mnuExit.
    for (const auto &[key, seq] : shortcuts)
        EXPECT_EQ(w->cmdBar->item(QLatin1String(key))->shortcut(), seq) << key;
    for (const char *key : {"mnuLend", "mnuRet", "mnuRenew", "mnuPreg", "mnuSimLend", "mnuCloseRet", "mnuUseAdm"})
        EXPECT_EQ(w->cmdBar->item(QLatin1String(key))->style(), controls::CommandBarItem::Check) << key;
    // One item's tool tip equals its caption and the next one has a text of its own, so both ways
    // of filling the tip are covered.
    EXPECT_EQ(w->cmdBar->item(QStringLiteral("mnuJumpQK"))->toolTip(), w->cmdBar->item(QStringLiteral("mnuJumpQK"))->caption());
    EXPECT_EQ(w->cmdBar->item(QStringLiteral("mnuOnlineWeb"))->toolTip(), QStringLiteral("澄枢主页"));
    EXPECT_EQ(w->cmdBar->item(QStringLiteral("mnuLTTypeSeparator1"))->displayValue(), 4);
    EXPECT_FALSE(w->cmdBar->item(QStringLiteral("mnuToolSeparator1"))->creationFlag());
    EXPECT_TRUE(w->cmdBar->item(QStringLiteral("mnuToolSeparator2"))->creationFlag());
    // These three are hidden but still placed: they are part of the expected mnuEdit list and of
    // the count of 81.
    for (const char *key : {"mnuRedrInfo", "mnuRedrRule", "mnuRedrAuth"})
        EXPECT_FALSE(w->cmdBar->item(QLatin1String(key))->isVisible()) << key;

    // The toolbar has its own keys without the mnu prefix: five buttons with four separators
    // between them, which gives the 9 checked again after the second build.
    EXPECT_EQ(keysOf(w->tbToolBar->bar(QStringLiteral("Standard"))),
              QStringList({"Lend", "tbSeparator1", "Ret", "tbSeparator2", "Renew", "tbSeparator3", "Preg", "tbSeparator4", "SimLend"}));
    EXPECT_EQ(w->tbToolBar->item(QStringLiteral("Renew"))->toolTip(), QStringLiteral("续借管理(F3)"));
    EXPECT_EQ(w->tbToolBar->item(QStringLiteral("Renew"))->displayValue(), 1);
    // F3 appears in the button's tip as text, while the shortcut itself belongs to the menu item
    // mnuRenew, so the key has one owner.
    EXPECT_TRUE(w->tbToolBar->item(QStringLiteral("Renew"))->shortcut().isEmpty());

    // A second login stops at the first key already present: one tree, as the first login left it.
    gintCurOn = 1;
    // The value 1 would place mnuCircRecover, but the build throws before it gets that far, so
    // mnuEdit must still equal the list built with 0.
    EXPECT_THROW(w->pInitCommandBar(), controls::ControlError);
    EXPECT_EQ(keysOf(w->cmdBar->bar(QStringLiteral("mnuEdit"))), bars.at("mnuEdit"));
    EXPECT_EQ(keysOf(w->tbToolBar->bar(QStringLiteral("Standard"))).size(), 9);
}

// Staff open the four lettered menus from the keyboard; Escape closes the menu again and typing goes
// on in the box that had the focus.
TEST_F(DeskCommands, AltLettersOpenTheirMenus)
{
    w->pInitCommandBar();
    showWindow();
    // A disabled widget cannot take the focus, and the test needs this box to hold it before the
    // first menu opens.
    w->txtRedrBarCode->setEnabled(true);
    w->txtRedrBarCode->setFocus();
    QApplication::processEvents();
    const std::pair<Qt::Key, const char *> rows[] = {
        {Qt::Key_T, "工具(&T)"}, {Qt::Key_H, "帮助(&H)"}, {Qt::Key_I, "澄枢在线(&I)"}, {Qt::Key_J, "模块切换(&J)"}};
    for (const auto &[key, title] : rows) {
        // The key goes to whichever widget has the focus, as a typed one would, so the menu opens
        // from the text box and not through a call on the menu bar.
        QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
        QApplication::processEvents();
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // Fatal because the title and the Escape key below go through this pointer.
        ASSERT_NE(menu, nullptr) << title;
        EXPECT_EQ(menu->title(), QString::fromUtf8(title));
        QTest::keyClick(menu, Qt::Key_Escape);
        QApplication::processEvents();
        if (QApplication::activePopupWidget())  // Escape on a menu bar's menu leaves the bar selected
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        // The popup is closed by now; this Escape goes to the widget holding the focus, so that a
        // menu bar still selected lets go and the text box gets the focus back.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << title;
        EXPECT_TRUE(w->txtRedrBarCode->hasFocus()) << title;
    }
}

TEST_F(DeskCommands, RecoveryCommandPlacedWhenOffered)
{
    // The same build as in MenuTreeAndToolbarAsBuilt with the other value of the switch; a fresh
    // desk is needed since a second build would throw.
    gintCurOn = 1;
    w->pInitCommandBar();
    // Skipping 14 keys leaves the tail of mnuEdit: positions 14 and 15 are the separator and
    // mnuUpLend, and the recovery command follows at 16.
    EXPECT_EQ(keysOf(w->cmdBar->bar(QStringLiteral("mnuEdit"))).mid(14),
              QStringList({"mnuEditSeparator2", "mnuUpLend", "mnuCircRecover"}));
}

TEST_F(DeskCommands, DispatcherRowsAndFocusReturn)
{
    w->pInitCommandBar();
    showWindow();
    QStringList opened;
    // The key is captured by value, since the loop variable changes with each turn, and the list
    // by reference, so that all four callbacks write to the same record in the order they are
    // called.
    for (const char *key : {"mnuMoney", "mnuChgBar", "mnuCurLoca", "mnuInfoSeekReader"})
        upcalls::Get().commands.insert(QLatin1String(key), [&opened, key](frmCircMain *) { opened << QLatin1String(key); });
    QStringList extensions;
    // Joins the three arguments with a bar so that one string comparison checks the path, the kind
    // and the key of a call together.
    upcalls::Get().extensions.ExecuteExtensionItem = [&](frmCircMain *, const QString &path, const QString &kind, const QString &key) {
        extensions << path + u'|' + kind + u'|' + key;
    };
    // Rights for the mode commands, without 4074 and 4095, so that the barcode change and the
    // location reset are refused further down.
    setRights({"4001", "4002", "4003", "4004", "4034"});

    // Mode commands: the box comes from the mode, not from the dispatcher.
    w->cmdBar_ItemClick(QStringLiteral("mnuRet"));
    // The modes show as numbers in m_intStatus: 1 after mnuRet and 4 after mnuSimLend. The focus
    // must follow to the box of that mode, and returning also brings up the mnuPrintLst submenu.
    EXPECT_EQ(w->m_intStatus, 1);
    EXPECT_TRUE(w->txtRetBookBarCode->hasFocus());
    EXPECT_TRUE(w->cmdBar->item(QStringLiteral("mnuRet"))->checked());
    EXPECT_TRUE(w->cmdBar->item(QStringLiteral("mnuPrintLst"))->isVisible());
    w->cmdBar_ItemClick(QStringLiteral("mnuSimLend"));
    EXPECT_EQ(w->m_intStatus, 4);
    EXPECT_TRUE(w->txtSimBarCode->hasFocus());

    // Keys compare case-sensitively; unknown keys go to the add-ins.
    w->cmdBar_ItemClick(QStringLiteral("mnulend"));
    // The lower-case key must not switch to lending, so the status stays at 4 from the command
    // before, and the key reaches the extension callback unchanged.
    EXPECT_EQ(w->m_intStatus, 4);
    EXPECT_EQ(extensions, QStringList({"%frmMain%\\%MainMenu%|MenuItem|mnulend"}));

    // A window command gives the focus back to the box that had it.
    w->cmdBar_ItemClick(QStringLiteral("mnuLend"));
    w->txtRedrBarCode->setFocus();
    // Moves the focus to the command bar, as using a menu would, so that the check below proves it
    // was given back and had not simply stayed in the box.
    w->cmdBar->setFocus();
    w->cmdBar_ItemClick(QStringLiteral("mnuMoney"));
    EXPECT_TRUE(w->txtRedrBarCode->hasFocus());

    // Rights of the barcode change and the location reset.
    platform::seam::clear();
    // Without the right, each command shows a box naming the missing right and does not reach its
    // callback. The final list of opened commands proves that, with mnuChgBar and mnuCurLoca in it
    // once each although both are called twice.
    w->cmdBar_ItemClick(QStringLiteral("mnuChgBar"));
    w->cmdBar_ItemClick(QStringLiteral("mnuCurLoca"));
    EXPECT_EQ(platform::seam::shownBoxes().size(), 2);
    EXPECT_TRUE(testsupport::boxTexts().value(0).contains(QLatin1String("4074")));
    EXPECT_TRUE(testsupport::boxTexts().value(1).contains(QLatin1String("4095")));
    setRights({"4074", "4095"});
    w->cmdBar_ItemClick(QStringLiteral("mnuChgBar"));
    w->cmdBar_ItemClick(QStringLiteral("mnuCurLoca"));

    // The reader window looks up the current card of the reader on the desk: the valid card before a
    // newer lost or stopped one; without a valid card the stopped one before the lost one.
    gstrCurCertId = scalar(QStringLiteral("SELECT cert_id FROM reader_cert WHERE cert_flag <> '0' LIMIT 1"));
    // The reader's existing cards are set to '0', which leaves the three new ones as candidates.
    // Their dates run against the wanted order: valid 2020, stopped 2021, lost 2022. Picking the
    // newest would give CARD-LOST, and ordering by flag number would put lost ('2') before stopped
    // ('3').
    exec(QStringLiteral("UPDATE reader_cert SET cert_flag = '0' WHERE cert_id = '%1';"
                        "INSERT INTO reader_cert (redr_cert_id, cert_id, cert_flag, oper_date) VALUES "
                        "('CARD-VALID', '%1', '1', '2020-01-01 08:00:00'), ('CARD-STOPPED', '%1', '3', '2021-01-01 08:00:00'),"
                        "('CARD-LOST', '%1', '2', '2022-01-01 08:00:00')")
             .arg(gstrCurCertId));
    w->cmdBar_ItemClick(QStringLiteral("mnuInfoSeekReader"));
    EXPECT_EQ(gstrSeekCertId, gstrCurCertId);
    EXPECT_EQ(gstrSeekRedrCertId, QStringLiteral("CARD-VALID"));
    // Takes the valid card out of the running, so the choice is between stopped and lost; the
    // older stopped one must win.
    exec(QStringLiteral("UPDATE reader_cert SET cert_flag = '0' WHERE redr_cert_id = 'CARD-VALID'"));
    w->cmdBar_ItemClick(QStringLiteral("mnuInfoSeekReader"));
    EXPECT_EQ(gstrSeekRedrCertId, QStringLiteral("CARD-STOPPED"));
    // Checks the whole sequence at once: the refused commands and the unknown key left no entry,
    // and the reader window was asked for twice.
    EXPECT_EQ(opened, QStringList({"mnuMoney", "mnuChgBar", "mnuCurLoca", "mnuInfoSeekReader", "mnuInfoSeekReader"}));

    // The reader field set-up is the desk's own window: it opens with nothing registered, and goes.
    platform::seam::clear();
    w->cmdBar_ItemClick(QStringLiteral("mnuOptionInfo"));
    EXPECT_EQ(platform::seam::shownDialogs(), QStringList{QStringLiteral("frmSetInfoShow")});
    // The window must be gone once the command returns, not just closed, so that the next call
    // starts with a new one.
    EXPECT_FALSE(frmSetInfoShow::exists());

    // Help contents: there is no help file.
    platform::seam::clear();
    w->cmdBar_ItemClick(QStringLiteral("mnuHelpContents"));
    ASSERT_EQ(platform::seam::shownBoxes().size(), 1);
    EXPECT_EQ(platform::seam::shownBoxes()[0].text, QStringLiteral("无法显示帮助目录，该工程没有相关联的帮助。"));
    EXPECT_EQ(platform::seam::shownBoxes()[0].title, w->windowTitle());
}

TEST_F(DeskCommands, SwitchesAndFontSteps)
{
    w->pInitCommandBar();
    setRights({"4001", "4002"});
    w->pSetLendMode();
    // The dispatcher is called directly here, without a click that would toggle the item, so the
    // test sets the check mark first and the command then acts on that state.
    w->cmdBar->item(QStringLiteral("mnuCloseRet"))->setChecked(true);
    w->cmdBar_ItemClick(QStringLiteral("mnuCloseRet"));
    EXPECT_TRUE(w->m_blnCloseRet);
    // The switch is remembered while lending, but its frame belongs to the return mode and appears
    // when pSetRetMode runs. isHidden is used because the window is not shown in this test, and
    // isVisible would be false for its children whatever their own state.
    EXPECT_TRUE(w->fraCloseRet->isHidden());
    w->pSetRetMode();
    EXPECT_FALSE(w->fraCloseRet->isHidden());
    w->cmdBar->item(QStringLiteral("mnuCloseRet"))->setChecked(false);
    w->cmdBar_ItemClick(QStringLiteral("mnuCloseRet"));
    EXPECT_TRUE(w->fraCloseRet->isHidden());

    w->cmdBar->item(QStringLiteral("mnuUseAdm"))->setChecked(true);
    w->cmdBar_ItemClick(QStringLiteral("mnuUseAdm"));
    // The switch is kept on the frmAdmAuth instance and not on the desk window, so it is read from
    // there.
    EXPECT_TRUE(frmAdmAuth::instance()->m_blnCheckAdmAuth);

    struct Case {
        double from;
        const char *key;
        double to;
    };
    // One step changes the size by 1 within 8 to 18: 17 goes up to 18 and 12 down to 11, while 18
    // and 8 stay where they are at their limits.
    for (const Case &c : {Case{18, "mnuShowSizeUp", 18}, Case{17, "mnuShowSizeUp", 18}, Case{8, "mnuShowSizeDown", 8},
                          Case{12, "mnuShowSizeDown", 11}}) {
        w->spdInfo->setFontSize(c.from);
        w->cmdBar_ItemClick(QLatin1String(c.key));
        EXPECT_EQ(w->spdInfo->fontSize(), c.to) << c.from << " " << c.key;
    }
}

TEST_F(DeskCommands, KeepAliveTicksAndTheArrivalNotice)
{
    // With 0 the tick is not even counted, so m_lngLinkTicks stays at 0 and no check is made.
    gintFirstPreg = 0;
    w->m_lngLinkTicks = 0;
    w->tmLink_Timer();
    EXPECT_EQ(w->m_lngLinkTicks, 0);
    EXPECT_FALSE(frmPush::exists());

    gintFirstPreg = 1;
    // Makes all arrival rows count as unhandled, so the number in the notice can be compared with
    // a plain count of the table.
    exec(QStringLiteral("UPDATE preg_arri_lst SET pregarri_deal_flag = '0', resp_wkr = 'OPAC'"));
    // Leaves nothing of the second table to report: the expected notice text has a line for the
    // arrivals and none for these rows.
    exec(QStringLiteral("UPDATE relegate_lst SET relegate_flag = '1'"));
    const int arrivals = scalar(QStringLiteral("SELECT count(*) FROM preg_arri_lst")).toInt();
    // With no arrivals in the test data the notice would not appear at all, and the checks on its
    // text would have nothing to look at.
    ASSERT_GT(arrivals, 0);
    w->tmLink_Timer();  // the login's call: the first counted tick checks
    ASSERT_TRUE(frmPush::exists());
    EXPECT_EQ(frmPush::instance()->windowTitle(), QStringLiteral("优先借阅到书及委托申请提示"));
    EXPECT_EQ(frmPush::instance()->lblInfo->text(),
              QStringLiteral("未处理“优先借阅到书” %1 册。\r\n请到相应功能模块查看明细信息！").arg(arrivals));
    frmPush::unload();
    // Then every 59 ticks.
    int checks = 0;
    // Tick 1 was the call above, so the following checks fall on 1+59 = 60 and 60+59 = 119, which
    // makes two within this range.
    for (int tick = 2; tick <= 119; ++tick) {
        w->tmLink_Timer();
        if (frmPush::exists()) {
            ++checks;
            EXPECT_TRUE(tick == 60 || tick == 119) << tick;
            // The notice is removed after each check; if it stayed, exists() would be true on the
            // following ticks as well.
            frmPush::unload();
        }
    }
    EXPECT_EQ(checks, 2);

    // Nothing waiting: no notice.
    exec(QStringLiteral("UPDATE preg_arri_lst SET pregarri_deal_flag = '1'"));
    // Back to 0 so that the next tick is one that checks. On an uncounted or skipped tick the
    // missing notice would prove nothing.
    w->m_lngLinkTicks = 0;
    w->tmLink_Timer();
    EXPECT_FALSE(frmPush::exists());
}

TEST_F(DeskCommands, ForcedReLoginAfterTheHours)
{
    struct Case {
        double hours;
        int minutes;  // tick at which the login window opens, 0: never within 600
    };
    // The re-login must show this worker number in its user box, locked, so it is set before the
    // first tick.
    basLibCommon::gstrWkrNo = QStringLiteral("0001");
    // One tick stands for a minute: 0.5 hours is 30 ticks and 8 hours is 480. 0.01 hours is 0.6 of
    // a minute, less than one tick, and must not open the window within the 600 ticks tried.
    for (const Case &c : {Case{0.5, 30}, Case{8, 480}, Case{0.01, 0}}) {
        gdblReLoginHours = c.hours;
        glngReLoginTicks = 0;
        int openedAt = 0, tick = 0;
        QString status;
        bool userLocked = false;
        // Stops at the first tick that opens the window; if none does, openedAt keeps its 0, which
        // is also the expected value for that case.
        for (tick = 1; tick <= 600 && !openedAt; ++tick) {
            // The window runs inside the timer call, so its state has to be read by a script
            // queued beforehand. The script is queued for each tick, since the test must find out
            // at which one the window opens.
            platform::seam::queueDialog([&, tick](QDialog *d) {
                auto *logo = static_cast<frmCircLogo *>(d);
                openedAt = tick;
                status = logo->lblStatus->text();
                userLocked = !logo->cboUser->isEnabled() && logo->cboUser->currentText() == QLatin1String("0001") &&
                             logo->lblExit->isHidden() && logo->m_bReLogin;
            });
            w->tmrReLogin_Timer();
            if (!openedAt)
                platform::seam::clear();  // the queued script was not used
            // The timer has to keep running after a tick, including the one that asked for the
            // password, or the next period would never end.
            EXPECT_TRUE(w->tmrReLogin->isActive());
        }
        EXPECT_EQ(openedAt, c.minutes) << c.hours;
        if (c.minutes) {
            EXPECT_EQ(status, QStringLiteral("登录时间超过%1小时，请重新验证密码").arg(variantText(QVariant(c.hours))));
            EXPECT_TRUE(userLocked);
            // Counting starts again from 0 after the window has been shown, so the next one is due
            // a full period later.
            EXPECT_EQ(glngReLoginTicks, 0);
        }
        // Each case starts without a login window left over from the case before.
        frmCircLogo::unload();
    }
    // The loop leaves the timer active, so it is stopped before the rest of the test run processes
    // events.
    w->tmrReLogin->stop();
}

TEST_F(DeskCommands, LoginSetsTheDeskUp)
{
    struct Case {
        std::initializer_list<const char *> rights;
        int status, mode;
        bool locked;
    };
    // The starting mode follows from the rights: with 4001 and 4003 together the desk starts in 0,
    // with 4003 alone in 2, with 4004 in 3. With 4039 it also reports 0, but the reader box is
    // read-only, so the lock tells that case from the first.
    const Case cases[] = {{{"4001", "4003"}, 0, 0, false}, {{"4003"}, 2, 2, false}, {{"4004"}, 3, 3, false},
                          {{"4039"}, 0, 0, true}};
    for (const Case &c : cases) {
        setRights(c.rights);
        w->pInitialize();
        EXPECT_EQ(w->m_intStatus, c.status);
        EXPECT_EQ(w->m_intMode, c.mode);
        EXPECT_EQ(w->txtRedrBarCode->isReadOnly(), c.locked);
    }
    // Every login builds on the same tree, with the states of this login.
    EXPECT_EQ(keysOf(w->cmdBar->bar(QStringLiteral("mnuLTType"))).size(), 8);
    EXPECT_TRUE(w->cmdBar->item(QStringLiteral("mnuCloseRet"))->isVisible());
    EXPECT_FALSE(w->cmdBar->item(QStringLiteral("mnuSimDeal"))->isVisible());
    EXPECT_FALSE(w->cmdBar->item(QStringLiteral("menuReconn"))->isVisible());
    EXPECT_FALSE(w->cmdBar->item(QStringLiteral("mnuUpLend"))->isEnabled());
    EXPECT_EQ(w->sbStatusBar->currentMessage(), scalar(QStringLiteral("SELECT sys_para_value FROM sys_comm_para WHERE sys_para_code = '1'")) + QStringLiteral(" - 0001"));
    // The row for this module must be there exactly once although pInitialize has run four times.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM modu_attr_lst WHERE modu_code = '4097'")), QStringLiteral("1"));
}

// The reader panel's settings naming a field the panel does not know: the login and a re-login leave it
// off the panel, each with one line of the error log, and show no box; the chooser does not list it,
// so its 应用 lays the panel out without it, silently.
TEST_F(DeskCommands, AnUnknownPanelFieldIsLoggedAtEachBuildWithoutABox)
{
    // The file is written where LoadReaderShowIni looks for it; the stored path has a Windows
    // separator, and LocalPath turns it into one that can be opened here.
    const QString settings = basLibCommon::LocalPath(basLibCommon::GetSysInfo(14).toString() + QStringLiteral("LT\\ze1_readershow.ini"));
    QDir().mkpath(QFileInfo(settings).path());
    QFile f(settings);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QString text = QStringLiteral("[读者]\r\n");
    const char *codes[] = {"CERT_ID", "NAME", "SEX", "DEPT", "R_DEP_ID", "REDR_TYPE_CODE", "LEND_GRD", "VOLT_FLAG", "DEBT_FLAG"};
    // Fills a grid of two columns row by row. For i = 3 the line is R003 with DEPT at row 3/2+1 =
    // 2 and column 3%2+1 = 2, so 1R2C2; i = 8 ends at 1R5C1, and the unknown field takes the next
    // cell, 1R5C2.
    for (int i = 0; i < 9; ++i)
        text += QStringLiteral("R%1=项%1:%2:1R%3C%4\r\n").arg(i, 3, 10, QLatin1Char('0')).arg(QLatin1String(codes[i])).arg(i / 2 + 1).arg(i % 2 + 1);
    text += QStringLiteral("R009=未知:no_such:1R5C2\r\n");
    // The settings text contains Chinese section and field names and is written in GBK; the log
    // below is decoded the same way.
    f.write(QStringEncoder("GBK").encode(text));
    f.close();
    // The settings must load without an error although one field is unknown, because the field is
    // sorted out later, when the panel is built.
    ASSERT_EQ(LoadReaderShowIni(), 0);

    platform::seam::clear();
    w->pInitialize();
    w->pInitialize();
    // Queued before the command that opens the chooser, since the command does not return until
    // the dialog is done. Applying lays the panel out a third time.
    platform::seam::queueDialog([](QDialog *d) {
        auto *chooser = qobject_cast<frmSetInfoShow *>(d);
        ASSERT_NE(chooser, nullptr);
        QTest::mouseClick(chooser->cmdApply, Qt::LeftButton);
    });
    w->cmdBar_ItemClick(QStringLiteral("mnuOptionInfo"));
    for (const QString &box : testsupport::boxTexts())
        EXPECT_FALSE(box.contains(QStringLiteral("no_such"))) << box.toStdString();
    // The log of the day is named after the client's date, so the name is formed from the same
    // clock, ClientNow.
    QFile log(basLibCommon::LocalPath(basLibCommon::gstrPath[4]) + basLibCommon::ClientNow().toString(QStringLiteral("yyyy-MM-dd"))
              + QStringLiteral("_Log.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    int lines = 0;
    for (const QString &line : QString(QStringDecoder("GBK").decode(log.readAll())).split(QStringLiteral("\r\n"))) {
        if (line.contains(QStringLiteral("no_such"))) {
            ++lines;
            EXPECT_TRUE(line.endsWith(QStringLiteral(";读者信息显示设置中的字段无法识别，未显示：未知(no_such)"))) << line.toStdString();
        }
    }
    // The panel was laid out three times, twice by pInitialize and once from the chooser. Two
    // lines therefore also show that applying the chooser logged nothing.
    EXPECT_EQ(lines, 2) << "one a build: the login and the re-login";
    // Compared in upper case so that the code is caught however it is spelled in the list.
    for (const RedrInfoField &field : w->m_udtRedrField)
        EXPECT_NE(field.Code.toUpper(), QStringLiteral("NO_SUCH"));
    EXPECT_EQ(w->m_udtRedrField.size(), 10);
}

TEST_F(DeskCommands, LoginOffersThePendingUploads)
{
    int uploads = 0;
    upcalls::Get().readerid.ShowUpLend = [&](frmCircMain *) { ++uploads; };
    setSysPara(QStringLiteral("25"), QStringLiteral("http://card.example/"));
    // One pending row is enough for the login to ask about uploading.
    exec(QStringLiteral("INSERT INTO lt_up_error (error_id, error_string, error_date) VALUES ('1', 'x', '2024-01-0110:00:00')"));
    // Answer 2 declines: the upload does not start, but mnuUpLend is enabled, so the worker can
    // still do it later. Answer 1 on the next login starts it once.
    platform::seam::queueBoxAnswer(2);
    w->pInitialize();
    EXPECT_EQ(uploads, 0);
    EXPECT_TRUE(w->cmdBar->item(QStringLiteral("mnuUpLend"))->isEnabled());
    EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("有未上载通用证流通记录,是否上载?"));
    platform::seam::queueBoxAnswer(1);
    w->pInitialize();
    EXPECT_EQ(uploads, 1);
}

TEST_F(DeskCommands, ShutdownSavesTheLayoutAndLogsOut)
{
    setRights({"4001"});
    w->pInitialize();
    showWindow();
    w->spdInfo->setFontSize(14);
    gstrStyleID = QStringLiteral("Blue");
    gintInfoCol = 3;
    // Cleared first so that the value saved at closing must come from Form_Resize; the check
    // against "0" further down would fail if nothing had been computed.
    w->m_sngPicMoveTop = 0;
    w->Form_Resize();  // the computed splitter position is what is saved
    // Copied now because the window no longer exists when the saved value is compared.
    const float top = w->m_sngPicMoveTop;
    // Closing asks for confirmation, and the answer has to be waiting before close() is called.
    platform::seam::queueBoxAnswer(1);
    EXPECT_TRUE(w->close());
    // The default "absent" tells a setting that was not written from one written with another
    // value.
    auto setting = [](const char *key) { return platform::GetSetting("zovi", "Settings", QLatin1String(key), "absent"); };
    EXPECT_EQ(setting("InfoSize"), QStringLiteral("14"));
    EXPECT_EQ(setting("StyleID"), QStringLiteral("Blue"));
    EXPECT_EQ(setting("InfoCol"), QStringLiteral("3"));
    // The position is a float, and its text is formed from the value widened to double, so the
    // expected text goes through the same conversion.
    EXPECT_EQ(setting("PicMoveTop"), variantText(QVariant(double(top))));
    EXPECT_NE(setting("PicMoveTop"), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT data1 FROM log_detl WHERE log_type = '60043' AND wkr_no = '0001'")), QStringLiteral("zovi"));
    EXPECT_FALSE(frmCircMain::exists());
    // Closing has destroyed the window, as exists() shows, so the fixture's pointer is cleared and
    // not left pointing at it.
    w = nullptr;
}

TEST_F(DeskCommands, BarcodeFileFeedsTheBoxOfTheMode)
{
    setRights({"4001", "4002", "4003"});
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/codes.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The lines cover the reading rules: "  b001 " is trimmed and put in upper case to B001, the
    // Chinese character must survive GBK, and the empty third line ends the import, so b003 is not
    // fed.
    f.write(platform::toGbk(QStringLiteral("  b001 \r\nb0中2\r\n\r\nb003\r\n")));
    f.close();
    QStringList fed;
    // Records the box name along with the code, because both the return and the lend box are
    // watched and the codes must arrive in the one of the current mode.
    EnteredCodes recorder(fed, true);
    w->txtRetBookBarCode->installEventFilter(&recorder);
    w->txtLendBookBarCode->installEventFilter(&recorder);
    // Queues a chooser that picks the file. One queued script serves one dialog, so this is called
    // before each import that is expected to get that far.
    auto pick = [&] {
        platform::seam::queueDialog([path](QDialog *d) {
            static_cast<QFileDialog *>(d)->selectFile(path);
            d->accept();
        });
    };

    // Lend mode needs a reader on the desk first.
    w->pSetLendMode();
    platform::seam::clear();
    w->pImportBarFile();
    // The message is passed with a leading letter E that the box does not show, so mid(1) drops it
    // from the expected text. The refusal comes before the file is chosen, and no dialog may
    // appear.
    EXPECT_EQ(testsupport::boxTexts(), QStringList({basLibCommon::GetMsgText(QStringLiteral("E先输入读者条码")).mid(1)}));
    EXPECT_TRUE(platform::seam::shownDialogs().isEmpty());

    w->pSetRetMode();
    platform::seam::clear();
    pick();
    w->pImportBarFile();
    EXPECT_EQ(fed, QStringList({"txtRetBookBarCode:B001", "txtRetBookBarCode:B0中2"}));
    // The import that stopped at the empty line still counts as finished and says so.
    EXPECT_EQ(testsupport::lastBoxText(), basLibCommon::GetMsgText(QStringLiteral("ICM300")));

    fed.clear();
    w->pSetRenewMode();
    pick();
    w->pImportBarFile();
    // In renew mode the file is chosen and the finish is reported, but no code reaches either of
    // the two watched boxes.
    EXPECT_TRUE(fed.isEmpty());
    EXPECT_EQ(testsupport::lastBoxText(), basLibCommon::GetMsgText(QStringLiteral("ICM300")));
}

// A file whose reading fails part way (a share that goes away) serves its bytes up to that point and
// then reports the error.
class BreakingFile : public QIODevice
{
public:
    BreakingFile(QByteArray bytes, qint64 failAt) : m_bytes(std::move(bytes)), m_failAt(failAt) {}
    // Reports the full length although reading stops earlier, as with a file whose size was known
    // before the connection was lost.
    qint64 size() const override { return m_bytes.size(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // Once the position has reached the limit, each read fails with -1 and the error text that
        // the import is expected to pass on. With a limit of 0 the very first read fails.
        if (pos() >= m_failAt) {
            setErrorString(QStringLiteral("网络路径不可用"));
            return -1;
        }
        // A read is cut at the limit, so the bytes before it are delivered and the failure comes
        // with the next read. With a limit of 15, a request for 100 bytes at position 0 returns
        // 15.
        const qint64 n = qMin(maxSize, m_failAt - pos());
        memcpy(data, m_bytes.constData() + pos(), size_t(n));
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_failAt;
};

// How the file ends: without a line break the last line is still fed; a file that breaks off stops the
// import where it broke, says so, and does not say it finished.
TEST_F(DeskCommands, BarcodeFileThatEndsOrBreaksOff)
{
    setRights({"4001", "4002", "4003"});
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/codes.txt");
    // Each line is 6 bytes with its line break, so a limit of 12 falls exactly after the second
    // line, and 15 leaves "b00" of the third.
    const QByteArray fourLines = "b001\r\nb002\r\nb003\r\nb004\r\n";
    struct Case {
        const char *what;
        QByteArray bytes;
        qint64 failAt;  // -1: read as a plain file
        QStringList fed;
        QString box;
    };
    const QString finished = basLibCommon::GetMsgText(QStringLiteral("ICM300"));
    const QList<Case> cases = {
        {"no line break at the end", "b001\r\nb002", -1, {"B001", "B002"}, finished},
        {"breaks off after two lines", fourLines, 12, {"B001", "B002"}, QStringLiteral("第3行")},
        {"breaks off inside the third line", fourLines, 15, {"B001", "B002"}, QStringLiteral("第3行")},
        {"breaks off at once", fourLines, 0, {}, QStringLiteral("第1行")},
    };
    QStringList fed;
    EnteredCodes recorder(fed);
    w->txtRetBookBarCode->installEventFilter(&recorder);
    w->pSetRetMode();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The file is written for the breaking cases too, as the chooser selects it by path; just
        // its reading is then replaced.
        f.write(c.bytes);
        f.close();
        // Cleared for each case so that a case with failAt -1 reads the real file and not the
        // device of another case.
        desk::Seams().OpenBarcodeFile = nullptr;
        if (c.failAt >= 0)
            desk::Seams().OpenBarcodeFile = [&c](const QString &) -> std::unique_ptr<QIODevice> {
                auto device = std::make_unique<BreakingFile>(c.bytes, c.failAt);
                // The device is handed over already open, because a QIODevice cannot be read
                // before it is opened.
                device->open(QIODevice::ReadOnly);
                return device;
            };
        fed.clear();
        platform::seam::clear();
        platform::seam::queueDialog([path](QDialog *d) {
            static_cast<QFileDialog *>(d)->selectFile(path);
            d->accept();
        });
        w->pImportBarFile();
        EXPECT_EQ(fed, c.fed);
        const QStringList boxes = testsupport::boxTexts();
        if (c.box == finished) {
            EXPECT_EQ(testsupport::lastBoxText(), finished);
        } else {
            // After a failure the finish message must not be among the boxes at all, not even
            // before the error box.
            EXPECT_FALSE(boxes.contains(finished)) << boxes.join(u'|').toStdString();
            EXPECT_TRUE(testsupport::lastBoxText().contains(c.box)) << testsupport::lastBoxText().toStdString();
            EXPECT_TRUE(testsupport::lastBoxText().contains(QStringLiteral("网络路径不可用")));
        }
        // the next import is not refused as if one were still running
        EXPECT_FALSE(w->m_blnImporting);
    }
}

// The web commands open their page in the browser, and tell the worker when they cannot: no server
// address in system parameter 2 (or one that is no web address), or no browser to open it with.
TEST_F(DeskCommands, WebCommandsSayWhenTheyCannotOpen)
{
    // Starts are recorded so that the opened targets can be compared below.
    platform::seam::setRecordStarts(true);
    // A guard and not a last statement, because the test can return early when a case fails
    // fatally, and recording must be off for the tests that follow.
    const auto stopRecording = qScopeGuard([] { platform::seam::setRecordStarts(false); });
    // A null string removes the row and inserts nothing, while a blank one is stored, so a missing
    // parameter and an empty-looking one are separate cases. The parameters are then loaded again,
    // as the desk reads them from memory.
    auto serverAddress = [this](const QString &value) {
        exec(QStringLiteral("DELETE FROM sys_comm_para WHERE sys_para_code = '2'"));
        if (!value.isNull())
            exec(QStringLiteral("INSERT INTO sys_comm_para (sys_para_code, sys_para_value) VALUES ('2', %1)")
                     .arg(basLibCommon::SqlStr(value)));
        ASSERT_EQ(basLibCommon::LoadMsgAndSysPara(), 0);
    };
    struct Case {
        const char *key;
        QString server;  // system parameter 2; null: no row
        bool browser;
        QString opened;  // empty: nothing opens
        QString box;     // a text the box shows; empty: no box
    };
    // mnuOnlineEnter builds its page from the server parameter, so it is tried with a good
    // address, a blank one, none and a local path. The other two commands have a fixed page and
    // open it with no server row; for them just the missing browser matters.
    const QList<Case> cases = {
        {"mnuOnlineEnter", QStringLiteral("http://help.example.org"), true, QStringLiteral("http://help.example.org/manual/login.php"), {}},
        {"mnuOnlineEnter", QStringLiteral(" "), true, {}, QStringLiteral("系统参数2")},
        {"mnuOnlineEnter", QString(), true, {}, QStringLiteral("系统参数2")},
        {"mnuOnlineEnter", QStringLiteral("C:\\tarvex"), true, {}, QStringLiteral("网页地址无效")},
        {"mnuOnlineEnter", QStringLiteral("http://help.example.org"), false, {}, QStringLiteral("没有可用的浏览器")},
        {"mnuLastUpdating", QString(), true, QStringLiteral("http://www.tarvex.cn/update.php"), {}},
        {"mnuLastUpdating", QString(), false, {}, QStringLiteral("没有可用的浏览器")},
        {"mnuOnlineWeb", QString(), true, QStringLiteral("http://www.tarvex.cn"), {}},
        {"mnuOnlineWeb", QString(), false, {}, QStringLiteral("没有可用的浏览器")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " [" + c.server.toStdString() + "] browser " + (c.browser ? "yes" : "no"));
        serverAddress(c.server);
        // A fatal assertion inside a lambda leaves the lambda and not the test, so the failure is
        // checked here before the case goes on with parameters that did not load.
        if (HasFatalFailure())
            return;
        // Targets and boxes from the case before are cleared, so that each comparison sees what
        // this one command did.
        platform::seam::clearStartedPrograms();
        platform::seam::setNoDesktopOpener(!c.browser);
        platform::seam::clear();
        w->cmdBar_ItemClick(QLatin1String(c.key));
        EXPECT_EQ(platform::seam::openedTargets(), c.opened.isEmpty() ? QStringList() : QStringList{c.opened});
        if (c.box.isEmpty())
            EXPECT_TRUE(testsupport::boxTexts().isEmpty()) << testsupport::boxTexts().join(u'|').toStdString();
        else
            EXPECT_TRUE(testsupport::lastBoxText().contains(c.box)) << testsupport::lastBoxText().toStdString();
    }
}

TEST_F(DeskCommands, ModuleSwitchAndUpgradeCommand)
{
    // The desk finds its own window and starts nothing; a module nobody runs is started.
    EXPECT_EQ(w->SwitchModule(QStringLiteral("mnuJumpLTJH")), 1);
    EXPECT_EQ(w->SwitchModule(QStringLiteral("mnuJumpQK")), 2);
    EXPECT_EQ(w->SwitchModule(QStringLiteral("mnuJumpXX")), 0);

    // The revision is padded to four digits and the other two numbers are not: 5, 6, 7 gives
    // 5.6.0007, while 1082 already has four digits and stays as it is.
    EXPECT_EQ(mCommonPlus3::EditionsArgument(QStringLiteral("ze1"), 5, 6, 7), QStringLiteral("editions=ze1:5.6.0007"));
    EXPECT_EQ(mCommonPlus3::EditionsArgument(QStringLiteral("ze1"), 5, 6, 1082), QStringLiteral("editions=ze1:5.6.1082"));

    // An upgrade program that exists starts at once with the worker and the stored password.
    QTemporaryDir dir;
    const QString out = dir.path() + QStringLiteral("/args.txt");
    const QString script = dir.path() + QStringLiteral("/upgrade.sh");
    QFile s(script);
    ASSERT_TRUE(s.open(QIODevice::WriteOnly));
    s.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1'\n").arg(out).toUtf8());
    s.close();
    // The right to run has to be added by hand, since a newly written file does not have it.
    s.setPermissions(s.permissions() | QFileDevice::ExeOwner);
    platform::SaveSetting("zovi", "Settings", "UpdateExcute", script);
    basLibCommon::gstrWkrNo = QStringLiteral("0001");
    basLibCommon::gstrWkrPwd = QStringLiteral("5F4DCC3B5AA765D61D8327DEB882CF99");
    platform::seam::clear();
    w->cmdBar_ItemClick(QStringLiteral("mnuToolUpgrade"));
    EXPECT_TRUE(platform::seam::shownBoxes().isEmpty());
    // Nothing here waits for the program, so the file must have been written by the time the
    // command returns.
    QFile args(out);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(args.readAll()).trimmed(),
              QStringLiteral("0001 5F4DCC3B5AA765D61D8327DEB882CF99 ") +
                  mCommonPlus3::EditionsArgument(QStringLiteral("ze1"), ZOVI_VERSION_MAJOR, ZOVI_VERSION_MINOR, ZOVI_VERSION_REVISION));

    // A missing one: the question, and No starts nothing.
    platform::SaveSetting("zovi", "Settings", "UpdateExcute", dir.path() + QStringLiteral("/none.exe"));
    platform::seam::queueBoxAnswer(2);
    w->cmdBar_ItemClick(QStringLiteral("mnuToolUpgrade"));
    EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("没有找到默认的智能升级程序，是否选择新的升级程序文件？"));
    EXPECT_TRUE(platform::seam::shownDialogs().isEmpty());
}

TEST_F(DeskCommands, MissingUpgradeProgramAsksYesNoCancel)
{
    // No and the literal 2 must both end without a chooser, and Yes must open it. The box has
    // three buttons, so an answer that is not Yes is not necessarily No.
    for (const int answer : {platform::kAnswerNo, 2, platform::kAnswerYes}) {
        SCOPED_TRACE(answer);
        platform::seam::clear();
        platform::seam::queueBoxAnswer(answer);
        mCommonPlus3::RunLiveUpdate(QStringLiteral("ze1"), w);
        // Fatal because the checks below read the first entry of the list.
        ASSERT_EQ(platform::seam::shownBoxes().size(), 1);
        EXPECT_TRUE(platform::seam::shownBoxes()[0].yesNoCancel);
        EXPECT_EQ(platform::seam::shownBoxes()[0].text, QStringLiteral("没有找到默认的智能升级程序，是否选择新的升级程序文件？"));
        // only Yes goes on to the choice of a program (cancelled here: nothing is started)
        EXPECT_EQ(platform::seam::shownDialogs().size(), answer == platform::kAnswerYes ? 1 : 0);
    }
}

// The upgrade program looked for by default has this platform's name, and the chooser for another one
// lists the folder as it is, programs, other files and folders, instead of names ending ".exe"; a file
// chosen that does not run is not taken.
TEST_F(DeskCommands, UpgradeProgramByThisPlatformsNameAndChooser)
{
    QTemporaryDir dir;
    const QString savedProgram = basLibCommon::gstrPath[0], savedSettings = platform::settingsFolder();
    // The folder and the program path are process-wide, so they are put back even if the test
    // stops early. The guard is declared after the temporary folder and therefore runs before that
    // folder is deleted.
    const auto restore = qScopeGuard([&] {
        basLibCommon::gstrPath[0] = savedProgram;
        platform::setSettingsFolder(savedSettings);
    });
    basLibCommon::gstrPath[0] = dir.path() + u'/';
    platform::setSettingsFolder(dir.path() + QStringLiteral("/settings"));   // nothing stored
    // Writes a runnable script that stores its first argument in the given file, so the existence
    // of that file proves that the program ran.
    auto program = [&](const QString &name, const QString &out) {
        QFile s(dir.filePath(name));
        ASSERT_TRUE(s.open(QIODevice::WriteOnly));
        s.write(QStringLiteral("#!/bin/sh\necho \"$1\" > '%1'\n").arg(out).toUtf8());
        s.close();
        s.setPermissions(s.permissions() | QFileDevice::ExeOwner);
    };

    program(QStringLiteral("LiveUpdate"), dir.filePath(QStringLiteral("default.txt")));
    platform::seam::clear();
    mCommonPlus3::RunLiveUpdate(QStringLiteral("ze1"), w);
    EXPECT_TRUE(platform::seam::shownBoxes().isEmpty()) << "found under its default name";
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("default.txt"))));

    // With the default program gone and nothing stored, the next two calls have to ask and open
    // the chooser.
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("LiveUpdate"))));
    program(QStringLiteral("upgrade"), dir.filePath(QStringLiteral("chosen.txt")));
    {
        QFile notes(dir.filePath(QStringLiteral("notes.txt")));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("not a program\n");
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("tools")));

    // The entries the chooser lists in its folder, as its list shows them once the folder is read.
    auto shownView = [](QFileDialog *chooser) -> QAbstractItemView * {
        // A native dialog has no Qt child widgets to look into, so Qt's own dialog is requested
        // before its list is searched for.
        chooser->setOption(QFileDialog::DontUseNativeDialog);
        // The chooser has a tree for the detail view and a list for the other one; the view in use
        // is the one that must be read.
        const bool detail = chooser->viewMode() == QFileDialog::Detail;
        return detail ? static_cast<QAbstractItemView *>(chooser->findChild<QTreeView *>(QStringLiteral("treeView")))
                      : chooser->findChild<QListView *>(QStringLiteral("listView"));
    };
    auto listed = [&](QFileDialog *chooser, const QStringList &awaited) {
        QAbstractItemView *view = shownView(chooser);
        EXPECT_NE(view, nullptr);
        QStringList names;
        if (!view)
            return names;
        // Reads the rows below the view's root, which is the folder shown; column 0 holds the
        // name.
        auto read = [&] {
            names.clear();
            const QModelIndex root = view->rootIndex();
            for (int r = 0; r < view->model()->rowCount(root); ++r)
                names << view->model()->index(r, 0, root).data().toString();
            names.sort();
            return names;
        };
        (void)QTest::qWaitFor([&] {
            const QStringList now = read();
            return std::all_of(awaited.begin(), awaited.end(), [&](const QString &n) { return now.contains(n); });
        }, 5000);
        return read();
    };
    // The worker clicks the entry of that name in the list.
    auto choose = [&](QFileDialog *chooser, const QString &name) {
        QAbstractItemView *view = shownView(chooser);
        ASSERT_NE(view, nullptr);
        const QModelIndex root = view->rootIndex();
        for (int r = 0; r < view->model()->rowCount(root); ++r) {
            const QModelIndex at = view->model()->index(r, 0, root);
            if (at.data().toString() == name) {
                // Replaces the selection with this single row, so an earlier choice does not
                // remain selected beside it.
                view->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                return;
            }
        }
        ADD_FAILURE() << name.toStdString() << " is not listed";
    };
    const QStringList awaited{QStringLiteral("notes.txt"), QStringLiteral("tools"), QStringLiteral("upgrade")};

    // a text file chosen: nothing stored, nothing started
    QStringList seen;
    // The Yes answer and the chooser script are queued together, as one call of RunLiveUpdate goes
    // through both.
    platform::seam::clear();
    platform::seam::queueBoxAnswer(platform::kAnswerYes);
    platform::seam::queueDialog([&](QDialog *d) {
        auto *chooser = qobject_cast<QFileDialog *>(d);
        ASSERT_NE(chooser, nullptr);
        seen = listed(chooser, awaited);
        choose(chooser, QStringLiteral("notes.txt"));
        ASSERT_EQ(chooser->selectedFiles(), QStringList{dir.filePath(QStringLiteral("notes.txt"))});
        d->accept();
    });
    mCommonPlus3::RunLiveUpdate(QStringLiteral("ze1"), w);
    ASSERT_EQ(platform::seam::shownDialogs().size(), 1);
    for (const QString &name : awaited)
        EXPECT_TRUE(seen.contains(name)) << name.toStdString() << " not listed among: " << seen.join(u'|').toStdString();
    // The settings folder started with nothing stored, so the rejected text file must leave it
    // that way.
    EXPECT_EQ(platform::GetSetting("zovi", "Settings", "UpdateExcute"), QString());

    QStringList filters;
    platform::seam::clear();
    platform::seam::queueBoxAnswer(platform::kAnswerYes);
    platform::seam::queueDialog([&](QDialog *d) {
        auto *chooser = qobject_cast<QFileDialog *>(d);
        ASSERT_NE(chooser, nullptr);
        filters = chooser->nameFilters();
        seen = listed(chooser, awaited);
        choose(chooser, QStringLiteral("upgrade"));
        d->accept();   // QFileDialog::accept, which checks the name chosen
    });
    mCommonPlus3::RunLiveUpdate(QStringLiteral("ze1"), w);
    ASSERT_EQ(platform::seam::shownDialogs().size(), 1);
    EXPECT_FALSE(filters.join(u';').contains(QLatin1String(".exe"), Qt::CaseInsensitive)) << filters.join(u';').toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("upgrade"))) << seen.join(u'|').toStdString();
    // The accepted program is stored under its full path, and the file it writes shows that it was
    // also started.
    EXPECT_EQ(platform::GetSetting("zovi", "Settings", "UpdateExcute"), dir.filePath(QStringLiteral("upgrade")));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("chosen.txt"))));
}

// An upgrade program that is no program, chosen or stored: a box names the file, nothing runs, and a
// choice that could not run is not kept, so the next upgrade asks again.
TEST_F(DeskCommands, AnUpgradeProgramThatDoesNotRunIsNamedAndNotKept)
{
    QTemporaryDir dir;
    const QString savedProgram = basLibCommon::gstrPath[0];
    // Puts the process-wide path back before the temporary folder is removed, since the guard is
    // destroyed first.
    const auto restore = qScopeGuard([&] { basLibCommon::gstrPath[0] = savedProgram; });
    basLibCommon::gstrPath[0] = dir.path() + u'/';
    // text, one without the right to run and one the system cannot run although it may
    auto file = [&](const QString &name, const QByteArray &text, bool runnable) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        if (runnable)
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return dir.filePath(name);
    };
    // The script would create this file if it ran, so its absence after each case shows that
    // nothing was executed.
    const QString ran = dir.filePath(QStringLiteral("ran.txt"));
    const QString script = QStringLiteral("#!/bin/sh\necho ran > '%1'\n").arg(ran);
    const QString notes = file(QStringLiteral("notes.txt"), "not a program\n", false);
    const QString unmarked = file(QStringLiteral("upgrade.sh"), script.toUtf8(), false);
    const QString noFormat = file(QStringLiteral("upgrade.bin"), "\x01\x02 no format the system runs", true);
    const QString missing = dir.filePath(QStringLiteral("none"));
    // Three cases start from a stored path that does not exist and go through the question and the
    // chooser; in the last one the stored file exists, so it is tried without asking and the box
    // comes straight away.
    const struct {
        const char *name;
        QString stored, chosen;  // chosen: empty when the stored one is there and nothing is asked
    } cases[] = {
        {"a text file chosen", missing, notes},
        {"a script without the right to run chosen", missing, unmarked},
        {"a file the system cannot run chosen", missing, noFormat},
        {"a stored one without the right to run", unmarked, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        platform::SaveSetting("zovi", "Settings", "UpdateExcute", c.stored);
        platform::seam::clear();
        if (!c.chosen.isEmpty()) {
            platform::seam::queueBoxAnswer(platform::kAnswerYes);
            // The script is queued just for the cases that ask, since in the last case no dialog
            // opens to use it up.
            platform::seam::queueDialog([&](QDialog *d) {
                static_cast<QFileDialog *>(d)->selectFile(c.chosen);
                d->accept();
            });
        }
        w->cmdBar_ItemClick(QStringLiteral("mnuToolUpgrade"));
        const QString program = c.chosen.isEmpty() ? c.stored : c.chosen;
        // The box shows the path with the separators of the platform, so the expected text is
        // converted the same way.
        EXPECT_TRUE(testsupport::lastBoxText().contains(QDir::toNativeSeparators(program)))
            << testsupport::boxTexts().join(u'|').toStdString();
        EXPECT_TRUE(testsupport::lastBoxText().contains(QStringLiteral("不是可以运行的程序")));
        // The setting must be the same as before the command. For a chosen file that means the
        // missing path is still stored, and the stored file without the right to run is not erased
        // either.
        EXPECT_EQ(platform::GetSetting("zovi", "Settings", "UpdateExcute"), c.stored);
        EXPECT_FALSE(QFile::exists(ran));
    }
}

// A double click on the reader's photo enlarges what the desk shows: the stored photo, or the default
// picture when the stored bytes are no picture.
TEST_F(DeskCommands, DoubleClickOnThePhotoEnlargesIt)
{
    desk::Register();
    showWindow();
    // A plain picture saved as BMP, which keeps the pixels exactly, so the enlarged one can be
    // compared for equality.
    QImage red(8, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "BMP");
    const struct {
        const char *name;
        QByteArray stored;
        bool shownAsStored;
    } cases[] = {{"a photo", bmp, true}, {"bytes that are no picture", QByteArray("BMnot a bitmap"), false}};
    // The second case begins with the two letters of a BMP file but cannot be decoded, so the desk
    // must fall back on the default picture and the enlargement must show that one.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The bytes travel as hex text and are decoded by the database, so zero bytes and quotes
        // in the picture cannot break the statement. The row is deleted first because both cases
        // use the same reader.
        exec(QStringLiteral("DELETE FROM reader_portrait WHERE p_cert_id = 'D0001'; "
                            "INSERT INTO reader_portrait (p_cert_id, rearder_portrait) VALUES ('D0001', decode('%1', 'hex'))")
                 .arg(QString::fromLatin1(c.stored.toHex())));
        basLTFunc::GetReaderPortrait(QStringLiteral("D0001"), w->imgReader, w->imgDefaultReader);
        // The expected picture also goes through a QPixmap, because comparing QImage objects takes
        // the pixel format into account and the window's picture comes from a pixmap.
        const QImage expected = (c.shownAsStored ? QPixmap::fromImage(red) : w->imgDefaultReader).toImage();
        QTest::mouseDClick(w->imgReader, Qt::LeftButton);
        ASSERT_TRUE(frmMaxPic::exists());
        EXPECT_TRUE(frmMaxPic::instance()->isVisible());
        EXPECT_EQ(frmMaxPic::instance()->parentWidget(), w);
        EXPECT_EQ(frmMaxPic::instance()->imgReader->pixmap().toImage(), expected);
        // Unloaded so that exists() in the next case tells of a window opened by its own double
        // click.
        frmMaxPic::unload();
    }
}

TEST_F(DeskCommands, AboutPanelOpensModelessOverTheDesk)
{
    showWindow();
    w->cmdBar_ItemClick(QStringLiteral("mnuHelpAbout"));
    ASSERT_TRUE(frmCircLogo::exists());
    // This is the same window class that ForcedReLoginAfterTheHours meets as a dialog with its
    // lblExit hidden; opened from the help menu it shows that label as a close button and does not
    // block the desk.
    frmCircLogo *logo = frmCircLogo::instance();
    EXPECT_TRUE(logo->isVisible());
    EXPECT_FALSE(logo->isModal());
    EXPECT_EQ(logo->parentWidget(), w) << "owned by the desk window";
    // It has the desk as its parent and is still a window of its own, not a widget placed inside
    // the desk.
    EXPECT_TRUE(logo->isWindow());
    EXPECT_EQ(logo->lblExit->text(), QStringLiteral("关闭"));
}
