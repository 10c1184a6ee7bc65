/*
 * Sorts a reader at loading into no universal card, a card of this library or a card of another
 * one, and keeps the result in the desk globals gintGeneralState and gintGeneralRedr. The
 * admission step reads gintGeneralRedr and does not classify again, so the classification of the
 * same reader has to run before it. A card of another library then goes to the server query, whose
 * answer decides between going on and rolling back.
 */
#include "readerid/universalcheck.h"

#include "desk/deskglobals.h"
#include "desk/vbval.h"
#include "readerid/universalcard.h"
#include "runtime/basLibCommon.h"
#include "runtime/raisederror.h"

namespace basLTFunc {

using namespace basLibCommon;
using basZE1Main::gintGeneralRedr;
using basZE1Main::gintGeneralState;

int ClassifyGeneralReader(const QString &redrTypeCode, const QString &code02)
{
    // Both globals are cleared before the early returns, so a reader without a universal card does
    // not inherit the state of the one before him.
    gintGeneralState = 0;
    gintGeneralRedr = 0;
    if (basZE1Main::gstrGeneralUrl.isEmpty())
        return 0;
    if (basLTMore::ValLeading(redrTypeCode) != basZE1Main::gintGeneralRedrType)
        return 0;
    const qsizetype dash = code02.indexOf(u'-');
    if (dash < 0)
        return 0;
    // With gstrGeneralLibCode "B01", "77-B01" gives state 2 and "77-B02" gives 3. The first dash
    // splits, so "77-B01-5" compares "B01-5" and gives 3.
    if (code02.mid(dash + 1) == basZE1Main::gstrGeneralLibCode) {
        gintGeneralState = 2;
    } else {
        gintGeneralState = 3;
        gintGeneralRedr = -1;
    }
    return gintGeneralState;
}

int GeneralReaderAtLoading(const QString &redrTypeCode, const QString &code02)
{
    if (ClassifyGeneralReader(redrTypeCode, code02) != 2)
        return 0;
    if (DbCommitTrans() < 0) {
        ShowDbError();
        return -1;
    }
    ShowMsg(QStringLiteral("ELT172"));
    return -1;
}

GeneralCardStates ParseGeneralCardStates(const QString &cardFields)
{
    const QStringList f = SplitGeneralCardFields(cardFields);
    return {f.at(19), f.at(21), f.at(25)};
}

int intCheckGeneralCert(const QString &cardBarcode, const QString &certId, InetControl &inet)
{
    Q_UNUSED(certId);
    QString answer;
    try {
        answer = QueryGeneralCert(cardBarcode, QStringLiteral("READER_CERT"), inet);
    } catch (const RaisedError &e) {
        // A server out of reach gives no card data, which the keep setting may accept; the day's log
        // keeps why.
        LIB_WriteLogFile(QString(), e.error().Description, 0);
        return -1;
    }
    if (answer.isEmpty())
        return -1;
    const GeneralCardStates s = ParseGeneralCardStates(answer);
    if (s.readerState == QLatin1String("0")) {
        ShowMsg(QStringLiteral("ELT102") + s.cancelDate);
        return -2;
    }
    if (s.cardState == QLatin1String("0")) {
        ShowMsg(QStringLiteral("ELT103") + s.cancelDate);
        return -2;
    }
    if (s.cardState == QLatin1String("2")) {
        ShowMsg(QStringLiteral("ELT104"));
        return -2;
    }
    return 0;
}

int GeneralAdmissionAtLoading(const QString &cardBarcode, const QString &certId, InetControl &inet)
{
    if (gintGeneralRedr != -1)
        return 0;
    const int check = intCheckGeneralCert(cardBarcode, certId, inet);
    // A refusal is tested before the setting, so gblnKeepUpError can excuse missing card data but
    // not a cancelled or lost card.
    if (check < -1) {
        DbRollback();
        return -1;
    }
    if (check == -1 && !basZE1Main::gblnKeepUpError) {
        ShowMsg(QStringLiteral("ELT174"));
        DbRollback();
        return -1;
    }
    return 0;
}
}
