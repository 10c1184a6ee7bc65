/*
 * Holds the storage and start values of the desk's shared options and reader state, and converts
 * stored texts to numbers and switches. The three conversions parse through toNumber and write
 * their target only on success, so a caller's earlier value survives bad text.
 */
#include "desk/deskglobals.h"

#include <QLocale>
#include <cmath>

namespace basZE1Main {

int gintShowBook = 0;
QString gstrStyleID;
int gintInfoCol = 0;
int gintShowLended = 0;
int gintLendFine = 0;
int gintRetFine = 0;
int gintDealVolt = 0;
int gintClear = 0;
int gintReNew = 0;
int gintChkRet = 0;
int gintPayMode = 0;
int gintWindow = 0;
int gintOutPut = 0;
QString gstrMaxMoney;
int gintChgAcct = 0;
int gintCard = 0;
int gintAttment = 0;
int gintRedrPic = 0;
int gintPrtExceed = 0;
int gintPrtLend = 0;
int gintInfoSize = 0;
int gintRedrTime = 0;
int gintReturnNew = 0;
int gintShowDetl = 0;
int gintShowReleLend = 0;
int gintShowReleRet = 0;
int gintVoltMax = 0;
int gintDebtShow = 0;
int gintReleTip = 0;
int gintFirstPreg = 0;
int gintBookBar = 0;
int gintReadBar = 0;
int gintReadBarIndex = 0;
int gintRedrChkBar = 0;
int gintRedrChkBar2 = 0;
int gintRedrChkBar3 = 0;
int gintRedrBarMask = 0;
int gintReadBarTicks = 0;
int gintBmSubIdRep = 0;

int gintRedrPwdCheck = 0;
int gintPregSelMode = 0;
int gintExceedVolt = 0;
int gintDeductCloseDay = 0;
QString gstrGeneralUrl;
QString gstrGeneralLibCode;
int gintGeneralRedrType = 0;
bool gblnKeepUpError = false;

QString gstrQrAddr, gstrQrId, gstrQrType;
QString gstrPwdNum;
int gintCurOn = 0;
int gintOpenPay = 0;
QString gstrCardPay, gstrAliPay, gstrTenPay, gstrUnionPay, gstrOtherPay;
QString gstrRedrPic;
int gintPdaOnHolding = 0;

QString gstrCurCertId;
QString gstrSeekCertId;
QString gstrPwdCertId;
QString gstrSeekRedrCertId;
double gdblReLoginHours = 0;
long glngReLoginTicks = 0;

namespace {
// Refuses blank, unreadable, infinite and NaN text. out may already be overwritten by then, so the
// callers pass a local variable and not their own target.
bool toNumber(const QString &text, double &out)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    // The C locale keeps the decimal sign a dot whatever the machine's regional settings.
    out = QLocale::c().toDouble(t, &ok);
    return ok && std::isfinite(out);
}
}

bool ToVbInteger(const QString &text, int &target)
{
    double d;
    if (!toNumber(text, d))
        return false;
    const double r = std::nearbyint(d);  // the default rounding mode rounds halves to even
    // The range is tested after rounding: 32767.4 becomes 32767 and passes, while 32767.5 becomes
    // 32768 and is refused.
    if (r < -32768 || r > 32767)
        return false;
    target = static_cast<int>(r);
    return true;
}

bool ToVbSingle(const QString &text, float &target)
{
    double d;
    // Keeps the magnitude within what a float can hold before the narrowing below.
    if (!toNumber(text, d) || std::fabs(d) > 3.402823e38)
        return false;
    target = static_cast<float>(d);
    return true;
}

bool ToVbBoolean(const QString &text, bool &target)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        target = true;
        return true;
    }
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        target = false;
        return true;
    }
    // Text that is neither word counts by its number: "0" gives false, "-1" and "0.5" give true.
    double d;
    if (!toNumber(t, d))
        return false;
    target = d != 0;
    return true;
}
}
