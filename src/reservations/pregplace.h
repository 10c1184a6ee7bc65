#pragma once
// One reservation of a call number at a location for the reader on screen, in two modes: the check
// (the chooser's verdict for a clicked location) and the placing. The work runs in stages, each
// answering 0 to go on or -1 when the job has ended (the refusal shown or, in check mode, written to
// strCheck, and any open transaction ended):
//
//   checkTitle    the worker, the lendable copies, the rule, the shelf, the grade and the queue
//                 limit, read without a transaction
//   checkReader   the transaction: the reader's loans and held copies of the title under a lock,
//                 his reservations, his limit and his fetch requests; check mode ends here
//   askKeepDays   the delivery address and the keep-days dialog
//   store         the lock of the reader's reservations and his reservations read again (a supervisor
//                 asked for his limit with the lock let go, then both again), LT_pregbook,
//                 workload and log, commit
//
// Nothing here touches the desk window (ShowPregOnDesk does, after the commit). A run-time error
// raised by a stage is the caller's to roll back and report.
#include "runtime/QueryResult.h"

#include <QString>
#include <QStringList>

class frmCircMain;

namespace reservations {

// The reader on screen, from the desk's reader record (data row 2 of frmCircMain::m_varCert).
struct PregReader {
    QString certId, redrType, lendGrd, depId;
    int maxPregDays = 0;  // of his type: the longest a reservation may stay valid
    int maxPregQty = 0;   // of his type: how many reservations he may hold
    static PregReader fromCert(const QueryResult &cert);
};

// What the job reads of the login and the settings.
struct PregDesk {
    QString worker;      // gstrWkrNo
    int selMode = 0;     // gintPregSelMode: 0 one location per title, 1 several (counted once), other one each
    long queuePara = 0;  // system parameter 8: negative, that many per location; else per lendable copy
    bool creditOn = false;  // system parameter 50 is 1: placing earns the points of "100003"
    static PregDesk fromGlobals();
};

// The keep-days dialog's input and, when confirmed, its outcome.
struct KeepDaysAsk {
    QString location;     // the reservation's location
    QString today;        // the server date "yyyy-mm-dd"
    int maxDays = 0;
    bool canSend = false;  // the reader has a delivery address (rele_send_flag "1")
    QString address;
    // out
    bool ok = false;
    QString endDate, takeLocation, sendAddress;
};
// Shows frmPregKeepDays for the request and reads it back; the dialog is unloaded afterwards.
void AskKeepDays(KeepDaysAsk &ask);

class PregJob
{
public:
    // check: true for the chooser's verdict (intCheck 1).
    PregJob(const PregReader &reader, const QString &callNo, const QString &location, bool check,
            const PregDesk &desk);

    int checkTitle();
    int checkReader();
    int askKeepDays();
    int store();
    // The stages in order: 0 when the reservation is stored, -1 otherwise (always in check mode).
    int run();

    // ---- what the stages found; read by the display and by tests ----
    PregReader reader;
    PregDesk desk;
    QString callNo, location;
    bool check = false;

    QString strCheck;        // check mode: the verdict, "允许预约" when every check passed
    QString refusal;         // the request of the refusal ("" while it goes on), "db" for a failed statement
    QString today;           // the server date the counts compared with
    int copies = 0, onShelf = 0;
    QString lendGrd, circType, marcRecNo;  // of the call number (its first lendable copy)
    int ruleRow = -1;        // data-row index into basCodeFunc::gvarCircRule
    KeepDaysAsk keepDays;
    QString callText;        // the LT_pregbook call as sent

private:
    int refuse(const QString &request, bool inTrans);
    int refuseOrOverride(const QString &request, bool inTrans);
    int failed(bool rollback);
    int lockedQuery(const QString &sql, QueryResult &rows);
    // The reader's open reservations ("already reserved") and what counts against his limit.
    QStringList reservationReads() const;
    // 0 to go on, -1 when refused; under the lock, 1 when a supervisor lifted the limit with the lock let
    // go and the lock is to be taken again.
    int checkReservations(bool underLock);
    int askWithoutLock(const QString &request);
    bool limitLifted = false;  // a supervisor lifted the reader's limit for this placing
};

// The lock of the reader's reservations, tried at once: only another placing for the same reader takes
// it. Without its "nowait" the statement waits for the lock (basLTMore::WaitForLock).
QString PregReaderLockSql(const QString &certId);

// The call text of LT_pregbook as the desk sends it (keep days bare, argument 9 always '').
QString PregBookCall(const QString &callNo, const QString &certId, const QString &location, const QString &endDate,
                     const QString &keepDays, const QString &noticeNo, const QString &worker,
                     const QString &takeLocation, const QString &sendAddress, const QString &creditCode);

// The chooser's title fields, shown on the desk after a reservation.
struct PregTitle {
    QString callNo, title, author, publisher, isbn;
};

// The history line of a reservation.
QString PregHistoryLine(const PregJob &job, const PregTitle &title, const QString &cardBarcode);

// The desk after a stored reservation: the book panel, the history line, the book picture, the reader's
// reservations listed again and the search cell emptied.
void ShowPregOnDesk(frmCircMain *w, const PregJob &job, const PregTitle &title);
}
