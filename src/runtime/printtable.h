#pragma once
// The print-data table every list hands to the print windows: cells indexed (row, column) with the
// bounds 0 .. glngPrtRows and 0 .. glngPrtCols. A cell never written is an invalid QVariant, which the
// slip amounts tell apart from an empty text.
//
// A window never writes the table itself: it hands a printing::Report (or a slip table) to the
// printing subsystem, which alone fills the table and the preview before showing it.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <initializer_list>
#include <utility>

namespace basLibCommon {
class PrtTable;
}
namespace printing {
struct GridCopy;
basLibCommon::PrtTable GridTable(const GridCopy &copy);
}

namespace basLibCommon {

class PrtTable
{
public:
    // Sizes the table anew (every cell unwritten); gvarPrtData also sets glngPrtRows and glngPrtCols to
    // the two upper bounds. Negative bounds give no cells at all.
    void resize(int rows, int cols);
    int rowBound() const { return m_rows; }   // -1 when the table holds no cell
    int colBound() const { return m_cols; }
    bool contains(int r, int c) const { return r >= 0 && c >= 0 && r <= m_rows && c <= m_cols; }
    // Outside the bounds: an invalid value; writing there is ignored.
    QVariant at(int r, int c) const;
    const QVariant &cell(int r, int c) const;   // as at(), without copying the value
    QString text(int r, int c) const { return cell(r, c).toString(); }
    void set(int r, int c, const QVariant &v);
    // Row r's cells given as (column, value), e.g. a slip by the column names of its kind.
    void setRow(int r, std::initializer_list<std::pair<int, QVariant>> cells);

private:
    friend PrtTable printing::GridTable(const printing::GridCopy &copy);
    // Takes cells already laid out row after row, (rows + 1) x (cols + 1) of them.
    void adopt(int rows, int cols, QVector<QVariant> &&cells);

    int m_rows = -1, m_cols = -1;
    QVector<QVariant> m_cells;
};

extern PrtTable gvarPrtData;
extern int glngPrtRows;
extern int glngPrtCols;
}

namespace printing {

// The slips a maker hands to printing::ShowSlip (printing/slips.h): one table row per slip, its cells
// in the columns its kind's map below names.

// The kind codes, compared exactly; any other value is a loss-compensation slip.
namespace SlipKind {
inline const QString Lend = QStringLiteral("Lend");
inline const QString Ret = QStringLiteral("Ret");
inline const QString ExceedFine = QStringLiteral("ExceedFine");
inline const QString Money = QStringLiteral("money");
inline const QString Print = QStringLiteral("print");
inline const QString Reg = QStringLiteral("reg");
inline const QString RedrAsback = QStringLiteral("RedrAsback");
inline const QString BookAsback = QStringLiteral("BookAsback");
inline const QString PregAsback = QStringLiteral("PregAsback");
inline const QString StopAsback = QStringLiteral("StopAsback");
inline const QString OverAsback = QStringLiteral("OverAsback");
inline const QString RetAsback = QStringLiteral("RetAsback");
inline const QString Volt = QStringLiteral("Volt");
}

// Column maps of the kinds that senders of this system fill; Kind is the table's last column.
namespace LendCol {
enum : int { Dept = 1, Name, CertId, CallNo, Barcode, Title, Author, LendDate, DueDate, Attachment, Worker, Kind };
}
namespace RetCol {
enum : int { Dept = 1, Name, CertId, CallNo, Barcode, Title, Author, LendDate, DueDate, RetDate, OverDays,
             Attachment, Worker, Kind };
}
namespace ExceedFineCol {
// Barcode and OverTime are carried but printed nowhere.
enum : int { PropNo = 1, Barcode, Title, LendDate, RetDate, OverTime, FineDue, Location, DueDate, Detail, Paid,
             Name, CertId, BillNo, Worker, CardBarcode, Kind };
}
namespace MoneyCol {
// The amount printed is Debit - Credit. The row carries no reader barcode, so the receipt's
// reader-barcode line is always empty, whatever a wider table holds past the kind.
enum : int { CertId = 1, Name, Dept, PayType, Debit, Credit, PayTime, BillNo, Worker, PayItem, Remark, Kind };
}
namespace PrintCol {
// The cash-book list's column order; row 0 may carry its titles (never printed).
enum : int { CertId = 1, Name, PayTime, PayItem, Debit, Credit, PayType, BillNo, Worker, Remark, CardBarcode, Kind };
}

// A list as the report preview shows it, handed whole to printing::ShowReport.
struct Report {
    basLibCommon::PrtTable table;  // row 0 the column titles, rows 1.. the records, column 0 each row's key
    QString name;                  // after "打印预览－" in the caption and the name of the saved layouts;
                                   // empty: no layouts
    QStringList captions;          // the caption boxes 0 to 6 (0 the title); missing ones stay empty
    bool simple = true;            // false: column 0 holds each row's marc_rec_no, so MARC columns are offered
    bool emptyOpens = false;       // a table of titles only still opens the preview
    bool centred = false;          // every cell of the built grid centred
};

// The caption lines reports share.
QString LibraryTitle(const QString &title);  // the library's name followed by the title
QString DateLine();                          // "制表日期：" and the server's date
QString WorkerLine();                        // "制表人：" and the worker logged on

// How a grid's cells make a report's table: the header row 0, then the data rows 1 .. lastRow that
// `keep` lets through (all without it), in order; table columns 1 .. cols from text(row, col), column 0
// from key(row) (left unwritten without it). `between` runs before each row: false ends the copy.
struct GridCopy {
    int lastRow = 0;
    int cols = 0;
    std::function<QString(int row, int col)> text;
    std::function<QVariant(int row)> key = {};
    std::function<bool(int row)> keep = {};
    std::function<bool()> between = {};
};
// The table, or one without any cell when `between` ended the copy.
basLibCommon::PrtTable GridTable(const GridCopy &copy);
}
