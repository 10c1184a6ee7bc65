#pragma once
// The violation step of the reader loading: the reader's open violations (states 1 to 3), read and
// locked in the reader transaction, suspensions that have ended closed, the rows that stay open,
// their fine total, and the reader's stored count. Also the reservation stops (state 6) that the
// reservation mode reads after the reader transaction.
#include "runtime/QueryResult.h"
#include "runtime/money.h"

#include <QString>
#include <QVector>

namespace readerid {

// Columns of a violation row as the loading reads them.
enum VoltCol {
    VoltCertId = 0, VoltPunishDate, VoltCode, VoltPropNo, VoltLocation, VoltFineAmt, VoltFineDate, VoltBillNo,
    VoltFrozEnd, VoltDealFlag, VoltRespWkr, VoltRemark
};

struct ViolationStep {
    enum Outcome { Done, QueryFailed, CallFailed } outcome = Done;
    QString sql;               // the locking query (for the lock wait after QueryFailed)
    QueryResult rows;          // as read, flags changed where a suspension ended
    QVector<int> shown;        // record rows still open after the closings, in the order read
    Money fineTotal;           // fines of the rows in states 2 and 3
    bool suspended = false;    // a shown row in state 1 or 3
};

// Whether a suspension's end date is a day of the calendar written "yyyy-mm-dd", the only form that
// compares with today as text. An empty or garbled one sorts before every day, so a check that ends
// suspensions by that comparison alone would end, for good, one that nobody ended: such a suspension
// stays in force.
bool ReadableEndDate(const QString &endDate);

// Reads and locks the reader's open violations and closes the suspensions that end today or earlier
// ("yyyy-mm-dd" compared as text; an end date that is empty or not a day keeps the suspension in
// force): state 1 becomes 0, state 3 becomes 2, each through
// LT_UPD_reader_volt_lst and logged as "42010". Must run inside the reader transaction. A failed
// call or log write leaves the pending error for the caller, who rolls back and reports.
ViolationStep CloseEndedSuspensions(const QString &certId, const QString &today, const QString &curCertId);

// Sets one violation's state through LT_UPD_reader_volt_lst, every other column kept: twelve arguments,
// or thirteen (the last null) as the violation list sends it. 0 or -1 (pending error).
int SetVoltState(const QString &certId, const QString &punishDate, const QString &flag, bool thirteenArgs);
// The "42010" entry of a suspension ended: the type's name, the new state (a name or the code) and "0".
int LogVoltState(const QString &propNo, const QString &certId, const QString &voltCode, const QString &state);

// The 33 arguments of LT_UPD_reader_new: volt_flag at position 18 unless count is negative, the bare
// number text obligate at position 30 unless it is empty, NULL everywhere else.
QString ReaderNewCall(const QString &certId, int count, const QString &obligate);

// Stores the number of open violations in reader.volt_flag through LT_UPD_reader_new. 0 or -1
// (pending error).
int StoreVoltCount(const QString &certId, int count);

// Reservation stops (state 6) of the reader; those ending strictly before today are closed at once
// (state 0, logged as "42010"); one without a readable end date runs on. `stopped` is set while one
// still runs. 0, or -1 with the error pending (nothing is open to roll back: each call takes effect by
// itself).
int CloseEndedReservationStops(const QString &certId, const QString &today, const QString &curCertId, bool &stopped);

// "超期:" and the debt with two decimals; empty when the debt is 0 or less.
QString OverdueText(Money debt);
// "违章欠款:" and the fine total with two decimals; empty when the total is 0.
QString ViolationFineText(Money fineTotal);
// The argument of "ELT107": a line break, the limit, " < ", then the fine text alone when the overdue
// text is empty, else the overdue text, "+" and the fine text ("+" only before a fine text when
// plusOnlyWithFine is set).
QString DebtLimitArgument(Money maxDebt, const QString &overdueText, const QString &fineText, bool plusOnlyWithFine);
}
