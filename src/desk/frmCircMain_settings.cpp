// The desk's settings and parameter globals, read at every login in a fixed order.
#include "desk/frmCircMain.h"

#include "desk/deskglobals.h"
#include "desk/vbval.h"
#include "platform/settingsstore.h"
#include "runtime/basLibCommon.h"
#include "runtime/textutil.h"
#include "controls/inputhelpers.h"

using namespace basZE1Main;

namespace {
QString setting(const char *key, const QString &defaultValue)
{
    return platform::GetSetting(QStringLiteral("zovi"), QStringLiteral("Settings"), QLatin1String(key), defaultValue);
}

// An integer setting; a stored text that is no number leaves the global as it was.
void readInt(const char *key, int defaultValue, int &target)
{
    // The default is passed as text, so a missing key and a stored value go through the same
    // conversion.
    ToVbInteger(setting(key, QString::number(defaultValue)), target);
}

// Parameters have no default here: a text that is no number leaves the target at the value it had
// before this login.
void readParamInt(int code, int &target)
{
    ToVbInteger(basLibCommon::GetSysPara(code).toString(), target);
}

QString paraText(const char *name) { return basLTMore::GetParaValue(QLatin1String(name)).toString(); }
}

// Fills the globals from the settings store first and from the system parameters after that. Some
// lines use a value read above them, so keep the order: the range check needs InfoCol, and the
// scanner values need ReadBar and ReadBarIndex.
void frmCircMain::ReadDeskSettings()
{
    readInt("ShowBook", 1, gintShowBook);
    ToVbSingle(setting("PicMoveTop", QStringLiteral("0")), m_sngPicMoveTop);
    gstrStyleID = setting("StyleID", QStringLiteral("DefaultTheme"));
    readInt("InfoCol", 2, gintInfoCol);
    // The reader panel has one to three columns; any other stored number, such as 0 or 4, falls
    // back to 2.
    if (gintInfoCol < 1 || gintInfoCol > 3)
        gintInfoCol = 2;
    readInt("ShowLended", 1, gintShowLended);
    readInt("LendFine", 1, gintLendFine);
    readInt("RetFine", 0, gintRetFine);
    readInt("DealVolt", 0, gintDealVolt);
    // Set to a fixed value at each login and not read from the store; gintWindow below is treated
    // the same way.
    gintClear = 1;
    readInt("ReNew", 1, gintReNew);
    readInt("ChkRet", 0, gintChkRet);
    readInt("PayMode", 1, gintPayMode);
    gintWindow = 0;
    readInt("OutPut", 0, gintOutPut);
    gstrMaxMoney = setting("MaxMoney", QStringLiteral("0.00"));
    readInt("ChgAcct", 0, gintChgAcct);
    readInt("Card", 0, gintCard);
    readInt("Attment", 1, gintAttment);
    readInt("RedrPic", 1, gintRedrPic);
    readInt("PrtExceed", 1, gintPrtExceed);
    readInt("PrtLend", 0, gintPrtLend);
    readInt("InfoSize", 18, gintInfoSize);
    readInt("RedrTime", 0, gintRedrTime);
    readInt("ReturnNew", 0, gintReturnNew);
    readInt("ShowDetl", 1, gintShowDetl);
    readInt("ShowReleLend", 1, gintShowReleLend);
    readInt("ShowReleRet", 1, gintShowReleRet);
    readInt("VoltMax", 0, gintVoltMax);
    readInt("DebtShow", 1, gintDebtShow);
    readInt("ReleTip", 0, gintReleTip);
    readInt("FirstPreg", 1, gintFirstPreg);
    readInt("BookBar", 0, gintBookBar);
    readInt("ReadBar", 0, gintReadBar);
    readInt("ReadBarIndex", 1, gintReadBarIndex);
    readInt("RedrChkBar", 0, gintRedrChkBar);
    readInt("RedrChkBar2", -1, gintRedrChkBar2);
    readInt("RedrChkBar3", -1, gintRedrChkBar3);
    readInt("RedrBarMask", 0, gintRedrBarMask);

    // The flag is -1 only when ReadBar is exactly 1; any other value gives 0.
    m_intNoHandInput = gintReadBar == 1 ? -1 : 0;
    // The three tick counters start again from zero, so no count from an earlier login carries
    // over.
    m_lngLendTicks = 0;
    m_lngRetTicks = 0;
    m_lngSimTicks = 0;
    // Index 0 to 4 gives 4 + 2 * index ticks, so index 3 gives 10. An index outside that range
    // gets 6, the same as the default index 1.
    switch (gintReadBarIndex) {
    case 0: gintReadBarTicks = 4; break;
    case 1: gintReadBarTicks = 6; break;
    case 2: gintReadBarTicks = 8; break;
    case 3: gintReadBarTicks = 10; break;
    case 4: gintReadBarTicks = 12; break;
    default: gintReadBarTicks = 6; break;
    }

    readParamInt(36, gintRedrPwdCheck);
    readParamInt(37, gintPregSelMode);
    readParamInt(45, gintExceedVolt);
    readParamInt(54, gintDeductCloseDay);
    QString url = QStringLiteral(" ") + basLibCommon::GetSysPara(25).toString();
    if (url.endsWith(u'/'))
        url.chop(1);
    // One closing slash has been cut off by now and the blank put in front goes here, so
    // "host/path/" is kept as "host/path" and an empty parameter ends as an empty text.
    gstrGeneralUrl = url.trimmed();
    gstrGeneralLibCode = basLibCommon::GetSysPara(27).toString();
    ToVbInteger(basLibCommon::GetSysPara(28).toString(), gintGeneralRedrType);
    gblnKeepUpError = basLibCommon::GetSysPara(29).toBool();

    basLibCommon::gstrFontName = setting("FontName", QStringLiteral("宋体"));
    basLibCommon::gstrFontSize = setting("FontSize", QStringLiteral("10.5"));
    ToVbBoolean(setting("FontBold", QStringLiteral("False")), basLibCommon::gblnFontBold);
    readInt("BM_SUBID_REP", 31, gintBmSubIdRep);

    QString codes = basLibCommon::GetSysPara(22).toString();
    // PopToken takes the part before the semicolon and the next line uses what remains in codes,
    // so these two lines cannot change places. For "a1;b2" the codes are "A1" and "B2".
    m_strCmdBar1 = basLibCommon::PopToken(codes, QStringLiteral(";")).trimmed().toUpper();
    m_strCmdBar2 = codes.trimmed().toUpper();
}

void frmCircMain::ReadCircParaValues()
{
    gstrQrAddr = paraText("QR_ADDR");
    gstrQrId = paraText("QR_ID");
    gstrQrType = paraText("QR_TYPE");
    // The parameter is turned into a number and back into text, so the global holds the text of a
    // number and not the raw parameter.
    gstrPwdNum = variantText(QVariant(basLTMore::ValLeading(paraText("PWD_NUM"))));
    gintCurOn = basLTMore::IntValLeading(paraText("CUR_ON"));
    gintOpenPay = basLTMore::IntValLeading(paraText("OPEN_PAY"));
    gstrCardPay = paraText("CARD_PAY").trimmed();
    gstrAliPay = paraText("ALI_PAY").trimmed();
    gstrTenPay = paraText("TEN_PAY").trimmed();
    gstrUnionPay = paraText("UNION_PAY").trimmed();
    gstrOtherPay = paraText("OTHER_PAY").trimmed();
    // A path that is set ends with a slash after the next step, "pics" becoming "pics/", while an
    // empty one stays empty and can still be told apart from a set one.
    gstrRedrPic = paraText("REDR_PIC").trimmed();
    if (!gstrRedrPic.isEmpty() && !gstrRedrPic.endsWith(u'/'))
        gstrRedrPic += u'/';
    gintPdaOnHolding = basLTMore::IntValLeading(paraText("PDA_ONHOLDING"));
}
