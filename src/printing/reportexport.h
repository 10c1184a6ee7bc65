#pragma once
// The report preview's exports: its grid as it stands after editing, with its caption lines, into a
// "|" text file, an HTML page or an XML file, and through the export module into a database table or
// an Excel workbook. A failed text, HTML or XML export keeps an existing file and says why.
#include <QString>

#include <functional>

class QWidget;

namespace controls {
class FlexGrid;
class SpreadSheet;
}

namespace printing {

class PrintPage;

// dlgFile: the save dialog in the documents folder; "" when cancelled.
QString AskReportFile(PrintPage &page, const QString &title, const QString &filter, const QString &ext);

void ExportGridText(PrintPage &page);
void ExportGridHtml(PrintPage &page);
// spdOrder is the export's work sheet: it takes the exported cells and writes the XML.
void ExportGridXml(PrintPage &page, controls::SpreadSheet *spdOrder);
// Through the export module (src/exports).
void ExportGridAccess(PrintPage &page);
void ExportGridExcel(PrintPage &page);

// What the three own exports write (tests read these too).
QByteArray GridTextBytes(const PrintPage &page);
QString GridHtml(const PrintPage &page);

}
