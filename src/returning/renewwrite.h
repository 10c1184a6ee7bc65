#pragma once
// Writing a renewal: the stored procedure, the operation log "41003" and the workload "403", stored
// together or not at all.
#include <QString>
#include <QStringList>

namespace renewal {

// "100002" when credit points are booked (system parameter 50 is 1), else "".
QString RenewCreditCode();

// The call text of LT_renewbook: prop_no, the loan's reader, the new due date, the worker and the
// credit code, each as a literal.
QString RenewBookCall(const QString &propNo, const QString &certId, const QString &dueDate, const QString &worker,
                      const QString &creditCode);

struct RenewWrite {
    QString propNo, marcRecNo, location;
    QString loanCertId;  // whose loan is renewed
    QString logCertId;   // the reader the operation log names
    QString dueDate;
    bool overridden = false;  // a supervisor lifted a refusal in this call
    QStringList readsAfter;   // reads the desk makes after the commit, sent with it
};

// Runs inside the open transaction, or a new one: the renewal, its log and its workload entry, then
// the commit. 0 when stored; -1 when anything failed: rolled back (when still open) and reported.
int WriteRenewal(const RenewWrite &w);
}
