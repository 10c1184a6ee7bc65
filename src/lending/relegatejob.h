#pragma once
// A copy that has just come back lent at once to a reader whose fetch request it serves. The open
// requests for the copy's title at its location are tried in queue order; each requester is checked
// silently and, when he passes, the copy is lent to him as a hand-over loan. The first loan ends the
// walk. Nothing here touches the desk window, its reader on screen or its money totals.
//
//   ReadRequests      the open requests, in queue order
//   CheckRequester    the requester locked and checked (card, state, validity, violations), then his
//                     debt and his loans: 0 he may take the copy
//   LendToRequester   the copy and his limits (his price ceiling included) in one transaction with the
//                     loan, its workload count, the fetched-copy row, the copy's mark, his requests for
//                     the title closed and the queue moved up
//
// A run-time error raised by a stage is the caller's to roll back and report.
#include "runtime/QueryResult.h"
#include "runtime/money.h"

#include <QString>

namespace lending {

// The requester, kept apart from the reader on screen.
struct Requester {
    QString certId, redrType, lendGrd, depId;
    Money debt;
    QString maxLendQty, maxDebtAmt;  // of his reader type, "" when the type is unknown
    bool priceLimited = false;       // his type has a deposit ratio
    Money maxMoney;                  // then his deposit times the ratio
};

// What the fetch-request lend reads of the desk and its settings.
struct RelegateDesk {
    QString location;  // gstrCurLoca
    QString worker;    // gstrWkrNo
    bool sameTitleAllowed = false;  // system parameter 4: a reader may hold two copies of a title
    static RelegateDesk fromGlobals();
};

// The open requests' columns.
enum RequestCol { ReqCertId = 0, ReqNo = 1, ReqLocation = 2, ReqDate = 3, ReqKeyNo = 4, ReqSendAddr = 5 };

class RelegateJob
{
public:
    RelegateJob(const QString &propNo, const RelegateDesk &desk);

    // The walk: 0 when the copy went to a requester and that loan is committed, -1 otherwise. A
    // sign-off in force before it (the return's) does not lend the copy, and one given for a requester
    // ends with his request.
    int run();

    int ReadRequests();
    // 0 when the reader may take the copy, -1 when not (requester then holds what was read).
    int CheckRequester(const QString &certId);
    // 0 lent and committed; 1 the copy can go to nobody; -1 this request cannot be served.
    int LendToRequester(int requestRow);

    QString propNo;
    RelegateDesk desk;
    QString today, now;         // the server's date and date-time
    QueryResult requests;       // the open requests, rows from 2
    Requester requester;        // the last requester examined
    int servedRow = -1;         // the request served, -1 while none
    QString dueDate, lendTime, keepEndDate;
    // Why the last requester or request was passed over ("" when he was not).
    QString refusal;
    // The loan made went out under a supervisor's sign-off given for it.
    bool overridden = false;

    QString requestsSql() const;
};

// The hand-over row of a served request (relegate_arri_lst) as the desk inserts it.
QString FetchedCopyInsert(const QString &certId, const QString &propNo, const QString &callNo,
                          const QString &lendTime, const QString &today, const QString &keepEndDate, int keepDays,
                          const QString &pickUp, const QString &findLocation, const QString &worker,
                          const QString &requestDate, const QString &keyNo, const QString &sendAddr);
}
