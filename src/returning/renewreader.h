#pragma once
// The renewal by item barcode finds the reader from the loan: the locking loan-and-reader query, the
// card checks, the ending of expired suspensions with the stored violation count, and the
// lost-item compensation check.
#include "runtime/QueryResult.h"

#include <QString>
#include <QVector>

struct RedrInfoField;
namespace controls {
class FlexGrid;
}

namespace renewal {

// Columns of the loan-and-reader row (data row 2 of the query result).
enum LoanReaderCol {
    LrCertId = 0, LrRedrType = 1, LrLendGrd = 2, LrIdCard = 3, LrName = 4, LrDept = 5, LrSex = 6,
    LrVoltFlag = 7, LrDebtFlag = 8, LrTotalLendQty = 9, LrYearLendQty = 10, LrRedrFlag = 11,
    LrRedrDelDay = 12,
    LrChkValidity = 14, LrMaxLendQty = 15, LrMaxDebtAmt = 16,  // from the reader-type cache
    LrCardBarcode = 17, LrCertFlag = 18, LrBgnDate = 19, LrEndDate = 20,
    LrLendDate = 21, LrNormRetDate = 22, LrRenewDate = 23, LrRenewTimes = 24, LrAsbackDate = 25,
    LrAsbackTimes = 26, LrRuleNo = 27, LrDepId = 28, LrPassword = 29, LrAttachment = 30,
    LrFirstField = 31  // one column per configured reader field from here
};

// Both renewals' loan queries start with the reader's columns 0 to 12 (cert_id to redr_del_day,
// ending in ", ") and read from LoanReaderSource: the loan of prop_no with its reader and his current
// card (cards not cancelled, the valid one first), locked " FOR UPDATE nowait".
QString LoanReaderColumns();
QString LoanReaderSource(const QString &propNo);

// The loan of prop_no with its reader and his current card, locked. fields are the reader panel's list (element 0 unused); a field
// code that is no reader or card column selects NULL, so the columns keep their numbers.
QString LoanReaderQuery(const QString &propNo, const QVector<RedrInfoField> &fields);

// Columns 14 to 16 from the reader-type cache (chk_validity_period, max_lend_qty, max_debt_amt);
// empty for a type not in the cache.
void ApplyRenewReaderType(QueryResult &row, const QueryResult &readerTypes);

// The first card refusal that applies, as the request to show, or "" when the card passes:
// deregistered "ELT102", suspended card "ELT173", lost card "ELT104" with the loss date, out of
// validity "ELT105" (when the reader type checks it; a card valid until today passes).
QString CardRefusal(const QueryResult &row, const QString &today);

// Columns of a violation row.
enum VoltCol {
    VCertId = 0, VPunishDate, VCode, VPropNo, VLocation, VFineAmt, VFineDate, VBillNo, VFrozEnd, VDealFlag,
    VRespWkr, VRemark
};
// The reader's open violations, locked " FOR UPDATE nowait ".
QString OpenViolationsQuery(const QString &certId);

// Ends the suspensions that ended before today, row by row: "1" becomes "0", "3" becomes "2" (the
// fine stays due), each stored through LT_UPD_reader_volt_lst and logged "42010" for logCertId.
// An end date that is empty or not a day ends nothing. The rows' flags change in memory too. 0, or -1 with the error pending (the caller rolls back).
int EndExpiredSuspensions(QueryResult &rows, const QString &today, const QString &logCertId);

// The text of the state shown in the violation grid: 停借, 交款, 交款并停借; "" otherwise.
QString VoltStateText(const QString &flag);
// Rebuilds the violation grid from the rows still open; answers their number.
int FillVoltGrid(controls::FlexGrid &grid, const QueryResult &rows);

// Stores the open-violation count in reader.volt_flag: "LT_UPD_reader_new " with cert_id and 31
// further arguments, the count unquoted at the 17th of them. The call text, and 0 or -1 (pending).
QString VoltCountCall(const QString &certId, int count);
int StoreVoltCount(const QString &certId, int count);

// Whether the reader has a loss registered in advance (lost_recoup_lst type "4"). 1 yes, 0 no, -1
// the query failed (pending). The statement it sends, for sending it ahead.
int HasPreRegisteredLoss(const QString &certId);
QString PreRegisteredLossQuery(const QString &certId);
}
