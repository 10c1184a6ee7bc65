#pragma once
// The printing's stand-ins (platform/seams.h): empty members run the folder's own code. The report
// and slip windows and the module exports have theirs in printwindows.h and reportexport.h.
#include "platform/seams.h"

#include <QString>
#include <QStringList>
#include <functional>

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
};
inline PrintingSeams &Seams() { return platform::seam::folderSeams<PrintingSeams>(); }
}
