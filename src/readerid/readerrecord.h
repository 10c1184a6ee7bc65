#pragma once
// The record of the reader on screen (frmCircMain::m_varCert) and the first checks of the reader
// loading: the locking reader query, the limits of the reader's type, the universal-card class and
// the card checks. Everything here works on a query result whose data row is row 2.
#include "runtime/QueryResult.h"
#include "runtime/money.h"

#include <QString>
#include <QVector>

struct RedrInfoField;

namespace basZE1Main {
// The reader's overdue-fine debt as last read by the reader loading or lowered by the fine dialog.
extern Money gdblCurDebt;
}

namespace readerid {

// Columns of the reader record. Five of them are overwritten with the limits of the reader's type
// once it is known (ApplyReaderType).
enum RedrCol {
    ColCertId = 0,
    ColRedrType = 1,
    ColLendGrd = 2,
    ColIdCard = 3,
    ColName = 4,
    ColDept = 5,
    ColSex = 6,               // as read; then the type's chk_validity_period
    ColChkValidity = 6,
    ColVoltFlag = 7,          // then the number of open violations shown
    ColDebtFlag = 8,
    ColTotalLendQty = 9,
    ColYearLendQty = 10,
    ColRedrFlag = 11,
    ColRedrDelDay = 12,
    ColMaxPregDays = 13,
    ColCode02 = 14,
    ColMaxLendQty = 15,
    ColMaxDebtAmt = 16,
    ColMaxPregQty = 17,
    ColCertFlag = 18,
    ColBgnDate = 19,
    ColEndDate = 20,
    ColDepId = 21,
    ColDeposit = 22,
    ColPassword = 23,
    ColCreditNum = 24,
    ColFirstField = 25        // one column per shown panel field from here
};
constexpr int kRecordRow = 2;

// True for a column name of table reader, or "READER_CERT." followed by a column of reader_cert
// (letter case ignored). Panel field codes outside these never reach a statement.
bool IsReaderFieldCode(const QString &code);

// The locking reader query for a card barcode: the 25 fixed columns, then one per shown field
// (elements 1 .. n of the panel's list); an empty or unknown field code selects NULL in its place so
// that the columns keep their numbers.
QString ReaderQuery(const QString &cardBarcode, const QVector<RedrInfoField> &fields);

// Writes the limits of the reader's type from the reader-type cache into the record: validity check,
// max_preg_days, max_lend_qty, max_debt_amt, max_preg_qty. A type not in the cache gives empty values.
// Answers the cache row used (the spare empty row when none matched).
int ApplyReaderType(QueryResult &record, const QueryResult &readerTypes);

// The ceiling for the total price of the reader's loans: the type's deposit_ratio times the deposit,
// rounded to fen; 0 (and no label) when the ratio is not above 0 or the desk is in reservation mode.
Money MoneyCeiling(const QueryResult &readerTypes, int typeRow, Money deposit, bool reservationMode);

// The reader box as shown when masking is on: first 4 characters, "*", last 4, for texts longer than 8.
QString MaskedBarcode(const QString &barcode, bool maskOn);

// Reader and card checks, the first that applies. Refusals end the loading; an expired card only
// marks the reader (the loading goes on, the result becomes -1).
struct CardCheck {
    enum Kind { Pass, Deregistered, Cancelled, Lost, OutOfValidity } kind = Pass;
    QString message;  // ShowMsg request; for Lost without the date (see LostCardMessage)
};
CardCheck CheckReaderCard(const QueryResult &record, const QString &serverDate);

// "ELT104" with the first 10 characters of the loss date of the card's loss report in force
// (nothing when there is none). Reads cert_loss; a failed read leaves the date empty.
QString LostCardMessage(const QString &cardBarcode);
}
