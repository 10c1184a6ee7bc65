// The command dispatcher of the menu bar and the desk's small commands.
#include "desk/frmCircMain.h"

#include "controls/commandbar.h"
#include "controls/spreadsheet.h"
#include "desk/cardorder.h"
#include "desk/deskglobals.h"
#include "desk/frmAdmAuth.h"
#include "desk/frmCircLogo.h"
#include "desk/frmSetInfoShow.h"
#include "desk/liveupdate.h"
#include "desk/upcalls.h"
#include "platform/modal.h"
#include "platform/process.h"
#include "runtime/basLibCommon.h"
#include "dialogs/frmFindText.h"
#include "dialogs/windowkit.h"
#include "runtime/forms.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFrame>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QUrl>
#include <stdexcept>

using namespace basLibCommon;
using namespace basZE1Main;

namespace {

// Routes a menu command, given by its key, to the action that carries it out, and holds the desk's
// smaller commands. cmdBar_ItemClick refuses a command while the desk is busy, marks the desk as
// busy for its own run, looks the key up in table() and calls the row's action; a key without a
// row goes to the extensions. The row's Focus then decides what follows: Return gives the focus
// back to m_objCurBox, Cleared forgets that box before the action so that only a box set by the
// action gets it, and None leaves the focus alone.
enum class Focus { Return, Cleared, None };

// The window is passed to the action at the call and not captured, because the rows live in a
// static table that can outlast a window.
struct Row {
    Focus focus;
    std::function<void(frmCircMain *)> action;
};

// A window or procedure of a higher subsystem; nothing happens until that subsystem registers it.
void registered(frmCircMain *w, const QString &key)
{
    const auto &commands = upcalls::Get().commands;
    const auto it = commands.constFind(key);
    // A key may be absent or may hold an empty entry; in both cases the command ends without a
    // message.
    if (it != commands.constEnd() && *it)
        (*it)(w);
}

// The maker's web pages; the addresses are site configuration.
const char *kUpdatePage = "http://www.tarvex.cn/update.php";
const char *kHomePage = "http://www.tarvex.cn";

// A web page in the browser. The worker is told when it cannot open: an address that is no web address
// (an empty server address would open a local path) or no browser to open it with.
void openPage(const QString &address)
{
    // fromUserInput completes a bare host name with a web scheme, so a server address entered
    // without one can still be opened.
    const QUrl url = QUrl::fromUserInput(address);
    // A local path can be a valid URL too, so validity alone is not enough: the host and the
    // scheme are tested as well. QUrl gives the scheme in lower case, so an address typed in
    // capitals passes.
    if (!url.isValid() || url.host().isEmpty() || (url.scheme() != u"http" && url.scheme() != u"https")) {
        ShowMsg(QStringLiteral("E网页地址无效，无法打开：") + address);
        return;
    }
    if (!platform::openWithDesktop(url.toString()))
        ShowMsg(QStringLiteral("E没有可用的浏览器，无法打开网页：") + url.toString());
}

const QHash<QString, Row> &table()
{
    // Built once, at the first command, by a lambda called on the spot. Inserting a key again
    // replaces its earlier row, so keys must be unique across the whole table.
    static const QHash<QString, Row> rows = [] {
        QHash<QString, Row> t;
        // Builds the row of a mode command. proc and focus are captured by value because the row
        // is used long after this builder has returned.
        auto mode = [&](const char *key, void (frmCircMain::*proc)(), bool focus) {
            t.insert(QLatin1String(key), {Focus::Cleared, [proc, focus](frmCircMain *w) {
                                              (w->*proc)();
                                              // Runs after proc, so the marks follow whatever mode
                                              // proc has left in force.
                                              w->markCurrentMode();
                                              if (focus)
                                                  w->pInitFocus();
                                          }});
        };
        mode("mnuLend", &frmCircMain::pSetLendMode, true);
        mode("mnuRet", &frmCircMain::pSetRetMode, true);
        mode("mnuRenew", &frmCircMain::pSetRenewMode, true);
        mode("mnuPreg", &frmCircMain::pSetPregMode, true);
        // No pInitFocus from the menu here; the toolbar's SimLend button does call it, as
        // tbToolBar_ButtonClick ends with it for any key.
        mode("mnuSimLend", &frmCircMain::pSetSimLendMode, false);
        mode("mnuReJoin", &frmCircMain::pReLogin, true);
        t.insert(QStringLiteral("mnuExit"), {Focus::None, [](frmCircMain *w) { w->pExitMain(); }});

        for (const char *key : {"mnuRedrInfo", "mnuRedrRule", "mnuRedrAuth", "mnuBarReadRule",
                                "mnuInfoSeekStatJob", "mnuSimDeal", "mnuCircRecover", "mnuLogStat",
                                "mnuLogSearch", "mnuMoney", "mnuInfoLTlog", "mnuToolTheme", "mnuToolAddins",
                                "mnuToolNews", "mnuPregShelf", "mnuDenseBack", "mnuDenseOpen", "mnuDenseStat",
                                "mnuOnlineCloud"}) {
            // The action needs its own copy of the key, since the loop variable is gone when the
            // command runs.
            const QString k = QLatin1String(key);
            t.insert(k, {Focus::Return, [k](frmCircMain *w) { registered(w, k); }});
        }
        // The right is checked first; when it is refused the subsystem's window is not opened.
        t.insert(QStringLiteral("mnuChgBar"), {Focus::Return, [](frmCircMain *w) {
                                                   if (CheckModuleRight(QStringLiteral("4074"), 0, true))
                                                       registered(w, QStringLiteral("mnuChgBar"));
                                               }});
        t.insert(QStringLiteral("mnuOptionInfo"), {Focus::Return, [](frmCircMain *w) {
                                                       // loaded at every opening, so it starts from the
                                                       // field tables as they are then
                                                       dialogs::runOwned(frmSetInfoShow::instance(), w);
                                                       // The form may already have been unloaded while it
                                                       // was open, so its existence is asked before
                                                       // unloading it.
                                                       if (frmSetInfoShow::exists())
                                                           frmSetInfoShow::unload();
                                                   }});
        t.insert(QStringLiteral("mnuCurLoca"), {Focus::Return, [](frmCircMain *w) { w->ShowCurLoca(); }});
        // ShowAbout returns as soon as the window is shown. With Focus::Return the desk would take
        // the focus back from it at once.
        t.insert(QStringLiteral("mnuHelpAbout"), {Focus::Cleared, [](frmCircMain *w) { w->ShowAbout(); }});
        t.insert(QStringLiteral("mnuUpLend"),
                 {Focus::Return, [](frmCircMain *w) { upcalls::Call(upcalls::Get().readerid.ShowUpLend, w); }});
        t.insert(QStringLiteral("mnuInfoSeekBook"), {Focus::None, [](frmCircMain *w) {
                                                         upcalls::Call(upcalls::Get().iteminfo.ShowBookInfo, w,
                                                                       upcalls::ItemWindowArgs{w->m_strBookMarcNo, {}, {}});
                                                     }});
        t.insert(QStringLiteral("mnuInfoSeekReader"), {Focus::None, [](frmCircMain *w) {
                                                           gstrSeekCertId = gstrCurCertId;
                                                           QString card;
                                                           if (CurrentCardOf(gstrCurCertId, card) == 0)
                                                               gstrSeekRedrCertId = card;
                                                           registered(w, QStringLiteral("mnuInfoSeekReader"));
                                                       }});

        t.insert(QStringLiteral("mnuPrintLst1"), {Focus::Return, [](frmCircMain *w) { w->PrintReaderLists(); }});
        t.insert(QStringLiteral("mnuPrintLst2"), {Focus::Return, [](frmCircMain *w) { w->PrintCurReceipt(); }});
        t.insert(QStringLiteral("mnuRetFineDeal"), {Focus::Return, [](frmCircMain *w) { w->pShowLendFine(); }});
        t.insert(QStringLiteral("mnuRetVoltDeal"), {Focus::Return, [](frmCircMain *w) { w->pShowVoltFine(); }});
        t.insert(QStringLiteral("mnuOption"), {Focus::Return, [](frmCircMain *w) { w->ShowOptions(); }});
        t.insert(QStringLiteral("menuReconn"), {Focus::Return, [](frmCircMain *w) { w->pReconnectCard(); }});
        t.insert(QStringLiteral("mnuCloseRet"), {Focus::Return, [](frmCircMain *w) { w->pSetCloseRetMode(); }});
        t.insert(QStringLiteral("mnuUseAdm"), {Focus::Return, [](frmCircMain *w) { w->pSetAdmAuthMode(); }});
        t.insert(QStringLiteral("mnuShowSizeUp"), {Focus::Return, [](frmCircMain *w) { w->pFontUp(); }});
        t.insert(QStringLiteral("mnuShowSizeDown"), {Focus::Return, [](frmCircMain *w) { w->pFontDown(); }});
        t.insert(QStringLiteral("mnuFindText"), {Focus::Return, [](frmCircMain *w) { mCommonPlus3::ShowFindText(w); }});
        t.insert(QStringLiteral("mnuHelpContents"), {Focus::Return, [](frmCircMain *w) { w->ShowHelpContents(); }});
        t.insert(QStringLiteral("mnuLendRetBar"), {Focus::Return, [](frmCircMain *w) { w->pImportBarFile(); }});
        t.insert(QStringLiteral("mnuToolUpgrade"),
                 {Focus::Return, [](frmCircMain *w) { mCommonPlus3::RunLiveUpdate(QStringLiteral("ze1"), w); }});
        // The rows come from the same module list that fills the mnuJump bar, so a module added
        // there gets both its menu entry and its action.
        for (const frmCircMain::SiblingModule &m : frmCircMain::SiblingModules()) {
            const QString k = QLatin1String(m.key);
            t.insert(k, {Focus::Return, [k](frmCircMain *w) { w->SwitchModule(k); }});
        }
        t.insert(QStringLiteral("mnuLastUpdating"), {Focus::Return, [](frmCircMain *) { openPage(QLatin1String(kUpdatePage)); }});
        t.insert(QStringLiteral("mnuOnlineEnter"), {Focus::Return, [](frmCircMain *) {
                                                        // Read at the click, not when the table is built. A
                                                        // value of blanks only counts as not set and gets
                                                        // its own message instead of the one for an invalid
                                                        // address.
                                                        const QString server = GetSysPara(2).toString().trimmed();
                                                        if (server.isEmpty())
                                                            ShowMsg(QStringLiteral("E系统参数2（澄枢服务器地址）未设置，无法打开澄枢在线！"));
                                                        else
                                                            openPage(server + QStringLiteral("/manual/login.php"));
                                                    }});
        t.insert(QStringLiteral("mnuOnlineWeb"), {Focus::Return, [](frmCircMain *) { openPage(QLatin1String(kHomePage)); }});
        // This row and the next do nothing on purpose of the lookup: without a row the key would
        // be passed to the extensions.
        t.insert(QStringLiteral("mnuToolFeedback"), {Focus::Return, [](frmCircMain *) {}});
        t.insert(QStringLiteral("mnuToolIIC"), {Focus::Return, [](frmCircMain *) {}});
        return t;
    }();
    return rows;
}

} // namespace

// A refused command changes nothing: a check item's mark, turned by the click, is turned back.
void frmCircMain::cmdBar_ItemClick(controls::CommandBarItem *item)
{
    if (!item)
        return;
    // The overload taking a key tests this as well, but only here is the item at hand whose check
    // mark has to be turned back.
    if (dialogs::refuseWhenBusy(deskBusy())) {
        item->turnBack();
        return;
    }
    cmdBar_ItemClick(item->key());
}

void frmCircMain::cmdBar_ItemClick(const QString &key)
{
    // A command that comes while another handler of the desk runs (through a tick or a wait that
    // lets events in) would run inside that handler's transaction.
    if (dialogs::refuseWhenBusy(deskBusy()))
        return;
    // A failure anywhere ends the command: no message and no focus return.
    QPointer<frmCircMain> self(this);
    // Stays in force for a key without a row, so the focus also returns after an extension's
    // command.
    Focus focus = Focus::Return;
    // From here to the end of the method deskBusy() is true. Clicks are refused, the focus and
    // delay timers skip their work and the keying clocks stand still while the action runs.
    const dialogs::BusyGuard running(this, m_blnCommandRuns);
    try {
        const auto it = table().constFind(key);
        if (it != table().constEnd()) {
            // Taken and applied before the action, so a box the action stores in m_objCurBox is
            // kept and gets the focus at the end.
            focus = it->focus;
            if (focus == Focus::Cleared)
                m_objCurBox = nullptr;
            it->action(this);
        } else {
            upcalls::Call(upcalls::Get().extensions.ExecuteExtensionItem, this, QStringLiteral("%frmMain%\\%MainMenu%"),
                          QStringLiteral("MenuItem"), key);
        }
    } catch (const std::exception &) {
        return;
    } catch (const ProgramEnded &) {
        // Passed on, so that the end of the program is not swallowed like an ordinary failure.
        // This handler is reached only as long as ProgramEnded does not derive from
        // std::exception, whose handler stands first.
        throw;
    }
    // The action may have destroyed the window, as an exit can. self must be tested before any
    // member is read.
    if (!self || focus == Focus::None)
        return;
    if (m_objCurBox && m_objCurBox->isEnabled() && m_objCurBox->isVisibleTo(this))
        m_objCurBox->setFocus(Qt::OtherFocusReason);
}

// ---- small commands ----------------------------------------------------------------------------------

void frmCircMain::pSetAdmAuthMode()
{
    controls::CommandBarItem *item = cmdBar->item(QStringLiteral("mnuUseAdm"));
    // The click has already turned the mark, so checked() is the new state. A missing item counts
    // as off.
    frmAdmAuth::instance()->m_blnCheckAdmAuth = item && item->checked();
}

void frmCircMain::pSetCloseRetMode()
{
    controls::CommandBarItem *item = cmdBar->item(QStringLiteral("mnuCloseRet"));
    m_blnCloseRet = item && item->checked();
    // Outside mode 1 only the flag is stored and the frame is left as it is.
    if (m_intMode == 1)
        fraCloseRet->setVisible(m_blnCloseRet);
    update();
}

// Only the sign of the 80 matters: ChangeInfoFontSize moves the size by one in that direction.
void frmCircMain::pFontUp() { ChangeInfoFontSize(80); }
void frmCircMain::pFontDown() { ChangeInfoFontSize(-80); }

void frmCircMain::ChangeInfoFontSize(int step)
{
    spdInfo->setRedraw(false);
    const double size = spdInfo->fontSize();
    // The size moves by one between 8 and 18: 9 becomes 8 and 8 stays, 17 becomes 18 and 18 stays.
    // A step of 0 counts as down.
    if (step <= 0) {
        if (size > 8)
            spdInfo->setFontSize(size - 1);
    } else if (size < 18) {
        spdInfo->setFontSize(size + 1);
    }
    spdInfo->setRedraw(true);
    // Called after redrawing is switched on again, and also when the size was already at its
    // limit.
    LockInfoBlock(-1, -1, -1, -1, true);
}

void frmCircMain::pExitMain()
{
    // Set while close() runs, so that code run by the closing can tell this command from another
    // way of closing the window.
    m_blnExitCommand = true;
    QPointer<frmCircMain> self(this);
    close();
    // The window still exists if the closing was refused. The flag is then taken back, or a later
    // closing would pass for this command; if the window is gone, the member must not be touched.
    if (self)
        m_blnExitCommand = false;
}

void frmCircMain::ShowAbout()
{
    frmCircLogo *logo = frmCircLogo::instance();
    // The window's own flags are handed back in, so adopting it for the desk does not ask for
    // different ones.
    dialogs::adopt(logo, this, logo->windowFlags());
    logo->SetMode(QStringLiteral("关于"));
    logo->show();
}

void frmCircMain::ShowCurLoca()
{
    // The right is tested here and not in the table's row, so it also holds for a direct call of
    // this method.
    if (!CheckModuleRight(QStringLiteral("4095"), 0, true))
        return;
    registered(this, QStringLiteral("mnuCurLoca"));
}

// The program has no help file of its own.
void frmCircMain::ShowHelpContents()
{
    platform::MessageBoxRequest box;
    box.title = windowTitle();
    box.text = QStringLiteral("无法显示帮助目录，该工程没有相关联的帮助。");
    box.icon = platform::BoxIcon::Information;
    platform::messageBox(box);
}

void frmCircMain::ShowHelpSearch() { ShowHelpContents(); }

namespace {
// The reader of the fine and violation commands: the reader on screen, else the last return's reader.
// The card the dialogs and their payments use is his current card, never one read for someone else.
bool pickFineReader(const QString &retCertId)
{
    // The fallback stays: from here on the last return's reader is the current reader for the rest
    // of the desk as well, not just for this command.
    if (gstrCurCertId.isEmpty())
        gstrCurCertId = retCertId;
    if (gstrCurCertId.isEmpty())
        return false;
    QString card;
    // Only a negative result is an error. With a positive one the command goes on with card as the
    // call left it, which is empty if nothing was written to it.
    if (CurrentCardOf(gstrCurCertId, card) < 0) {
        ShowDbError();
        return false;
    }
    // Both values are set together and only after the lookup succeeded, so the reader and the card
    // belong to the same person.
    gstrSeekCertId = gstrCurCertId;
    gstrSeekRedrCertId = card;
    return true;
}
}

void frmCircMain::pShowLendFine()
{
    if (!pickFineReader(m_strRetCertId))
        return;
    upcalls::Call(upcalls::Get().fines.ShowLendFine, this, upcalls::FineFrom::Menu);
}

void frmCircMain::pShowVoltFine()
{
    if (!pickFineReader(m_strRetCertId))
        return;
    upcalls::Call(upcalls::Get().fines.ShowVoltFine, this, upcalls::FineFrom::Menu, QString());
}

void frmCircMain::cboPregLoca_Change()
{
    const QString typed = cboPregLoca->currentText();
    // Every item starts with an empty text, so without this test clearing the box would fill in
    // the first item.
    if (typed.isEmpty())
        return;
    for (int i = 0; i < cboPregLoca->count(); ++i) {
        const QString item = cboPregLoca->itemText(i);
        // The first match in list order wins, and upper and lower case must agree.
        if (item.startsWith(typed)) {
            // The changes below would raise editTextChanged, which is connected to this very
            // method, and so call it again in the middle of its work.
            const QSignalBlocker quiet(cboPregLoca);
            cboPregLoca->setCurrentIndex(i);
            if (QLineEdit *edit = cboPregLoca->lineEdit()) {
                edit->setText(item);
                // Only the added part is selected, so the next key replaces it. With "AB" typed
                // and the item "ABCD", the selection starts at 2 and is 2 long, covering "CD".
                edit->setSelection(typed.size(), item.size() - typed.size());
            }
            return;
        }
    }
}

void frmCircMain::cmdSeekBook_Click() { registered(this, QStringLiteral("cmdSeekBook")); }
