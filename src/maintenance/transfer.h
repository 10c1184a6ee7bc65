#pragma once
// Moving one copy to another holding location or state, with its reservations and loan kept in line,
// and putting back where it physically stands. Window-free: the window passes what its scan found
// and what the operator chose.
#include <QString>

namespace maintenance {

struct ScannedCopy {
    QString marcRecNo, propNo, barCode, callNo, location, lendFlag, statCode, curLoca;
};

// The copy by its barcode (column "bar_code") or property number ("prop_no"): 1 one copy, 0 none,
// 2 more than one, -1 the query failed (pending, not reported).
int FindCopy(const QString &column, const QString &value, ScannedCopy &copy);

// Whether a copy's state may be changed by a transfer: 17, 38 and 3B upwards.
bool StateChangeable(const QString &statCode);

struct TransferOrder {
    ScannedCopy copy;
    QString newStat;  // the state code the copy gets (its own when unchanged)
    QString target;   // the new holding location's code
    QString oldName, newName;  // the location names for the log
};

// The whole transfer in one transaction, committed: 0. -1 after the failure was shown and everything
// rolled back. Reservations at the old location are cancelled only while open, plus the arrived row
// of a reader whose waiting arrival of this copy goes.
int TransferCopy(const TransferOrder &order);

// Sets the copy's current location (and logs "41006" with the two names): 0 committed, -1 reported
// and rolled back.
int RecoverCurLoca(const ScannedCopy &copy, const QString &location, const QString &oldName,
                   const QString &newName);
}
