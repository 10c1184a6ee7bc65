#pragma once
// One lend at the desk: a scanned copy lent to the reader on screen. The work runs in stages, each
// answering 0 to go on or -1 when the lend ends (the refusal has then been shown and the open
// transaction ended):
//
//   checkItem        the copy and its holds, without a transaction
//   checkReader      the checking transaction: the lock of the reader's loans, the rule, his limits,
//                    the attachment dialog and the price question
//   prepareLoan      due date and cost limit, then the commit of the checking transaction
//   writeLoan        the loan, operation log, workload and universal-card upload in a second
//                    transaction
//   afterCommit      desk log line, lend sound, the location of a copy that had none
//
// Nothing here touches the desk window; the window's own part (its members, the grids) is
// frmCircMain::intLendBook's and ShowLendOnDesk's. A run-time error raised by a stage is the caller's
// to roll back and report.
#include "runtime/QueryResult.h"
#include "runtime/money.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace basLTFunc {
class InetControl;
}

namespace lending {

// The copy, read by its barcode from item joined with call_no_lst and indi_acct. circTypeCode and
// location may be replaced while the lend runs (the new-book type ended; the placeholder location
// "99999" becomes the desk's); the replaced values are the ones lent with.
struct LendItem {
    QString propNo, marcRecNo, location, callNo, barCode, bookStatCode, bookLendFlag, attachment, lendGrd,
        circTypeCode, price, inDate, shelfNo;
    // The price: the leading number of its text, 0 when there is none.
    Money priceValue() const;
};

// The reader on screen, from the desk's reader record (data row 2 of frmCircMain::m_varCert).
struct LendReader {
    QString certId, redrType, lendGrd, name, dept, depId;
    QString maxLendQty;  // the loan limit of his type (column 15)
    QString creditNum;   // credit points (column 24), as the record holds them
    static LendReader fromCert(const QueryResult &cert);
};

// What the lend reads of the desk and its settings.
struct LendDesk {
    QString location;          // the desk's location (gstrCurLoca)
    QString locationProperty;  // location property of the desk's location (campus)
    QString worker;            // gstrWkrNo
    int attment = 1;           // setting Attment: 1 shows the attachment dialog
    int showReleLend = 1;      // setting ShowReleLend: 1 tells and asks before lending another campus's copy
    int releTip = 0;           // setting ReleTip: 1 asks before lending a title other readers want fetched
    bool universalCard = false;  // the reader's loans go to the universal-card server (gintGeneralRedr)
    // The loan-value label is shown: the reader's loans may not cost more than maxMoney in all.
    bool moneyShown = false;
    Money curMoney;            // total price of his loans; raised here after a committed loan
    Money maxMoney;
    basLTFunc::InetControl *inet = nullptr;  // the desk's universal-card control

    // The desk globals of the current login (location, worker, settings, universal card state).
    static LendDesk fromGlobals();
};

class LendJob
{
public:
    LendJob(const LendReader &reader, const QString &barcode, const LendDesk &desk);

    int checkItem();
    int checkReader();
    int prepareLoan();
    int writeLoan();
    void afterCommit();

    // Shows the attachment dialog for the text in its argument and leaves the answer there (the
    // text lent with the copy, "" for none, "ExitLend" to give up). Default: frmAttachment.
    std::function<void(QString &attachment)> attachmentDialog;

    // ---- what the stages found; read by the display and by tests ----
    LendReader reader;
    LendDesk desk;
    QString barcode;
    LendItem item;
    bool itemRead = false;

    bool blnPregLend = false;        // the reader collects his arrived reservation of this copy
    bool blnReleLend = false;        // the reader collects the copy fetched for him
    bool blnPlaceholderLoca = false; // the copy had location "99999" and now carries the desk's
    bool blnOtherCampus = false;
    bool blnRight4027 = false;
    bool blnCreditLend = false;      // the reader spends credit points to pass a limit
    QString strLocaNames;            // locations named by the refused lending-location check
    long lngCreditCost = 0;          // points of credit code 900001 as the limits last read them
    QString attachment;              // the attachment text lent with the copy (frmCircMain::m_strAttachment)

    int ruleRow = -1;                // data-row index into basCodeFunc::gvarCircRule
    QString ruleNo, dueDate, lendTime, signature, creditCode;
    QString title, author, publisher, pubYear, isbn;
    QString locationName;            // name of the copy's location, as logged
    QString handOverLendTime;        // lend time of the fetched copy's hand-over loan
    bool moneyRaised = false;        // desk.curMoney now includes this copy

    // The request of the refusal or failure that ended the lend ("" while it goes on, "db" for a
    // database error, "cancel" for a question answered Cancel or a lend given up in a dialog).
    QString refusal;

private:
    int refuseUnlocked(const QString &request);
    int refuseWithInfo(const QString &request, const QString &arrivedCopy);
    int failedQuery();
    int commitAndReport();
    int endChecks(const QString &shown);
    int readItem();
    int checkHeldReservation();
    int checkFetchedCopy();
    int checkFetchRequests();
    QString heldForReaderSql() const;
    QString fetchRequestsSql() const;
    QString loansForLimitsSql() const;
    QString itemSql() const;
    int lockReaderLoans();
    void readTitleData();
    bool limitPasses(const QString &request, const QString &refusal, const QString &question,
                     const QString &shortage, bool firstLimit);
    QString credit() const;
    QueryResult m_loans;  // the reader's loans: cert_id, location, circ_type_code, call_no
    // When the lock's answer came, with the clock reading it brought: on the clock that ages answers
    // sent ahead (AnswerClockMs), -1 before the lock.
    qint64 m_lockAnsweredMs = -1;
};

// The due date of a loan under rule row ruleRow of gvarCircRule, lent at serverDateTime
// ("yyyy-mm-ddhh:mm:ss"): a day rule (time_unit exactly "D") gives "yyyy-mm-dd" moved past the
// location's closed days; any other unit adds norm_term
// hours and gives "yyyy-mm-ddhh:mm:ss".
QString LendDueDate(int ruleRow, const QString &location, const QString &serverDateTime);

// The call text of LT_lendbook_new as the desk sends it (the three flags and separators as written).
QString LendBookNewCall(const QString &certId, const QString &propNo, const QString &dueDate, const QString &ruleNo,
                        const QString &attachment, const QString &worker, bool pregLend, const QString &deskLocation,
                        const QString &lendTime, const QString &signature, const QString &creditCode);

// The fifteen fields of the universal-card lend message.
QStringList GeneralLendFields(const LendJob &job, const QString &libCode);
}
