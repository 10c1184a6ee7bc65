#pragma once
// The desk's working options and the reader on screen: process-wide globals set at every login from
// the settings store and the system parameters (frmCircMain::ReadDeskSettings and ReadCircParaValues),
// read directly by every desk function. The font of lists and input cells (gstrFontName, gstrFontSize,
// gblnFontBold) belongs to the font routines of the common runtime.
#include <QString>

namespace basZE1Main {

// ---- settings store, application "zovi", section "Settings" -------------------------------------
extern int gintShowBook;       // return screen: 1 the reader's loans, else the items returned here
extern QString gstrStyleID;    // theme applied at login
extern int gintInfoCol;        // columns of the reader panel, 1 to 3
extern int gintShowLended;
extern int gintLendFine;
extern int gintRetFine;
extern int gintDealVolt;
extern int gintClear;          // fixed 1 at login: clear the return screen when the reader changes
extern int gintReNew;          // 1 renew by item barcode alone, else renew for the reader on screen
extern int gintChkRet;
extern int gintPayMode;
extern int gintWindow;         // fixed 0 at login: no confirmation window for card payment
extern int gintOutPut;
extern QString gstrMaxMoney;
extern int gintChgAcct;
extern int gintCard;           // 1 campus one-card interface on
extern int gintAttment;
extern int gintRedrPic;
extern int gintPrtExceed;
extern int gintPrtLend;
extern int gintInfoSize;       // font size of the reader panel, points
extern int gintRedrTime;
extern int gintReturnNew;
extern int gintShowDetl;
extern int gintShowReleLend;
extern int gintShowReleRet;
extern int gintVoltMax;
extern int gintDebtShow;
extern int gintReleTip;
extern int gintFirstPreg;
extern int gintBookBar;
extern int gintReadBar;        // 1 typed barcodes are refused
extern int gintReadBarIndex;
extern int gintRedrChkBar;
extern int gintRedrChkBar2;
extern int gintRedrChkBar3;
extern int gintRedrBarMask;
extern int gintReadBarTicks;   // hand-typing threshold in 10 ms ticks, from gintReadBarIndex
extern int gintBmSubIdRep;     // character code shown for the MARC subfield delimiter

// ---- system parameters by number --------------------------------------------------------------
extern int gintRedrPwdCheck;   // 36
extern int gintPregSelMode;    // 37
extern int gintExceedVolt;     // 45
extern int gintDeductCloseDay; // 54
extern QString gstrGeneralUrl; // 25, trimmed, one trailing "/" removed; empty: universal card off
extern QString gstrGeneralLibCode;  // 27
extern int gintGeneralRedrType;     // 28, -1 when empty
extern bool gblnKeepUpError;        // 29

// ---- circulation parameters by name -------------------------------------------------------------
extern QString gstrQrAddr, gstrQrId, gstrQrType;
extern QString gstrPwdNum;     // numeric text, "0" when missing
extern int gintCurOn;
extern int gintOpenPay;
extern QString gstrCardPay, gstrAliPay, gstrTenPay, gstrUnionPay, gstrOtherPay;
extern QString gstrRedrPic;    // address base of reader photos, ends in "/" when set
extern int gintPdaOnHolding;

// ---- the reader on screen and the re-login clock ------------------------------------------------
extern QString gstrCurCertId;       // cert_id of the reader on screen
extern QString gstrSeekCertId;      // cert_id of the reader last looked up
extern QString gstrPwdCertId;       // cert_id whose password was accepted last; empty after a refused prompt
extern QString gstrSeekRedrCertId;  // card barcode of the reader last looked up
extern double gdblReLoginHours;     // system parameter 72
extern long glngReLoginTicks;       // minutes counted by the re-login timer

// The old runtime's conversions of a stored text, as the login reads the settings: false (target untouched) when
// the text is no number or out of range. Integers are 16-bit and round half to even.
bool ToVbInteger(const QString &text, int &target);
bool ToVbSingle(const QString &text, float &target);
bool ToVbBoolean(const QString &text, bool &target);
}
