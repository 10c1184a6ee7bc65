#pragma once
// Saved report layouts: under a report's name, the report grid's formatting (CFG/打印配置1/N), the
// column set-up with the caption styles, the running-number setting and the print settings
// (CFG/打印配置2/N, and its text copy N.txt). Saving writes the three files together or not at all;
// applying checks all three against the report's table before it changes anything.
#include "runtime/printtable.h"

#include <QString>

namespace controls {
class FlexGrid;
}

namespace printing {

class PrintPage;

// The three files of a report name; false for a name that cannot be a file name.
struct LayoutFiles {
    QString grid, setup, text;
};
bool LayoutPaths(const QString &name, LayoutFiles *files);

// Appends the hidden styles column (the caption boxes 0 to 6: text or "隐藏", font, colour), pads the
// grid to 7 rows with hidden ones and keeps the running-number setting as the row data of row 0.
void subSaveTxtStyle(const PrintPage &page, controls::FlexGrid *grd, int addOrder);
// The caption boxes' fonts, colours and hide marks from the last column, and the title's text.
void subLoadTxtStyle(PrintPage &page, const controls::FlexGrid *grd);
// The print settings text "orientation;paper;left;right;top;bottom" into the cell data of (0, 0);
// paper 0 stands for a paper without a platform number, and applying it keeps the paper on screen.
void subSavePrtCustom(const PrintPage &page, controls::FlexGrid *grd);
void subLoadPrtCustom(PrintPage &page, const controls::FlexGrid *grd);
// Whether a print settings text is one the print control can take.
bool PrintSettingsSound(const QString &settings);

// The text copy: one line per row, each cell of columns 1 on followed by "|", GBK, CR LF.
QByteArray GridTextCopy(const controls::FlexGrid *grd);
bool SaveGridText(const controls::FlexGrid *grd, const QString &strFile, QString *error = nullptr);
// False, with grd unchanged, when the file is missing or has more lines or cells than grd holds.
bool LoadGridText(controls::FlexGrid *grd, const QString &strFile);

// 保存用户设定: reports a failure; nothing is shown on success. report: the report grid upright (the
// page's own when null), whose layout is saved whatever the page shows.
bool SaveLayout(PrintPage &page, const QString &name, int addOrder, controls::FlexGrid *report = nullptr);
// 按用户模板打印 of the report shown on the page, by its name: "配置文件不存在或被破坏" and the page
// untouched when the layout is not sound.
bool CustomPrint(PrintPage &page, const Report &report);

}
