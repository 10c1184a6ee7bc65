#pragma once
// The two shared services of the fine and violation records.
#include <QString>

namespace basLTMore {

// Counts the reader's open violations (states 1, 2 and 3) and stores the count in reader.volt_flag.
// Runs in the caller's transaction. 0; -1 with a failed count left pending for the caller, or after a
// failed store, which is reported here.
int UpdateReaderVoltCount(const QString &certId);

// One credit-point movement of the reader through XT_reader_credit, by the logged-in worker. 0, or -1
// with the failure pending; shows nothing.
int UpdateReaderCredit(const QString &certId, const QString &creditCode, qint32 points, const QString &content,
                       const QString &creditDate);
// The call text UpdateReaderCredit sends.
QString ReaderCreditCall(const QString &certId, const QString &creditCode, qint32 points, const QString &content,
                         const QString &creditDate);
}
