#pragma once
// Saving what a list window shows into a file the user chooses: a spreadsheet as "|" text (two
// variants), into a table of a database file or as an Excel workbook; a flexible grid into a table or
// as a workbook with the report's title lines. Only one export runs at a time. A row the list hides
// is not written: the worker hands on what he filtered the list to.
#include "dialogs/dialogutil.h"

#include <QString>
#include <QStringList>

class QWidget;
namespace controls {
class SpreadSheet;
class FlexGrid;
}

namespace basExport {

struct ExpColumn {
    QString Name;              // the column title of the header row
    int Col = 0;               // index in the source: 0-based in a grid, 1-based in a spreadsheet
    int Group = 0;             // only the export column editor writes these three
    QString CnMarc = QStringLiteral("    ");
    QString UsMarc = QStringLiteral("    ");
};

constexpr int kMaxExpCols = 51;

// The export under way; overwritten by every export.
extern QString gstrExpFile;
extern QString gstrExpTable;
extern ExpColumn gudtExpCols[kMaxExpCols];
extern long glngExpColCount;
// Predefined contents offered by the export column editor.
extern ExpColumn gudtExpMarcInfo[kMaxExpCols];
extern long glngExpMarcInfoCount;

// caller: the window whose command runs the export; the save dialog belongs to it.
void SaveSpreadToFile(controls::SpreadSheet *spd, QWidget *caller);
void ExportGridToAccess(controls::FlexGrid *grid, int intRowStart, QWidget *caller);
void ExportGridToExcel(controls::FlexGrid *grid, QWidget *caller, const QString &strLines, const QString &strTitle);

// True while an export runs.
bool Running();

// An error box showing the text whole (a description from a file or a writer, no message id).
void ShowWholeError(const QString &text);
// Why the columns cannot be the columns of a new table ("" when they can); titles name them in the
// message (the names themselves when not given).
QString ColumnsFault(const QStringList &names, const QStringList &titles = {});

// A column title as a column name of a table: "/" becomes "_", blanks go.
QString ColumnName(const QString &title);
// The "insert into" statement of one row's non-empty cells; "" when every cell is empty.
QString InsertStatement(const QString &table, const QStringList &titles, const QStringList &cells);

using dialogs::AskSaveFile;
using dialogs::SaveDialogSetup;

// The controls' own writers. Each answers false with the reason in *error.
// Text: the header row and every shown row, visible columns, "|" between cells, GBK, CR LF; replaces the file
// and writes the side file logFile.
bool ExportToTextFile(controls::SpreadSheet *spd, const QString &path, const QString &logFile, QString *error);
// Workbook of the shown rows 1 to the last, every column, cells as text, in the sheet named sheet.
bool ExportToExcel(controls::SpreadSheet *spd, const QString &path, const QString &sheet, const QString &logFile,
                   QString *error);
// Workbook of the grid's shown rows below its fixed rows, hidden columns left out.
bool SaveGridExcel(controls::FlexGrid *grid, const QString &path, QString *error);
}
