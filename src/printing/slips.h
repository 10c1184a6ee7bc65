#pragma once
// The desk's slips and receipts. A sender fills a slip data table: rows 1 .. n one slip each, columns
// 1 .. c, the slip kind in column c of every row (only row 1's is read, so the table is sized to
// exactly the columns of its kind). Each row becomes a slip text, from the library's template file
// under CFG/LT when it has one and from the built-in layout otherwise, and the texts are laid out one
// or two to a printed line.
//
// Cells are texts or numbers; a cell prints in its ordinary text form (variantText). Each slip asks
// the server for today's date once and re-reads its template, so an edited template counts at once.
// The kind codes and each kind's columns (SlipKind, LendCol ...) are in runtime/printtable.h, where
// every maker reaches them.
#include "runtime/printtable.h"

#include <QString>
#include <stdexcept>

namespace printing {

// A slip that cannot be made: a row shorter than its kind reads, a template that exists but cannot be
// read, an amount that is not a number.
class SlipError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The template text of data row i + 1 of the table filled for its kind (the kind of row 1), or an
// empty text when the kind has no template file (or none at all, as "Volt"). Throws SlipError.
QString FillSlipTemplate(const basLibCommon::PrtTable &table, int i);

// The built-in text of data row r, laid out in the family of row 1's kind. Throws SlipError.
QString BuiltInSlip(const basLibCommon::PrtTable &table, int r);

// The slip sheet: rows 0 .. lines, columns 0 .. perLine, slip r at (r, 1) one per line, else at
// ((r + 1) / 2, 1 or 2); `lines` the printed lines it fills, which are the table's bounds.
struct SlipSheet {
    basLibCommon::PrtTable cells;
    int lines = 0;
    int perLine = 1;
};

// Slips per line: below 1 counts as 1, above 2 as 2.
int SlipsPerLine(int cols);

// Lays every data row out; throws SlipError (also for a table without row 1) and leaves no part of a
// sheet behind.
SlipSheet LaySlips(const basLibCommon::PrtTable &table, int perLine);

} // namespace printing
