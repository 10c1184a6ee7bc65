/*
 * Fills the lending entries of the desk's upcall table, through which desk code reaches lends,
 * settings, barcode rules, signatures and portraits. Plain functions are assigned directly;
 * lambdas stand where an argument is added or a value has to be looked up.
 */
#include "lending/register.h"

#include "desk/deskglobals.h"
#include "desk/frmCircMain.h"
#include "desk/upcalls.h"
#include "lending/barcoderules.h"
#include "lending/barreadrule.h"
#include "lending/deskconfig.h"
#include "lending/portrait.h"
#include "lending/signature.h"

namespace lending {

void Register()
{
    upcalls::Lending &e = upcalls::Get().lending;
    e.LendBook = [](frmCircMain *w) { return w->intLendBook(); };
    e.LoadReaderIni = [] { basLTFunc::LoadReaderIni(); };
    e.LoadBookIni = [] { basLTFunc::LoadBookIni(); };
    e.LoadSoundSettings = basLTFunc::LoadSoundSettings;
    e.LoadBarReadRule = basLTFunc::LoadBarReadRule;
    e.InitItemBarcodeRules = basLTMore::InitItemBarcodeRules;
    // Reads the variable at each call, so a rule loaded after registration is seen.
    e.BarReadRuleUsed = [] { return basLTFunc::gintBarReadRuleUsed; };
    e.ApplyBarReadRule = [](const QString &code) { return basLTFunc::ApplyBarReadRule(code); };
    e.ApplyItemBarcodeRules = [](const QString &code) {
        return basLTMore::ApplySingleBoxItemRules(code, basZE1Main::gintBookBar);
    };
    e.VerifyLendSignature = basLTMore::VerifyLendSignature;
    e.GetReaderPortrait = [](const QString &certId, QLabel *picture, const QPixmap &fallback) {
        basLTFunc::GetReaderPortrait(certId, picture, fallback);
    };
    e.ReaderPortraitRead = [](const QString &certId) { return basLTFunc::ReaderPortraitRead(certId, 0); };
    // An empty name tells the caller that no sound is to be played, which is the answer when the
    // flag is not "1".
    e.PasswordReminderWave = [] {
        const auto &sound = basLTFunc::gstrOtherLocaSound[basLTFunc::SoundPasswordReminder];
        return sound.flag == QLatin1String("1") ? sound.file : QString();
    };
}
}
