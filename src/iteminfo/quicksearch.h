#pragma once
// The item window's searches as statements: preparing a typed term, the quick search of one kind and
// the combined criteria of the MARC-number dialog.
#include <QString>
#include <QVector>

namespace iteminfo {

// A term as the index keeps it: upper case, trimmed, stop words dropped for a group that drops them,
// blanks normalised for an index group (a code not beginning with "9"), cut to the longest term.
QString PrepareSearchTerm(const QString &code, const QString &text);

// The item barcode rules in their order (range, length, cut, check character). An empty code stays
// empty. Raises a run-time error for a cut configured to start before position 1.
QString ApplyBarcodeRules(const QString &code);

// The quick search's statement for a prepared term: call number "91", property number "92", barcode
// "93", any other code an index group; group "05" also searches the number's other ISBN form. The term
// is a prefix of what it finds; a typed "%" or "_" stays a wildcard, as staff use them, and a typed "\"
// matches itself.
QString QuickSearchSql(const QString &code, const QString &term);

// One criterion of the MARC-number dialog: code "" when the row has no kind; op 0 front match,
// 1 any match, 2 exact.
struct SeekCriterion {
    QString code;
    int op = 0;
    QString value;
};
// The dialog's statement over up to five criteria; "" when no criterion has a value left.
QString MarcNoSeekSql(const QVector<SeekCriterion> &rows);

// The three match operators into gudtMatchOperator (entries 0 to 2).
void SetMatchOperators();
}
