#pragma once
// The cash book's codes, the cells of one payment row, the totals of a grid with its summary rows, and
// the query over deposit_account_lst. Window-free so the sums can be checked without a screen.
#include "runtime/money.h"

#include <QDate>
#include <QStringList>
#include <QVector>

class QueryResult;

namespace cashbook {

constexpr int kCols = 11;        // grid columns 1 .. 11
constexpr int kPages = 12;       // one page per payment item
constexpr int kPayTypes = 8;     // pay types 0 .. 7
constexpr int kSummaryRows = 11;

QString ItemName(const QString &code);     // "" outside the item table
QString ItemCode(const QString &name);     // back from the name; "" for any other text
int ItemPage(const QString &code);         // 0 .. 11, -1 outside the item table
QString PayTypeName(const QString &code);  // "" outside the pay-type table
int PayTypeOf(const QString &name);        // by name, -1 for any other text
const QStringList &PayTypeNames();         // the eight names in code order
const QStringList &GridTitles();           // the headers of columns 1 .. 11
const QStringList &PrintTitles();          // the short titles the printouts use
QString TabCaption(int page);
QString FrameCaption(int page);            // also the page's title in print

// One grid row: cells[1] .. cells[11] (cells[0] unused); red for a credit row.
struct Row {
    QStringList cells;
    bool red = false;
    Row() : cells(kCols + 1) {}
};

// The row of record `row` (from 2) of a query with the eleven fields of the cash-book query.
Row PaymentRow(const QueryResult &result, int row);

// The sums of the data rows of one grid, read from their cell texts.
struct Totals {
    int rows = 0;
    Money debit, credit, waived;
    Money typeDebit[kPayTypes], typeCredit[kPayTypes];
    Money prepaid() const { return typeDebit[2] - typeCredit[2]; }
    Money income() const { return debit - credit - waived - prepaid(); }
};
Totals Sum(const QVector<QStringList> &rows);

QString CountLabel(const Totals &t, bool list);
QString AmountLabel(const Totals &t, bool list);

// The eleven rows written after the data rows; only columns 1, 5, 6 and 7 hold text.
struct SummaryRow {
    QString c1, c5, c6, c7;
};
QVector<SummaryRow> SummaryRows(const Totals &t);

// What the window's controls ask of the query.
struct Query {
    enum Kind { Time, Bill, Reader } kind = Time;
    enum Period { Year, Month, Day, Range } period = Day;
    QDate date, begin, end;
    QStringList workers;       // worker numbers; empty: all (time query only)
    QString text;              // bill number or reader text, trimmed and upper-cased
    int match = 0;             // 0 exact, 1 prefix, 2 any
    bool byCardBarcode = false;
    int payType = -1;          // -1: any
};
// False when the range ends before it starts.
bool RangeValid(const Query &q);
QString QuerySql(const Query &q);

}
