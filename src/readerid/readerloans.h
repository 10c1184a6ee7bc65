#pragma once
// The reader's loans as the reader loading reads and judges them, the loan grid's rows and colours,
// and the notices of arrived reservations and fetched copies.
#include "controls/legacycontrol.h"
#include "runtime/QueryResult.h"
#include "runtime/money.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace controls {
class FlexGrid;
class SpreadSheet;
}

namespace readerid {

// Columns of a loan row (query result L).
enum LoanCol {
    LoanCertId = 0, LoanPropNo, LoanLendDate, LoanDueDate, LoanMarcRecNo, LoanBarCode, LoanCallNo, LoanBookStat,
    LoanLocation, LoanRuleNo, LoanAttachment, LoanPrice, LoanBookLendFlag, LoanRenewTimes, LoanSignature,
    LoanSignMark
};

constexpr controls::VbColor kRed = 255;
constexpr controls::VbColor kBlack = 0;
constexpr controls::VbColor kWhite = 0xFFFFFF;
constexpr controls::VbColor kGrey = 0xC0C0C0;
constexpr controls::VbColor kFetchedLoanBack = 0xE1E1FF;
constexpr controls::VbColor kBadSignatureBack = 0xD4D4D4;
constexpr controls::VbColor kInTransitBack = 0xF0CAA6;

// The loans of a reader, due date first. 0, or -1 with the error pending.
int ReadLoans(const QString &certId, QueryResult &loans);
QString LoansSql(const QString &certId);
// The list of loans' record numbers as a subquery for the brief-record cache.
QString LoanMarcSubquery(const QString &certId);

// The signature check (0 good, -1 bad, 1 when the site does not check); negative is bad.
using SignatureCheck = std::function<int(const QString &propNo, const QVariant &lendDate, const QString &signature)>;

struct LoanMarks {
    bool overdue = false;      // a loan past due, loans of fetched copies excepted
    bool abnormal = false;     // a loan whose item state is not "41"
    bool fetchedLoan = false;  // a loan of a copy lent on a fetch request
    bool badSignature = false;
    Money priceTotal;          // prices of the loans that are not of fetched copies
};

// True when the loan is past its due date: a day rule compares the due date with the server date,
// an hour rule with the server date-time (texts). The rule is the loan's, or the first rule.
bool LoanPastDue(const QueryResult &loans, int row, const QueryResult &circRules, const QString &serverDate,
                 const QString &serverDateTime);

// Judges every loan and marks the bad signatures in column LoanSignMark ("0"). Without a signature
// check the marks stay "1".
LoanMarks JudgeLoans(QueryResult &loans, const QueryResult &circRules, const QString &serverDate,
                     const QString &serverDateTime, const SignatureCheck &verify);

// A stored date and time (lend time, hourly due time) as the desk's grids show it: a blank between
// the date and the time.
QString GridDateTime(const QString &dateTime);

// Colours of one row of the loan grid, applied in order, the later of a kind winning.
struct RowColours {
    controls::VbColor back = kWhite;
    controls::VbColor fore = kBlack;
};
RowColours LoanRowColours(const QueryResult &loans, int row, bool pastDue);

// Fills the loan grid (one row per loan after the header; brief records from the cache) and sizes
// its columns. Fifteen columns: number, barcode, title, call number, lend date and time, due date,
// location, state, author, publisher, rule, attachment, price, renewals, signature mark.
void FillLoanGrid(controls::FlexGrid *grid, const QueryResult &loans, const QueryResult &circRules,
                  const QString &serverDate, const QString &serverDateTime);

// One line of an arrival notice: its cells from column 1, and its colours.
struct NoticeRow {
    QStringList cells;  // cells[0] is column 1
    controls::VbColor back = kWhite;
    controls::VbColor fore = kBlack;
};
struct ArrivalNotice {
    QString title;
    QVector<NoticeRow> rows;
};

// Logistics state of a copy: 0 in transit, 1 received, -1 unknown (no batch).
using TransportFlag = std::function<int(const QString &propNo)>;

// Arrived reservations waiting for the reader. 0, or -1 with the error pending.
int ReadArrivals(const QString &certId, QueryResult &arrivals);
QString ArrivalsSql(const QString &certId);
QString ArrivalMarcSubquery(const QString &certId);
// The notice of arrived reservations (thirteen columns: title, call number, property number, barcode,
// arrival date, keep end date, pick-up place, location, logistics state, author, publisher, ISBN,
// sending address). Brief records from the cache.
ArrivalNotice BuildArrivalNotice(const QueryResult &arrivals, const QString &name, const QString &certId,
                                 const QString &cardBarcode, const QString &serverDate, const TransportFlag &transport);

// Copies fetched for the reader and not yet lent. 0, or -1 with the error pending.
int ReadFetchedCopies(const QString &certId, QueryResult &fetched);
QString FetchedCopiesSql(const QString &certId);
QString FetchedMarcSubquery(const QString &certId);
// The list of fetched copies (twelve columns: title, call number, property number, barcode, arrival
// date, keep end date, logistics state, fetch place, location, author, publisher, sending address).
ArrivalNotice BuildFetchedList(const QueryResult &fetched, const QString &name, const QString &certId,
                               const QString &cardBarcode, const QString &serverDate, const TransportFlag &transport);
// Writes the list into the sheet: cleared, one row per copy, colours over whole rows.
void FillFetchedSheet(controls::SpreadSheet *sheet, const ArrivalNotice &list);
}
