#pragma once
// The daily circulation log: one GBK text file per workstation and client day, one line per committed
// loan or return. The recovery replays these lines after an outage, so the line layout is fixed:
// nine fields separated by "|", no quoting, no trailing separator, CR LF at the end.
#include "runtime/money.h"

#include <QDate>
#include <QString>

namespace basLTMore {

struct LTLendLogFields {
    QString lendTime;    // "yyyy-mm-ddhh:mm:ss", the server time the loan is stored with
    QString certId;      // reader.cert_id, not the card barcode
    QString propNo;      // item.prop_no, not the barcode
    QString dueDate;     // as stored: "yyyy-mm-dd" or, for hour rules, "yyyy-mm-ddhh:mm:ss"
    QString ruleNo;
    QString attachment;  // empty when the copy has none
    QString location;    // gstrCurLoca
    QString worker;      // gstrWkrNo
};

struct LTRetLogFields {
    QString retTime;     // "yyyy-mm-ddhh:mm:ss"; closed-library returns: the chosen date and "00:00:00"
    QString certId;
    QString propNo;
    int overdue = 0;     // days or hours, as passed to the stored return
    Money fineFen;       // the computed fine
    bool overdueSuspension = false;  // system parameter 45 is 1: the fine becomes suspension days
    QString attachment;  // lend_lst.attachment
    QString location;
    QString worker;
};

// "L|..." and "R|..." lines without the line end. "|", CR and LF inside a field become blanks so that
// a field can never shift the ones after it.
QString LTLogLendLine(const LTLendLogFields &f);
QString LTLogRetLine(const LTRetLogFields &f);
// A fine as the shortest decimal text: 0, 1.5, 12.35.
QString LTLogFineText(Money fine);
// Whether system parameter 45 (overdue suspension instead of fines) is on.
bool OverdueSuspensionOn();

// The day's file: the LOG folder, the client date "yyyy-mm-dd" and "_LTLog.txt" (a local path).
QString LTLogFileName(const QDate &clientDate);

// Appends strLine and CR LF to the day's file, opening and closing it for this line alone. 0, or -1
// after a beep with ErrKind 1007 in gudtDbError (never a box): the loan or return stays committed.
int LIB_WriteLTLog(const QString &strLine);
}
