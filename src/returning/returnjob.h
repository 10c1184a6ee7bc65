#pragma once
// One return at the desk: the copy whose barcode stands in the return box taken back from whoever
// borrowed it. The work runs in stages, each answering 0 to go on or -1 when the return ends (the
// refusal or error has then been shown and the open transaction ended):
//
//   CheckReturn        the copy, its loan locked in the checking transaction, the returning reader
//                      on the panel, the attachment question, minimum loan time, loan signature
//   ComputeReturnOverdue  due date, overdue days or hours, fine or suspension, the overdue question
//   EndChecking        the loan's history flags, then the commit that releases the loan
//   WriteReturn        the return itself and what shares its transaction, then the commit
//   AfterReturnCommit  desk log line, sounds, debt cell, the reader's remaining loans
//
// Then the hand-overs to reservations and fetch requests (registered by their subsystem), the desk
// display (ShowReturnOnDesk) and the closing notices and fine dialog (CloseReturn). A run-time error
// raised by a stage is the caller's to roll back and report.
//
// The stages do not touch the desk window: they read its settings from ReturnDesk and tell it what to
// show through ReturnScreen, whose entries may be empty (nothing is shown).
#include "desk/readerfield.h"
#include "returning/overdue.h"
#include "runtime/QueryResult.h"

#include <QString>
#include <QVector>
#include <functional>

class frmCircMain;

namespace basLTFunc {
class InetControl;
}

namespace returning {

constexpr int kRow = 2;  // the data row of a query result

// Columns of the item row (item joined with marc, call_no_lst and indi_acct).
enum ItemCol {
    ItemLocation = 0, ItemMarcUseFlag = 1, ItemCallNo = 2, ItemCircType = 3, ItemInDate = 4, ItemLendFlag = 5,
    ItemPrice = 6, ItemShelfNo = 7, ItemStatCode = 8
};

// Columns of the loan row (lend_lst, item, reader and his current card), then one column per shown
// field of the reader panel from LoanFirstField on.
enum LoanCol {
    LoanDue = 0, LoanRuleNo = 1, LoanPropNo = 2, LoanMarcRecNo = 3, LoanLocation = 4, LoanCallNo = 5,
    LoanBarCode = 6, LoanStatCode = 7, LoanLendFlag = 8, LoanAttachment = 9, LoanCertId = 10, LoanRedrType = 11,
    LoanLendGrd = 12, LoanIdCard = 13, LoanName = 14, LoanDept = 15, LoanSex = 16, LoanVoltFlag = 17,
    LoanDebtFlag = 18, LoanTotalLendQty = 19, LoanYearLendQty = 20, LoanRedrFlag = 21, LoanCode02 = 22,
    LoanMaxLendQty = 24,  // the reader type's loan limit, written after the query
    LoanCertFlag = 25, LoanBgnDate = 26, LoanEndDate = 27, LoanPrice = 28, LoanCardBarcode = 29, LoanLendDate = 30,
    LoanDeposit = 31, LoanRenewTimes = 32, LoanSignature = 33, LoanCreditNum = 34, LoanFirstField = 35
};

// What the return reads of the desk and its settings.
struct ReturnDesk {
    QString location;          // gstrCurLoca
    QString worker;            // gstrWkrNo
    QString locationProperty;  // the desk location's property (campus)
    bool closedLibraryReturn = false;  // the return is dated on closedReturnDay
    QString closedReturnDay;   // "yyyy-mm-dd", the day picked at the desk
    int chkRet = 0;            // setting ChkRet: 1 asks before an overdue return with a fine
    bool suspend = false;      // system parameter 45 is 1
    bool deductClosedDays = false;  // system parameter 54 is 1
    basLTFunc::InetControl *inet = nullptr;  // the desk's universal-card control
    QVector<RedrInfoField> fields;  // the reader panel's fields (element 0 unused)
    QString lastReturnCertId;  // the reader of the desk's last return (m_strLastRetCertId)
    bool loanGridEmpty = false;  // the loan grid holds no loan
    static ReturnDesk fromDesk(frmCircMain *w);
};

struct ReturnJob;

// What the window shows while the return runs; an empty entry shows nothing.
struct ReturnScreen {
    // The loan is locked: the window keeps its returning reader and his loan row.
    std::function<void(const ReturnJob &)> loanLocked;
    // The reader's loans may cost no more than job.maxMoney (shown), or have no ceiling (hidden).
    std::function<void(const ReturnJob &)> moneyCeiling;
    // The returning reader on the panel.
    std::function<void(const ReturnJob &)> readerShown;
    // Whether the reader's portrait is shown, and showing it (its read has been sent ahead).
    bool portraitShown = false;
    std::function<void(const QString &certId)> portrait;
    // The overdue-fine dialog, shown modally, for a reader in debt after the return.
    std::function<void()> lendFine;
    // After the commit: the reader's debt with this return's fine, then his remaining loans.
    std::function<void(const Money &debt)> debt;
    std::function<void(const ReturnJob &)> remainingRead;
    // The reader's credit points as stored after the return.
    std::function<void(const QString &points)> creditRead;
    // The window's own part of the desk: its settings, and its panel, labels and members.
    static ReturnScreen ofDesk(frmCircMain *w);
};

// The return state the stages hand on.
struct ReturnJob {
    QString barcode;           // the trimmed return box
    QueryResult item;          // the item row, data row kRow
    QueryResult loan;          // the loan query, first data row kRow
    bool otherLibrary = false; // a copy of a location of another property (system parameter 7)
    QString copyLocaProperty;
    int ruleRow = 2;           // row of the loan's rule in gvarCircRule
    OverdueResult overdue;
    bool copyLoan = false;     // a copy loan is not handed to reservations or fetch requests
    QString pdaFlag;           // the loan history's reader-driven purchase mark
    QString retDateTime;       // "yyyy-mm-ddhh:mm:ss" the return is stored with
    QString serverNow;         // the server date-time read for the write
    int lentRowCount = 0;      // the reader's fetched-copy rows of this copy marked lent
    // The one fetched-copy row of the reader and this copy that this return marked (returned, or
    // returned at another library): its relegate_arri_date, "" when there is none.
    QString fetchedArriDate;
    bool committed = false;    // the writing transaction committed
    bool reloaded = false;     // the reader's remaining loans were read again
    bool loansListedAfresh = false;  // the desk lists the reader's loans anew after this return
    bool complete = false;     // the closing commit was reached: the result is 0 from here on
    QueryResult remaining;     // his remaining loans
    Money remainingPrice;      // their prices added
    bool moneyShown = false;   // his reader type sets a ceiling on the price of his loans
    Money maxMoney;            // that ceiling: the type's ratio times his deposit
    QString remainingMarcQuery;
    bool reservationServed = false, reservationWindow = false, fetchWindow = false;
    QString handedTo;          // the reader the copy went to (reservation or fetch request)

    QString loanCol(int c) const { return loan.text(kRow, c); }
    QString itemCol(int c) const { return item.text(kRow, c); }
    QString propNo() const { return loanCol(LoanPropNo); }
    QString certId() const { return loanCol(LoanCertId); }
};

// job.barcode is the trimmed return box.
int CheckReturn(ReturnJob &job, const ReturnDesk &desk, const ReturnScreen &screen = {});
int ComputeReturnOverdue(ReturnJob &job, const ReturnDesk &desk);
int EndChecking(ReturnJob &job);
int WriteReturn(ReturnJob &job, const ReturnDesk &desk);
void AfterReturnCommit(ReturnJob &job, const ReturnDesk &desk, const ReturnScreen &screen = {});
void ShowReturnOnDesk(frmCircMain *w, const ReturnJob &job);
// 0 once the return is complete (also when a later notice or the fine dialog fails).
int CloseReturn(ReturnJob &job, const ReturnScreen &screen = {});

// ---- pieces with a fixed text ---------------------------------------------------------------------
// The item query and the locking loan query, with the panel's field codes (unknown codes select NULL
// so that the columns keep their places).
QString ReturnItemQuery(const QString &barcode);
QString ReturnLoanQuery(const QString &barcode, const QVector<RedrInfoField> &fields);
// The loan's history flags (copy loan, reader-driven purchase) read before the checking commit.
QString LoanFlagsQuery(const ReturnJob &job);
// "E该书刊状态为: ..." for a copy without a loan.
QString NoLoanMessage(const QString &bookStatCode, const QString &lendFlag);
// Minimum loan time: true when a day-rule loan lent on lendDay may not be returned on today.
bool WithinMinimumLoanTime(const QString &lendDay, int minDays, const QString &today);
// "LT_retbook_new ..." and "LT_exceed_volt ..." as the desk sends them.
QString RetBookCall(const ReturnJob &job, const ReturnDesk &desk);
QString ExceedVoltCall(const ReturnJob &job, const ReturnDesk &desk);
// The universal-card return message (before encoding).
QString GeneralRetMessage(const ReturnJob &job, const QString &libCode, const QString &worker);
// The return line of the daily circulation log.
QString ReturnLogLine(const ReturnJob &job, const ReturnDesk &desk);
// The wave file to play after a return ("" for none): overdue sound before the return sound.
QString ReturnSoundFile(int overdue);
// The history grid's line of a return.
QString ReturnHistoryLine(const ReturnJob &job, const QString &title, const QString &cardBarcode);

// Whether an own hand-over (handover.h), not a stand-in, runs after this return: its reads then go with
// the return's commit. Never for a copy loan.
bool HandOversRun(const ReturnJob &job);
}
