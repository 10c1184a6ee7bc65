#include "app/wiring.h"

#include "desk/basZE1Main.h"
#include "desk/deskalerts.h"
#include "desk/deskglobals.h"
#include "desk/deskhooks.h"
#include "desk/frmCircMain.h"
#include "fines/register.h"
#include "lending/barcoderules.h"
#include "lending/barreadrule.h"
#include "lending/deskconfig.h"
#include "lending/lendregister.h"
#include "lending/portrait.h"
#include "lending/signature.h"
#include "readerid/cardmailbox.h"
#include "readerid/deskcalls.h"
#include "readerid/frmUpLend.h"
#include "readerid/readeridhooks.h"
#include "returning/renew.h"
#include "returning/returnjob.h"
#include "runtime/basLTMoreCodes.h"
#include "runtime/marc/MarcRecord.h"
#include "runtime/marc/marcdisplay.h"
#include "runtime/marc/marcidxpara.h"

namespace app {

void RegisterAll()
{
    // start-up and connect
    basBMFunc::RegisterConnectProbes(basZE1Main::HasLendLstAllView);
    basZE1Main::Services().InitMarcIdxPara = basBMFunc::InitMarcIdxPara;
    basLTFunc::RegisterStartupServices();
    basZE1Main::Services().CloseWaitMsg = basLTMore::CloseWaitMsg;
    basLTMore::SetMarcTitleReader([](const QString &marcRecNo, int kind) {
        return basBMFunc::GetMarcTitle(basBMFunc::ReadMarcRecord(marcRecNo), kind);
    });

    // login
    deskhooks::Login().LoadSoundSettings = basLTFunc::LoadSoundSettings;
    deskhooks::Login().LoadBarReadRule = basLTFunc::LoadBarReadRule;

    // reader identification
    readerid::Hooks().BarReadRuleUsed = [] { return basLTFunc::gintBarReadRuleUsed; };
    readerid::Hooks().ApplyBarReadRule = [](const QString &code) { return basLTFunc::ApplyBarReadRule(code); };
    readerid::Hooks().ApplyItemBarcodeRules = [](const QString &code) {
        return basLTMore::ApplyItemBarcodeRules(code, basZE1Main::gintBookBar);
    };

    // reader loading
    readerid::RegisterReaderLoading();
    readerid::Calls().VerifyLendSignature = basLTMore::VerifyLendSignature;
    readerid::Calls().GetReaderPortrait = [](const QString &certId, QLabel *picture, const QPixmap &fallback) {
        basLTFunc::GetReaderPortrait(certId, picture, fallback);
    };
    readerid::Calls().ReaderPortraitRead = [](const QString &certId) {
        return basLTFunc::ReaderPortraitRead(certId, 0);
    };
    readerid::Calls().PasswordReminderWave = [] {
        const auto &sound = basLTFunc::gstrOtherLocaSound[basLTFunc::SoundPasswordReminder];
        return sound.flag == QLatin1String("1") ? sound.file : QString();
    };

    // the desk's transactions
    lending::RegisterLendServices();
    returning::RegisterReturn();
    renewal::RegisterRenewal();
    fines::Register();

    // the desk window
    frmCircMain::Handlers().InitItemBarcodeRules = basLTMore::InitItemBarcodeRules;
    frmCircMain::Handlers().Loaded = [](frmCircMain *desk) {
        desk->AttachReaderBox();
        desk->AttachItemBoxes();
    };
    frmCircMain::Handlers().OpenCardMailbox = [] { readerid::OpenCardMailbox(); };
    frmCircMain::Handlers().ShowUpLend = [](frmCircMain *) { frmUpLend::ShowModal(); };
    frmCircMain::Handlers().commands.insert(QStringLiteral("mnuUpLend"), [](frmCircMain *) { frmUpLend::ShowModal(); });
}
}
