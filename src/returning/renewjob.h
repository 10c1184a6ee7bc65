#pragma once
// One renewal at the desk, in either of its two forms: by the copy's barcode alone (the reader is
// found from the loan) or for the reader on screen (only his own loans). The work runs in stages,
// each answering 0 to go on or -1 when the renewal ends (the refusal has then been shown and the
// open transaction ended):
//
//   checkItem      the worker, the server date and the copy (its location, loan flag and state),
//                  without a transaction
//   lockLoan       the loan locked in the checking transaction: with its reader and his cards (by
//                  barcode), or the loan of the reader on screen
//   checkReader    by barcode only: the card, the reader's violations (expired suspensions ended and
//                  committed), debt and a loss registered in advance
//   checkRules     the lending grade, the circulation rule, the reader's other loans (by barcode) or
//                  the loan's signature (on screen), and the new due date
//   askPassword    by barcode only: the reader's password for a reader not looked up before
//   writeRenewal   the renewal, its log row and workload entry, committed
//
// Nothing here touches the desk window: what the window shows while the renewal runs goes through
// RenewScreen, what it shows after the commit is ShowRenewalOnDesk's. A run-time error raised by a
// stage is the caller's to roll back and report.
#include "desk/readerfield.h"
#include "returning/renewrules.h"
#include "runtime/QueryResult.h"
#include "runtime/money.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class frmCircMain;

namespace renewal {

// What the renewal reads of the desk and its settings.
struct RenewDesk {
    QString worker;            // gstrWkrNo
    QString location;          // the desk's location (gstrCurLoca)
    QString locationProperty;  // property (campus) of the desk's location
    QString readerOnScreen;    // gstrCurCertId when the renewal starts
    QString passwordAccepted;  // gstrPwdCertId: no password is asked again for him while he is lastHandled
    QString lastHandled;       // gstrSeekCertId when the renewal starts: the last reader handled at the desk
    QString readerDept;        // department of the reader on screen (his record's column 21)
    QVector<RedrInfoField> fields;  // the reader panel's fields (element 0 unused)
    int lendFine = 0;          // setting LendFine: 1 offers the fine dialog for a reader in debt
    int redrPwdCheck = 0;      // setting RedrPwdCheck: the reader types his password
    bool regionalLoans = false;  // the regional loans view answers (gintHasLendLstAll -1)

    // The desk globals of the current login; the window adds its own part.
    static RenewDesk fromGlobals();
};

class RenewJob;

// What the window shows while the renewal runs; an empty entry shows nothing.
struct RenewScreen {
    // The loan's reader was found (by barcode): his fields on the panel, his name kept.
    std::function<void(const RenewJob &)> readerFound;
    // Whether the reader's portrait is shown, and showing it (its read may have been sent ahead).
    bool portraitShown = false;
    std::function<void(const QString &certId)> portrait;
    // The reader's violations after the expired suspensions ended; the rows still open are listed.
    std::function<void(const QueryResult &volts)> violations;
    // The renewal was refused for an open violation: the violation list comes to the front.
    std::function<void()> violationsRefused;
    // The overdue-fine dialog, shown modally for a reader in debt (setting LendFine).
    std::function<void()> lendFine;
    // The reader's debt (basZE1Main::gdblCurDebt, after the fine dialog).
    std::function<void(const Money &debt)> debt;
    // The reader's loans were counted (by barcode).
    std::function<void(const RenewJob &)> loansCounted;
};

class RenewJob
{
public:
    enum Kind { ByBarcode, OnScreen };
    RenewJob(Kind kind, const QString &barcode, const RenewDesk &desk);

    int checkItem();
    int lockLoan();
    int checkReader();
    int checkRules();
    int askPassword();
    int writeRenewal();

    // Runs the stages in order: 0 when the renewal is stored, -1 when it ended earlier.
    int run();

    // Asks the reader for his password (the stored one given) and answers whether it matched.
    // Default: frmChkPwd.
    std::function<bool(const QString &password)> passwordDialog;
    RenewScreen screen;

    // ---- what the stages found; read by the display and by tests ----
    Kind kind;
    QString barcode;
    RenewDesk desk;
    QString today;             // the server date, "yyyy-mm-dd"
    RenewItem item;
    bool itemRead = false;
    QueryResult row;           // the locked loan row (LoanReaderCol by barcode, OnScreenCol on screen)
    RenewLoan loan;
    QString certId;            // the loan's reader
    bool sameReader = false;   // his password was the last one accepted
    RuleOutcome rules;
    QueryResult loans;         // the reader's loans read before the write (by barcode)
    QString loansMarcQuery;
    QString newDue;
    bool stored = false;

    // The request of the refusal or failure that ended the renewal ("" while it goes on or once
    // stored, "db" for a database error, "cancel" for a password not given).
    QString refusal;

private:
    int refuse(const QString &request);
    int overrideRefused();
    int failed(bool rollbackFirst);
    int lockFailed(const QString &sql);
    void showPortrait();
    bool m_portraitDue = false;
    QStringList m_afterCommit;  // the reads after the reader's commit, sent with it
};

// The committed renewal on the desk: the loan grid, the item panel, the history and the credit points;
// the renewal for the reader on screen confirms with "ISC103".
void ShowRenewalOnDesk(frmCircMain *w, const RenewJob &job);
}
