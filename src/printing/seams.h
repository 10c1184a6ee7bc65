#pragma once
// The printing's stand-ins (platform/seams.h): empty members run the folder's own code.
#include "platform/seams.h"
#include "runtime/printtable.h"

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace controls {
class FlexGrid;
}

namespace printing {

struct PrintingSeams {
    // the column set-up's subfield pop-up (frmFlexPrtNode) over cell (row, col) of grd, its reference
    // boxes pre-filled; it writes an accepted reference pair text into that cell
    std::function<void(controls::FlexGrid *grd, int row, int col, const QString &cn, const QString &us)> ShowMarcNote;
    // the values of the reference (CNMARC or USMARC by each record's type) in the records of row keys
    // (MarcValuesOfRows)
    std::function<QStringList(const QStringList &rowKeys, const QString &cn, const QString &us)> MarcValues;
    // the slip window and the report preview (ShowSlip, ShowReport); the report's stands in once the
    // print-data table holds the report
    std::function<void(const basLibCommon::PrtTable &table, const QString &reportName)> ShowSlip;
    std::function<void(const Report &report)> ShowReport;
    // the export module behind the preview's exports to a database table and to a workbook
    std::function<void(controls::FlexGrid *, int rowStart, QWidget *caller)> ToAccess;
    std::function<void(controls::FlexGrid *, QWidget *caller, const QString &lines, const QString &title)> ToExcel;
};
inline PrintingSeams &Seams() { return platform::seam::folderSeams<PrintingSeams>(); }
}
