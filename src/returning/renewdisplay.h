#pragma once
// The desk after a committed renewal: the loan grid, the item panel, a history line and the credit
// points. Nothing here writes the database or can undo the renewal.
#include "controls/legacycontrol.h"
#include "runtime/QueryResult.h"

#include <QString>

namespace controls {
class FlexGrid;
}

namespace renewal {

constexpr controls::VbColor kBlue = 0xFF0000;
constexpr controls::VbColor kRed = 0x0000FF;
constexpr controls::VbColor kBlack = 0x000000;
constexpr controls::VbColor kWhite = 0xFFFFFF;
constexpr controls::VbColor kPaleBlue = 0xFFFBF0;  // red 240, green 251, blue 255

// Columns of the reader's loans read before the write (latest due date first).
enum LoanListCol {
    LlPropNo = 0, LlPrice, LlBarCode, LlCallNo, LlMarcRecNo, LlLendDate, LlNormRetDate, LlRuleNo, LlAttachment,
    LlRenewTimes, LlBookStat, LlLocation, LlLendFlag
};
// The reader's loans joined with their copies, and the record numbers of their titles as a
// sub-query for the brief-record cache.
QString ReaderLoansQuery(const QString &certId);
QString ReaderLoansMarcQuery(const QString &certId);

// Renewal by item barcode: the loan grid refilled from the loans read before the write, the renewed
// loan (barCode) showing newDue and one renewal more, blue on pale blue and taller, made current.
// Titles, authors and publishers come from the brief-record cache, which the caller has loaded.
void RefillLoanGrid(controls::FlexGrid &vsLend, const QueryResult &loans, const QString &barCode,
                    const QString &newDue);

// Renewal for the reader on screen: only the renewed loan's row changes its due date and count and
// turns blue and taller; every other row gets the plain look. Backgrounds are not touched.
void MarkRenewedRow(controls::FlexGrid &vsLend, const QString &barCode, const QString &newDue, int renewTimes);

// The renewed copy in the item panel (values in column 2 of rows 1 to 11).
struct RenewedBook {
    QString barCode, title, callNo, author, publisher, pubYear, isbn, locationName, price, attachment, shelfNo;
    int renewTimes = 0;  // after this renewal
};
void ShowRenewedBook(controls::FlexGrid &vsBook, const RenewedBook &book);

// "【续】" barcode "：" location "  " call number " " title " <" due "还,续" n "次> / " name "：" card
QString HistoryLine(const RenewedBook &book, const QString &newDue, const QString &redrName, const QString &cardBarcode);
// The line at the top of the history grid, numbered with the count of data rows, made current.
void AddHistoryLine(controls::FlexGrid &vsHist, const QString &line);

// "当前积分：" and the reader's points as stored; 0 when they cannot be read.
QString CreditText(const QString &certId);
}
