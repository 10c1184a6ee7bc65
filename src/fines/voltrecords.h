#pragma once
// The violation records as the violation list and the violation editor work on them, free of the
// windows: the list's locking query and the end of due suspensions, the payable total, the handling
// state an editor's contents stand for, the summary logged with a save and the texts of the two
// violation procedure calls.
#include "runtime/QueryResult.h"
#include "runtime/money.h"

#include <QString>

namespace fines {

// Fields of the violation list, in the order of its query.
enum VoltField { VCertId, VPunishDate, VCode, VPropNo, VLocation, VFineAmt, VFineDate, VBillNo, VFrozEnd, VDealFlag,
                 VRespWkr, VRemark, VCredit, VObligate, VName };

// The reader's violations with his prepayment and name, highest state first and newest first within a
// state, both tables' rows locked without waiting.
QString VoltListSql(const QString &certId);

// Locks the reader of the violation list in the open transaction, without waiting: his card row and
// reader row through the card he was found by, or his reader row alone when that card is empty, gone or
// another reader's. locked holds the card, the cert_id and the prepayment. 0 locked; 1 no such reader
// (nothing locked); -1 the lock failed, with the error pending and its statement in lockSql.
int LockVoltReader(const QString &card, const QString &certId, QueryResult &locked, QString &lockSql);

// Ends the suspensions of the list whose last day ("yyyy-mm-dd", compared as text) is today or
// earlier: 1 and 6 become 0, 3 becomes 2, each through its call and a "42010" entry; the list's state
// field follows. 7 stays, and so does one whose last day is empty or not a day. 0, or -1 at the first
// failed call or log entry with the error pending.
int EndDueSuspensions(QueryResult &list, const QString &today);

// The penalties still to pay: the rows in states 2 and 3.
Money PayableTotal(const QueryResult &list);

// What the handling state depends on.
struct VoltStateInput {
    QString endDate;            // the suspension's last day as "yyyy-mm-dd", "" for none
    QString today;              // "yyyy-mm-dd"
    Money amount;
    bool amountCounts = true;   // false for a change whose amount box is disabled
    bool payNow = false;
    QString voltCode;
    bool stopTickedEnabled = false;
};
QString VoltState(const VoltStateInput &in);

// DATA3 of a save's log entry: the payment part (already "交款：..." or ""), then the suspension's end
// and the points deducted, joined by "，".
QString VoltSummary(const QString &payPart, const QString &endDate, const QString &pointsText, bool points);

// An amount as typed: a plain decimal number ("12", "-3.5", ".5"), at most two places. "1e3", "0x10",
// blanks inside or anything after the number are refused.
bool PlainAmount(const QString &text, Money &amount);

// A typed date read as "yyyy-mm-dd" ("2024-3-5" too); false when it is no date of the calendar.
bool ReadDate(const QString &text, QString &iso);

// A payment time as a change passes it: a stamp "yyyy-mm-ddhh:mm:ss" unchanged, a plain date as
// "yyyy-mm-dd", anything else trimmed as it is.
QString ChangePayTime(const QString &text);

// What the editor saves, taken from its boxes (trimmed where the call trims).
struct VoltForm {
    QString certId;
    QString punishDate;   // the server stamp of a new violation, the row's key for a change
    QString voltCode;     // "" when no type is chosen
    QString propNo;
    QString location;     // "" when none is chosen
    QString amountText;   // the amount box
    bool payNow = false;
    QString payTime;
    QString billNo;
    QString endDate;      // "yyyy-mm-dd" or ""
    QString state;
    QString worker;
    QString remark;
    bool credit = false;  // points deducted
    qint64 points = 0;
};
// LT_reader_volt_lst with its thirteen arguments; an empty value is the keyword null.
QString NewVoltCall(const VoltForm &f);
// LT_UPD_reader_volt_lst with thirteen arguments: an emptied item or end date as 'NULL', an empty amount
// as '0', an empty payment time, bill number or remark as ''.
QString ChangeVoltCall(const VoltForm &f);
}
