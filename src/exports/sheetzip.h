#pragma once
// A workbook of one sheet whose cells are all text, its sheet written straight into the zip file as
// it is compressed: nothing of the sheet is held in memory or in a temporary file but a block of rows.
#include <QString>
#include <functional>

namespace basExport {

// rows x cols cells, cell(row, col) from 0; an empty text leaves its cell out. The file is replaced
// only once all was written; false with the reason in *error.
bool WriteTextWorkbook(const QString &path, const QString &sheet, int rows, int cols,
                       const std::function<QString(int row, int col)> &cell, QString *error);
// The same, the cells handed out a row at a time: rowTexts(row, texts) points texts[0] .. texts[cols - 1]
// at the row's cells, which stay as they are until the next call.
bool WriteTextWorkbookRows(const QString &path, const QString &sheet, int rows, int cols,
                           const std::function<void(int row, const QString **texts)> &rowTexts, QString *error);
}
