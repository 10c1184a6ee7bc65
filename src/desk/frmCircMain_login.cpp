// The desk window at login, re-login and shutdown: the initialisation, the keep-alive and re-login
// timers, the settings dialog's aftermath, the one-card reconnect and the unload.
#include "desk/frmCircMain.h"

#include "controls/commandbar.h"
#include "controls/spreadsheet.h"
#include "desk/deskglobals.h"
#include "desk/frmCircLogo.h"
#include "desk/upcalls.h"
#include "platform/inputwait.h"
#include "platform/modal.h"
#include "platform/process.h"
#include "platform/settingsstore.h"
#include "runtime/basLTMoreCodes.h"
#include "runtime/basLibCommon.h"
#include "runtime/failurerecord.h"
#include "runtime/fileutil.h"
#include "runtime/forms.h"
#include "dialogs/frmPush.h"
#include "dialogs/windowkit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <cmath>

using namespace basLibCommon;
using namespace basZE1Main;

namespace {
template <class F> void ignoringErrors(F f)
{
    try {
        f();
    } catch (const std::exception &) {
    }
}

void setItemVisible(controls::CommandBar *bar, const char *key, bool on)
{
    if (controls::CommandBarItem *item = bar->item(QLatin1String(key)))
        item->setVisible(on);
}
}

const QList<frmCircMain::SiblingModule> &frmCircMain::SiblingModules()
{
    static const QList<SiblingModule> modules{
        {"mnuJumpCF", "采访", "zvcf"},      {"mnuJumpBM", "编目", "zvbm"},       {"mnuJumpDC", "典藏", "zvdc"},
        {"mnuJumpLTJH", "zovi", "zovi"},    {"mnuJumpLTGL", "流通管理", "zvltgl"}, {"mnuJumpLTYL", "阅览", "zvltyl"},
        {"mnuJumpLTWT", "委托", "zvltwt"},  {"mnuJumpQK", "期刊", "zvqk"},       {"mnuJumpSYS", "系统管理", "zvsys"},
        {"mnuJumpTJ", "统计", "zvtj"},
    };
    return modules;
}

// The first of the rights 4001 to 4004 the worker holds picks the start mode; without any of them
// the reader box is locked in the lend layout.
static void chooseStartMode(frmCircMain *w)
{
    if (w->HasRight(QStringLiteral("4001"), 0)) {
        w->pSetLendMode();
        w->m_intMode = 0;
    } else if (w->HasRight(QStringLiteral("4002"), 0)) {
        w->pSetRetMode();
        w->m_intMode = 1;
    } else if (w->HasRight(QStringLiteral("4003"), 0)) {
        w->pSetRenewMode();
        w->m_intMode = 2;
    } else if (w->HasRight(QStringLiteral("4004"), 0)) {
        w->pSetPregMode();
        w->m_intMode = 3;
    } else {
        w->txtRedrBarCode->setReadOnly(true);
        w->pSetCircMode(0);
    }
}

void frmCircMain::pInitialize()
{
    // Up to the theme every statement may fail alone; the next one runs.
    ignoringErrors([&] { CenterForm(this, 0); });
    ignoringErrors([&] { ReadDeskSettings(); });
    if (!isMinimized() && !isMaximized())
        resize(16500 / 15, 12375 / 15);
    bool offerUpload = false;
    ignoringErrors([&] {
        upcalls::RunLoads(upcalls::LoadAt::DeskWindow);
    });
    ignoringErrors([&] { ReadCircParaValues(); });
    ignoringErrors([&] { pInitCommandBar(); });
    ignoringErrors([&] { pInitDeskControls(); });
    ignoringErrors([&] { pRefreshRedrPanel(); });
    ignoringErrors([&] {
        upcalls::Call(upcalls::Get().extensions.LoadAddins, this);
    });
    ignoringErrors([&] {
        upcalls::Call(upcalls::Get().extensions.ApplyDeskTheme, this);
    });

    sbStatusBar->showMessage(GetSysPara(1).toString() + QStringLiteral(" - ") + gstrWkrNo);
    if (gintCard == 1) {
        upcalls::Call(upcalls::Get().fines.CreateCardIntf);
        setItemVisible(cmdBar, "menuReconn", true);
        if (gstrQrType == QLatin1String("2") && gstrQrAddr.toUpper() == QLatin1String("NEWCAP"))
            upcalls::Call(upcalls::Get().readerid.OpenCardMailbox);
    } else {
        setItemVisible(cmdBar, "menuReconn", false);
    }
    const bool closeRet = CheckModuleRight(QStringLiteral("4039"), 0, false);
    setItemVisible(cmdBar, "mnuCloseRet", closeRet);
    if (!closeRet) {
        // a mark left by the previous worker would date this one's returns a day early, with no
        // command for him to switch it off
        if (controls::CommandBarItem *item = cmdBar->item(QStringLiteral("mnuCloseRet")))
            item->setChecked(false);
        ignoringErrors([&] { pSetCloseRetMode(); });
    }
    setItemVisible(cmdBar, "mnuSimDeal", CheckModuleRight(QStringLiteral("4073"), 0, false));

    controls::CommandBarItem *upLend = cmdBar->item(QStringLiteral("mnuUpLend"));
    if (upLend)
        upLend->setEnabled(!gstrGeneralUrl.isEmpty());
    if (upLend && upLend->isEnabled()) {
        QueryResult count;
        if (DbSelect(QStringLiteral(" SELECT count(*) FROM lt_up_error "), count) != 0)
            ShowDbError();
        else if (count.number(2, 0) > 0 && ShowMsg(QStringLiteral("Q有未上载通用证流通记录,是否上载?")) != 2)
            offerUpload = true;
    }
    // At the first login the desk is not on screen yet: the offer goes over the login window then.
    if (offerUpload)
        upcalls::Call(upcalls::Get().readerid.ShowUpLend, this);

    // The column and the right exist in our schema; the statements only make sure of it and cannot
    // spoil a transaction. The column is added only when absent, so the server has nothing to say
    // about it on every start.
    if (LIB_DB_Execute(QStringLiteral(" do $$ begin if not exists (select 1 from pg_attribute where attrelid = "
                                      "'lend_hist'::regclass and attname = 'norm_ret_date' and not attisdropped) then "
                                      "alter table lend_hist add column norm_ret_date varchar(20); end if; end $$ "))
        == 0)
        DbCommitTrans();
    if (LIB_DB_Execute(QStringLiteral(" insert into MODU_ATTR_LST(modu_code,modu_name,remark) "
                                      " select '4097','查看读者隐私字段','查看身份证号、电话、email、移动电话等隐私信息' "
                                      " where not exists (select 1 from MODU_ATTR_LST where modu_code = '4097') ")) == 0)
        DbCommitTrans();
    ClearDbError();

    m_varLocaProperty = basLTMore::GetLocationProperty(GetSysInfo(3).toString());
    m_objLastBox = nullptr;
    LinkCheck(true);
    txtRedrBarCode->setReadOnly(false);
    chooseStartMode(this);
}

void frmCircMain::pReLogin()
{
    frmCircLogo *logo = frmCircLogo::instance();
    logo->SetMode(QStringLiteral("登录"));
    logo->m_bReLogin = true;
    logo->ShowStatus(QStringLiteral("用户重新登录"));
    dialogs::runOwned(logo, this);
    if (!gblnDlgOK)
        return;
    sbStatusBar->showMessage(GetSysPara(1).toString() + QStringLiteral(" - ") + gstrWkrNo);
    txtRedrBarCode->setReadOnly(false);
    chooseStartMode(this);
}

void frmCircMain::ShowOptions()
{
    upcalls::Call(upcalls::Get().commands.value(QStringLiteral("mnuOption")), this);
    Form_Resize();
    pSetCircMode(m_intStatus);
    setItemVisible(cmdBar, "menuReconn", gintCard == 1);
    m_intNoHandInput = gintReadBar == 1 ? -1 : 0;
    m_lngLendTicks = m_lngRetTicks = m_lngSimTicks = 0;
}

void frmCircMain::pReconnectCard()
{
    const QString batch = mUtility::SetPathSlash(LocalPath(GetSysInfo(10).toString()), true) + QStringLiteral("redrcard.bat");
    if (mUtility::FileExists(batch))
        platform::startDetached(QStringLiteral("/bin/sh"), {batch});
    {
        const platform::InputWait held;
        QThread::msleep(1000);
    }
    upcalls::Call(upcalls::Get().fines.ReleaseCardIntf);
    upcalls::Call(upcalls::Get().fines.CreateCardIntf);
    if (gstrQrType == QLatin1String("2") && gstrQrAddr.toUpper() == QLatin1String("NEWCAP"))
        upcalls::Call(upcalls::Get().readerid.OpenCardMailbox);
}

// ---- timers --------------------------------------------------------------------------------------------

// The desk's timers run statements under no handler of the operator's: one kept waiting by the server
// refuses what was done meanwhile.
void frmCircMain::tmLink_Timer()
{
    const platform::HeldInputWatch ticking;
    LinkCheck(false);
}

void frmCircMain::LinkCheck(bool atLogin)
{
    // A tick waits while a handler of the desk runs (the login's own call is the login's work): the
    // connection is the handler's then, and the tick comes again. Under a modal window no handler
    // opened, the re-login's above all, the connection is kept alive as ever.
    if (!atLogin && (m_blnBusy || m_blnCommandRuns))
        return;
    // nor does a tick touch a failure still pending elsewhere: a box open meanwhile reports it, and the
    // log is to name its statement
    const KeepFailureRecord keep;
    QueryResult ignored;
    DbSelect(QStringLiteral(" SELECT 1 FROM dual "), ignored);
    // the arrival notice waits for a desk at rest, and its count with it
    if (gintFirstPreg == 0 || (!atLogin && deskBusy()))
        return;
    ++m_lngLinkTicks;
    if (m_lngLinkTicks >= 60 || m_lngLinkTicks <= 1)
        m_lngLinkTicks = 1;
    else
        return;
    // A count that cannot be read counts as 0.
    auto count = [](const QString &sql) {
        QueryResult r;
        if (DbSelect(sql, r) != 0)
            return 0;
        return r.recordCount();
    };
    const int arrivals = count(QStringLiteral(" select * from preg_arri_lst  where pregarri_deal_flag = '0'  and resp_wkr = 'OPAC' "));
    const int requests = count(QStringLiteral(" select * from relegate_lst  where RELEGATE_FLAG = '0' "));
    if (arrivals == 0 && requests == 0)
        return;
    frmPush *push = frmPush::instance();
    push->setWindowTitle(QStringLiteral("优先借阅到书及委托申请提示"));
    QString text;
    if (arrivals > 0)
        text += QStringLiteral("未处理“优先借阅到书” ") + QString::number(arrivals) + QStringLiteral(" 册。\r\n");
    if (requests > 0)
        text += QStringLiteral("未处理“委托申请” ") + QString::number(requests) + QStringLiteral(" 条。\r\n");
    text += QStringLiteral("请到相应功能模块查看明细信息！");
    push->lblInfo->setText(text);
    push->setWindowState(Qt::WindowNoState);
    push->show();
}

void frmCircMain::tmrReLogin_Timer()
{
    const platform::HeldInputWatch ticking;
    tmrReLogin->stop();
    // A re-login while a handler of the desk runs would start the desk afresh under it (and end its
    // transaction), and its window would take the rest of a code being scanned: the minute that makes
    // it due is counted once the desk is at rest.
    const long due = static_cast<long>(std::floor(gdblReLoginHours * 60));
    if (glngReLoginTicks + 1 == due && (deskBusy() || platform::scanArriving())) {
        tmrReLogin->start();
        return;
    }
    ++glngReLoginTicks;
    if (due == glngReLoginTicks) {
        glngReLoginTicks = 0;
        frmCircLogo *logo = frmCircLogo::instance();
        logo->SetMode(QStringLiteral("登录"));
        logo->m_bReLogin = true;
        logo->ShowStatus(QStringLiteral("登录时间超过") + variantText(QVariant(gdblReLoginHours)) +
                         QStringLiteral("小时，请重新验证密码"));
        logo->lblStatus->setStyleSheet(QStringLiteral("color: #FF0000;"));
        logo->cboUser->setCurrentText(gstrWkrNo);
        logo->cboUser->setEnabled(false);
        logo->lblExit->hide();
        logo->lblUpdate->hide();
        // the desk's, whichever window is in front: the item and reader windows are no owners of it
        dialogs::runOwned(logo, this);
    }
    tmrReLogin->start();
}

// ---- shutdown ------------------------------------------------------------------------------------------

void frmCircMain::Form_Unload()
{
    gintInfoSize = static_cast<int>(std::lrint(spdInfo->fontSize()));
    const QString app = QStringLiteral("zovi"), section = QStringLiteral("Settings");
    platform::SaveSetting(app, section, QStringLiteral("InfoSize"), QString::number(gintInfoSize));
    platform::SaveSetting(app, section, QStringLiteral("StyleID"), gstrStyleID);
    platform::SaveSetting(app, section, QStringLiteral("InfoCol"), QString::number(gintInfoCol));
    platform::SaveSetting(app, section, QStringLiteral("PicMoveTop"), variantText(QVariant(static_cast<double>(m_sngPicMoveTop))));
    upcalls::Call(upcalls::Get().extensions.ReleaseAddins);
    upcalls::Call(upcalls::Get().fines.ReleaseCardIntf);
    WriteOperLog(QStringLiteral("60043"), QString(), QString(), QString(), QStringLiteral("zovi"), QString(), QString());
    if (LIB_DB_Close() < 0)
        ShowDbError();
}
