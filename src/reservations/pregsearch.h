#pragma once
// The statements of the reservation searches: the desk cell's count of matching records and the
// call-number search dialog's conditions. Every value goes into the SQL through SqlStr.
#include <QString>
#include <QVector>

namespace reservations {

// A typed text as the dialog searches it, for a row of kind code: upper case and trimmed, a
// standard number converted (isbnShown gets the converted text, for the cell), stop words dropped for
// a group that drops them; blanks next to double-byte characters dropped, cut to gintMaxKeyLen bytes.
// "" when nothing is left.
QString PrepareSeekValue(const QString &code, const QString &text, QString *isbnShown = nullptr);

// The desk cell's count statement for kind code and the cell's text: always a prefix match, in which
// a typed "%" or "_" is a wildcard, as staff know them, and a "\" matches itself; property
// numbers and barcodes are looked up in indi_acct. "" when the text comes to nothing. shown gets the
// text the cell is to show (the converted standard number for kind "05").
QString CountSeekSql(const QString &code, const QString &text, QString *shown = nullptr);

// One condition row of the dialog: code "" when its kind list shows no choice; op 0 front match,
// 1 any match (in both a typed "%" or "_" is a wildcard), 2 exact (the value as typed).
struct SeekRow {
    QString code;
    int op = 0;
    QString value;
};
// The dialog's statement over the five rows (call number, record number per hit), and in *briefSql
// the record numbers of the same hits for the brief-record cache. "" when no row adds a condition.
QString BookSeekSql(const QVector<SeekRow> &rows, QString *briefSql = nullptr);
}
