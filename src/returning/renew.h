#pragma once
// Pieces of the two desk renewals that are not the rule checks: the locking loan query of the
// renewal for the reader on screen, the facts the renewal by item barcode takes from the reader's
// loans, and the registration of the renewals with the desk.
#include "runtime/QueryResult.h"

#include <QString>

namespace renewal {

// Columns of the loan row of the renewal for the reader on screen.
enum OnScreenCol {
    OsCertId = 0, OsRedrType = 1, OsCertFlag = 18, OsBgnDate = 19, OsEndDate = 20, OsLendDate = 21,
    OsNormRetDate = 22, OsRenewDate = 23, OsRenewTimes = 24, OsAsbackDate = 25, OsAsbackTimes = 26,
    OsRuleNo = 27, OsAttachment = 28, OsLendFlag = 29
};
// The loan of prop_no with its reader and current card, locked " FOR UPDATE nowait".
QString LoanOnScreenQuery(const QString &propNo);

// What the renewal by item barcode notes of the reader's loans (rows of ReaderLoansQuery): a loan
// past its stored due date, a copy whose state is not "41", and whether the renewed loan (propNo)
// fails its signature check.
struct LoanListFacts {
    bool overdue = false;
    bool abnormal = false;
    bool badSignature = false;
};
LoanListFacts JudgeReaderLoans(const QueryResult &loans, const QString &propNo, const QString &today);
}
