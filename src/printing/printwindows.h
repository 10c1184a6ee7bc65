#pragma once
// The slip window and the report preview as the windows above printing open them (the desk below it
// reaches them through desk/upcalls.h). Only these write the print-data table, its two counts and the
// windows' public members; a caller hands its data over as a value.
#include "runtime/printtable.h"

#include <QString>

namespace printing {

class frmFlexPrint;

// The slip window shown modally for the table (row 1 one slip whose last column names its kind).
void ShowSlip(const basLibCommon::PrtTable &table, const QString &reportName);
// The report preview loaded on the report, its captions written, not shown. A preview loaded on another
// report and never shown goes first. The print-data table and its counts are left holding the
// report's table.
frmFlexPrint *LoadReport(const Report &report);
// The report preview of the report, shown modally. A report without data rows returns at once unless
// it asks to open with its titles only. The grid is built from this report, whatever a caller left in
// the table, its counts or the window's members before.
void ShowReport(const Report &report);
}
