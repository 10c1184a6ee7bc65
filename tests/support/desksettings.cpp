/*
 * Resets the desk's global variables to zero, false or empty, so that no value passes from one
 * test to the next within a program. It works by explicit lists, grouped by the namespace that
 * holds the variables, and touches nothing outside them. DeskTest::SetUp calls it before setting
 * the worker and the workstation.
 */
#include "desksettings.h"

#include "circ/barcoderules.h"
#include "circ/barreadrule.h"
#include "circ/deskconfig.h"
#include "desk/basZE1Main.h"
#include "desk/deskglobals.h"
#include "readerid/readerrecord.h"
#include "readerid/universalcard.h"
#include "runtime/db.h"

namespace testsupport {

namespace {
// Takes the array by reference, so its length is deduced and a plain pointer won't compile. T()
// gives 0 for numbers and an empty string for QString.
template <typename T, int N> void clearAll(T (&values)[N])
{
    for (T &v : values)
        v = T();
}
}

void resetDeskSettings()
{
    using namespace basZE1Main;
    // The list holds addresses because the assignment has to reach the globals themselves. An
    // option missing here keeps its value into the next test.
    for (int *option :
         {&gintShowBook, &gintInfoCol, &gintShowLended, &gintLendFine, &gintRetFine, &gintDealVolt, &gintClear, &gintReNew,
          &gintChkRet, &gintPayMode, &gintWindow, &gintOutPut, &gintChgAcct, &gintCard, &gintAttment, &gintRedrPic,
          &gintPrtExceed, &gintPrtLend, &gintInfoSize, &gintRedrTime, &gintReturnNew, &gintShowDetl, &gintShowReleLend,
          &gintShowReleRet, &gintVoltMax, &gintDebtShow, &gintReleTip, &gintFirstPreg, &gintBookBar, &gintReadBar,
          &gintReadBarIndex, &gintRedrChkBar, &gintRedrChkBar2, &gintRedrChkBar3, &gintRedrBarMask, &gintReadBarTicks,
          &gintBmSubIdRep, &gintRedrPwdCheck, &gintPregSelMode, &gintExceedVolt, &gintDeductCloseDay,
          &gintGeneralRedrType, &gintCurOn, &gintOpenPay, &gintPdaOnHolding, &gintGeneralState, &gintGeneralRedr})
        *option = 0;
    for (QString *text : {&gstrStyleID, &gstrMaxMoney, &gstrGeneralUrl, &gstrGeneralLibCode, &gstrQrAddr, &gstrQrId,
                          &gstrQrType, &gstrPwdNum, &gstrCardPay, &gstrAliPay, &gstrTenPay, &gstrUnionPay, &gstrOtherPay,
                          &gstrRedrPic, &gstrCurCertId, &gstrSeekCertId, &gstrPwdCertId, &gstrSeekRedrCertId, &gstrCommand})
        text->clear();
    gblnKeepUpError = false;
    gdblReLoginHours = 0;
    glngReLoginTicks = 0;
    gdblCurDebt = Money();
    clearAll(gstrRedrFieldCap);
    clearAll(gstrRedrFieldCol);
    clearAll(gstrRedrFieldFlag);

    using namespace basLTFunc;
    // The using directives add up, so names from basZE1Main stay visible here beside those of
    // basLTFunc.
    clearAll(gstrCertFieldCap);
    clearAll(gstrRedrIniFieldCap);
    // List and count are reset together; a count left over would speak of entries that are gone.
    gudtLendBookField.clear();
    gintLendBookFieldCount = 0;
    clearAll(gstrOtherLocaSound);
    gblnBarReadRuleType = false;
    gintBarReadRuleUsed = 0;
    gvarBarReadRule.clear();

    using namespace basLTMore;
    glngBarUse = 0;
    gcurBarMax = gcurBarMin = 0;
    gstrBarPrefix.clear();
    gstrBarSuffix.clear();
    gintBarLength = 0;
    gstrBarLengthRule.clear();
    gintBarZjhu = gintBarZjhuFrom = gintBarZjhuLen = 0;
    gudtBarLengthRule.clear();
    // Goes back along with the table cleared above, so that the flag doesn't stay true over an
    // empty table.
    gblnBarLengthRuleRead = false;

    basLibCommon::gintHasLendLstAll = 0;
}
}
