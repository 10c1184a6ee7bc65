#pragma once
// Queries whose MARC text columns come back as hexadecimal dumps of their UTF-16 bytes when the
// connection probed the text columns as wide (gblnMarc03Short). With the flag off both behave as
// DbSelect.
#include "runtime/QueryResult.h"

#include <QString>

namespace basLibCommon {

// Runs sql unchanged and rebuilds the dumped text values. Leaves the pending error alone before it
// runs: its caller has just run a query of its own. 0, or -1 with the result left as it was.
int DbSelectDump(const QString &sql, QueryResult &result);

// Clears the pending error, wraps the MARC display columns of the select list in dump(...,16) when
// the flag is set (sql holds the statement that ran afterwards), runs it and rebuilds the dumped
// text values. 0, or -1 with the result left as it was.
int DbSelectMarcDump(QString &sql, QueryResult &result);

// The statement with each select-list item that names a MARC display column (M_TITLE, 题名, ...,
// whatever the letter case) wrapped in dump(item,16). Keywords are found whatever their case,
// outside literals, quoted names and comments; items are split at commas outside parentheses; the
// rest of the statement is left as written. A statement without a select list comes back unchanged.
QString RewriteMarcDumpSelect(const QString &sql);

// True for the MARC display column names that RewriteMarcDumpSelect wraps.
bool IsMarcDisplayColumn(const QString &name);

// A text value as a dump-reading query keeps it: "Typ=..." and "NULL" are rebuilt from their bytes,
// anything else stays.
QString RebuildDumpedText(const QString &value);
}
