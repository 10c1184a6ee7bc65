#pragma once
// Large grids timed on the large library through the lending log window's own buttons: the list
// filled from its query, the report preview opened until painted and printed to a PDF file, and the
// list saved as "|" text, as an Excel workbook and into a table of a database file; the preview's
// table saved as a history report, and the preview of the whole list copied into a database file.
#include "benchdesk.h"

#include <QString>
#include <QStringList>

namespace bench {

struct GridOptions {
    Server server;
    QString login;
    int iterations = 5;        // runs of each timed operation
    int previewRows = 20000;   // rows of the list opened in the preview
    int exportRows = 100000;   // rows of the list saved to files
    // preview, text, unicode, xlsx, sqlite, preview-open (the preview of the export's rows), preview-sqlite;
    // empty: all; save only when named
    QStringList parts;
    int savePause = 0;         // save: seconds from the start of one save to the next
};

int RunGridBench(const GridOptions &o);
}
