/*
 * Saves a report's print layout under the report's name and applies it again later. A layout is
 * three files: the report grid's format, the set-up grid, and a text copy of the set-up grid.
 * Caption styles travel in the set-up grid's last column and the page settings in the data of its
 * cell 0,0. SaveLayout fills the set-up grid, writes all three files beside their targets and then
 * swaps them in; CustomPrint copies the files, checks them in scratch grids and only then touches
 * the page. Both work on the one set-up grid of frmFlexPrtCustom::instance().
 */
#include "printing/reportlayout.h"

#include "controls/flexgrid.h"
#include "controls/printcontrol.h"
#include "platform/busycursor.h"
#include "platform/gbk.h"
#include "platform/modal.h"
#include "printing/frmFlexPrtCustom.h"
#include "printing/printpage.h"
#include "runtime/basLibCommon.h"
#include "runtime/printtable.h"
#include "runtime/textutil.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QTemporaryDir>
#include <functional>

namespace printing {

using controls::FlexGrid;

namespace {
// Written in place of a hidden box's text and compared again on loading. With another value,
// layouts already saved would show the marker as a caption.
const QString kHidden = QStringLiteral("隐藏");
// One row for each caption box that has its style saved. Saving pads the set-up grid to this count
// and LayoutSound refuses fewer, so the number is part of the file format.
constexpr int kStyleRows = 7;

QString ConfigFolder() { return basLibCommon::LocalPath(basLibCommon::GetSysInfo(14).toString()); }

// mkdir makes only the last level, so the parent has to exist. It also fails on a folder that is
// already there, which is why callers test isDir first.
bool MakeFolder(const QString &folder) { return QDir().mkdir(folder); }

void SetBoxForeColor(QWidget *box, const QColor &c)
{
    QPalette p = box->palette();
    // A line edit draws its text with the Text role and a label with WindowText; setting the other
    // role would leave the colour as it was.
    p.setColor(qobject_cast<QLineEdit *>(box) ? QPalette::Text : QPalette::WindowText, c);
    box->setPalette(p);
}

void SetBoxText(QWidget *box, const QString &s)
{
    if (auto *e = qobject_cast<QLineEdit *>(box))
        e->setText(s);
    else if (auto *l = qobject_cast<QLabel *>(box))
        l->setText(s);
}

QStringList SettingsFields(const QString &settings)
{
    // PopToken works on the copy and has to shorten it each time, or the loop would not end. Empty
    // settings give an empty list, which PrintSettingsSound refuses.
    QString rest = settings;
    QStringList fields;
    while (!rest.isEmpty())
        fields << basLibCommon::PopToken(rest, QStringLiteral(";"));
    return fields;
}

// The cells of one text copy line: a line ending in "|" has as many cells as it has "|".
QStringList LineCells(const QString &line)
{
    // "a|b|" splits into a, b and an empty piece that is dropped, leaving 2 cells. "a||" keeps its
    // empty second cell, and a line without a bar stays one cell.
    QStringList cells = line.split(u'|');
    if (cells.size() > 1 && cells.last().isEmpty())
        cells.removeLast();
    return cells;
}

bool Fail(QString *error, const QString &why)
{
    // A null error means the caller does not want the reason. The fixed false lets a caller set
    // the text and return in one statement.
    if (error)
        *error = why;
    return false;
}
}

bool LayoutPaths(const QString &name, LayoutFiles *files)
{
    // The name becomes a file name, so separators, wildcards and control characters are refused,
    // and "." and ".." with them; a layout then stays directly inside its two folders. On false,
    // files is left unwritten.
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar ch : name)
        if (forbidden.contains(ch) || ch.category() == QChar::Other_Control)
            return false;
    // An empty folder would make QDir stand for the current directory, and layouts would land
    // there.
    if (ConfigFolder().isEmpty())
        return false;
    const QDir cfg(ConfigFolder());
    files->grid = cfg.filePath(QStringLiteral("打印配置1/") + name);
    files->setup = cfg.filePath(QStringLiteral("打印配置2/") + name);
    // SaveGridText and LoadGridText add ".txt" to the path they are given, so this path must stay
    // the set-up path plus that ending.
    files->text = files->setup + QStringLiteral(".txt");
    return true;
}

void subSaveTxtStyle(const PrintPage &page, FlexGrid *grd, int addOrder)
{
    // Each call appends one more column, and loading looks for the styles in the last one.
    // WriteLayout therefore runs subReadGrid before this and saves the grid after it.
    grd->setCols(grd->cols() + 1);
    const int last = grd->cols() - 1;
    grd->setColHidden(last, true);
    // A set-up grid of 4 rows gets rows 4, 5 and 6, hidden, to make room for the seven boxes. A
    // longer grid keeps its rows, and the styles share the first seven.
    if (grd->rows() < kStyleRows) {
        const int old = grd->rows();
        grd->setRows(kStyleRows);
        for (int r = old; r < kStyleRows; ++r)
            grd->setRowHidden(r, true);
    }
    for (int r = 0; r < kStyleRows && r < page.boxes.size(); ++r) {
        // For a hidden box the marker takes the place of the text, so its caption is not saved.
        grd->setText(r, last, page.boxTag(r) == QLatin1String("Hide") ? kHidden : page.boxText(r));
        const QFont f = page.boxes[r]->font();
        grd->setCell(FlexGrid::CellFontName, r, last, r, last, f.family());
        grd->setCell(FlexGrid::CellFontSize, r, last, r, last, f.pointSizeF());
        grd->setCell(FlexGrid::CellFontBold, r, last, r, last, f.bold());
        grd->setCell(FlexGrid::CellFontItalic, r, last, r, last, f.italic());
        grd->setCell(FlexGrid::CellFontUnderline, r, last, r, last, f.underline());
        grd->setCell(FlexGrid::CellFontStrikethru, r, last, r, last, f.strikeOut());
        grd->setCell(FlexGrid::CellForeColor, r, last, r, last, qlonglong(controls::toVbColor(page.boxForeColor(r))));
    }
    // The report's addOrder value travels as the row data of row 0; LayoutSound reads row data as
    // source columns only from row 1 on.
    grd->setRowData(0, addOrder);
}

void subLoadTxtStyle(PrintPage &page, const FlexGrid *grd)
{
    // Takes the last column as the one subSaveTxtStyle added, so the grid has to be one that was
    // saved with it.
    const int last = grd->cols() - 1;
    for (int r = 0; r < kStyleRows && r < page.boxes.size() && r < grd->rows(); ++r) {
        QWidget *box = page.boxes[r];
        QFont f = box->font();
        f.setFamily(grd->cell(FlexGrid::CellFontName, r, last).toString());
        // QFont gives a point size of -1 for a font set in pixels, and that is what was saved for
        // such a box. The box then keeps its present size, as QFont takes only sizes above 0.
        if (grd->cell(FlexGrid::CellFontSize, r, last).toDouble() > 0)
            f.setPointSizeF(grd->cell(FlexGrid::CellFontSize, r, last).toDouble());
        f.setBold(grd->cell(FlexGrid::CellFontBold, r, last).toBool());
        f.setItalic(grd->cell(FlexGrid::CellFontItalic, r, last).toBool());
        f.setUnderline(grd->cell(FlexGrid::CellFontUnderline, r, last).toBool());
        f.setStrikeOut(grd->cell(FlexGrid::CellFontStrikethru, r, last).toBool());
        box->setFont(f);
        SetBoxForeColor(box, controls::toQColor(controls::VbColor(grd->cell(FlexGrid::CellForeColor, r, last).toLongLong())));
        // The tag is cleared as well as set, so a box hidden before the load does not stay marked
        // when the layout shows it.
        box->setProperty("Tag", grd->text(r, last) == kHidden ? QStringLiteral("Hide") : QString());
    }
    // A title hidden when saved keeps the text of the report on screen.
    if (!page.boxes.isEmpty() && grd->text(0, last) != kHidden)
        SetBoxText(page.boxes[0], grd->text(0, last));
}

namespace {
// The paper's number in the print settings text: the platform's number of a named paper, 0 for a
// paper that has none (a size typed in the page set-up, or a named one without a number), which
// applies as the paper on screen.
int PaperNumber(const QPageSize &paper)
{
    // subLoadPrtCustom gets the paper back through QPageSize::id, so a number counts only if that
    // call knows it.
    const int number = paper.windowsId();
    return number > 0 && QPageSize::id(number) != QPageSize::Custom ? number : 0;
}
}

void subSavePrtCustom(const PrintPage &page, FlexGrid *grd)
{
    const controls::PrintControl *vp = page.vpOrder;
    // The order is orientation, paper, then left, right, top and bottom margin, and
    // subLoadPrtCustom reads by position. Orientation 2 is stored as 1 and another as 0:
    // orientation 2 on A4 with margins of 10 gives "1;9;10;10;10;10".
    const QStringList fields{QString::number(vp->orientation() == 2 ? 1 : 0),
                             QString::number(PaperNumber(vp->paperSize())),
                             QString::number(vp->marginLeft()),
                             QString::number(vp->marginRight()),
                             QString::number(vp->marginTop()),
                             QString::number(vp->marginBottom())};
    grd->setCell(FlexGrid::CellData, 0, 0, 0, 0, fields.join(u';'));
}

bool PrintSettingsSound(const QString &settings)
{
    // Accepts exactly six whole numbers: orientation 0 or 1, paper 0 or a number Qt knows, and
    // four margins not below 0. "0;0;5;5;5;5" passes; "2;0;5;5;5;5" fails on the orientation.
    const QStringList f = SettingsFields(settings);
    if (f.size() != 6)
        return false;
    bool ok = false;
    const int orientation = f[0].toInt(&ok);
    if (!ok || (orientation != 0 && orientation != 1))
        return false;
    const int paper = f[1].toInt(&ok);
    if (!ok || paper < 0 || (paper > 0 && QPageSize::id(paper) == QPageSize::Custom))
        return false;
    for (int i = 2; i < 6; ++i) {
        const int m = f[i].toInt(&ok);
        if (!ok || m < 0)
            return false;
    }
    return true;
}

void subLoadPrtCustom(PrintPage &page, const FlexGrid *grd)
{
    // A missing or unreadable field would count as 0 here without notice, so the text has to pass
    // PrintSettingsSound first, as LayoutSound sees to.
    const QStringList f = SettingsFields(grd->cell(FlexGrid::CellData, 0, 0).toString());
    controls::PrintControl *vp = page.vpOrder;
    vp->setOrientation(f.value(0).toInt() == 1 ? 2 : 1);
    // Paper 0 leaves the page's present paper in place.
    if (const int paper = f.value(1).toInt(); paper > 0)
        vp->setPaperSize(QPageSize(QPageSize::id(paper)));
    vp->setMarginLeft(f.value(2).toInt());
    vp->setMarginRight(f.value(3).toInt());
    vp->setMarginTop(f.value(4).toInt());
    vp->setMarginBottom(f.value(5).toInt());
}

QByteArray GridTextCopy(const FlexGrid *grd)
{
    // Column 0 stays out, and each cell is followed by a bar: cells a, b and c give "a|b|c|".
    // LoadGridText relies on both, shifting cells by one column and dropping the piece after the
    // last bar.
    QString all;
    for (int r = 0; r < grd->rows(); ++r) {
        QString line;
        for (int c = 1; c < grd->cols(); ++c)
            line += grd->text(r, c) + u'|';
        // a line break inside a cell would split the row when read back
        line.remove(QStringLiteral("\r\n"));
        line.remove(u'\r');
        line.remove(u'\n');
        all += line + QStringLiteral("\r\n");
    }
    return platform::toGbk(all);
}

namespace {
bool WriteBytes(const QString &path, const QByteArray &bytes, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return Fail(error, file.errorString());
    // Closing flushes what is still buffered, so a full disk may show only now; the error state is
    // therefore tested again.
    file.close();
    return file.error() == QFile::NoError || Fail(error, file.errorString());
}
}

bool SaveGridText(const FlexGrid *grd, const QString &strFile, QString *error)
{
    return WriteBytes(strFile + QStringLiteral(".txt"), GridTextCopy(grd), error);
}

bool LoadGridText(FlexGrid *grd, const QString &strFile)
{
    QFile file(strFile + QStringLiteral(".txt"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // a text copy is a few hundred bytes; a file far larger was not written by a save
    if (file.size() > 4 * 1024 * 1024)
        return false;
    // Texts from this copy replace those in the grid, so both callers load the set-up grid first
    // and this after it.
    QString text = platform::fromGbk(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    // The line end after the last row leaves an empty piece, which would count as one row too
    // many.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.size() > grd->rows())
        return false;
    // Lines are split and measured before a cell is written, so a copy that does not fit leaves
    // the grid unchanged. Column 0 is not in the file, hence one cell fewer than the grid has
    // columns. Shorter lines are accepted, and cells beyond them keep their content.
    QList<QStringList> cells;
    for (const QString &line : lines) {
        cells << LineCells(line);
        if (cells.last().size() > grd->cols() - 1)
            return false;
    }
    for (int j = 0; j < cells.size(); ++j)
        for (int k = 0; k < cells[j].size(); ++k) {
            const int i = k + 1;
            // Column 3 holds a check box below the header row, and only "-1" ticks it; in row 0
            // the same column is plain text.
            if (j > 0 && i == 3)
                grd->setChecked(j, 3, cells[j][k] == QLatin1String("-1"));
            else
                grd->setText(j, i, cells[j][k]);
        }
    if (grd->cols() > 4)
        grd->setColComboList(4, QStringLiteral("#0;不排序|#1;升序|#2;降序"));
    return true;
}

namespace {

// The three files written beside their targets, then put in place together; a failure on the way
// puts the old files back.
struct Staged {
    // fresh is the new file waiting to be moved to target, and old is where the previous target is
    // kept until all files are in place.
    QString target, fresh, old;
};

bool PutInPlace(QList<Staged> &files, QString *error)
{
    int done = 0;
    for (; done < files.size(); ++done) {
        Staged &s = files[done];
        // QFile::rename does not overwrite, so an old file left from an earlier run would block
        // the next step.
        QFile::remove(s.old);
        // A target that does not exist is no failure: a first save has nothing to put aside.
        if (QFileInfo::exists(s.target) && !QFile::rename(s.target, s.old)) {
            Fail(error, QStringLiteral("%1 无法替换").arg(QDir::toNativeSeparators(s.target)));
            break;
        }
        if (!QFile::rename(s.fresh, s.target)) {
            Fail(error, QStringLiteral("%1 无法写入").arg(QDir::toNativeSeparators(s.target)));
            // This file has to be put back here, because the loop further down restores only files
            // before done. If the third file fails, done is 2: it is restored here and files 1 and
            // 0 there.
            QFile::rename(s.old, s.target);
            break;
        }
    }
    if (done == files.size()) {
        for (const Staged &s : files)
            QFile::remove(s.old);
        return true;
    }
    for (int i = done - 1; i >= 0; --i) {
        // A file that had no predecessor is just removed; the rename then finds nothing to bring
        // back, and the target is absent as before.
        QFile::remove(files[i].target);
        QFile::rename(files[i].old, files[i].target);
    }
    for (const Staged &s : files)
        QFile::remove(s.fresh);
    return false;
}

bool WriteLayout(PrintPage &page, FlexGrid *report, const QString &name, int addOrder, QString *error)
{
    LayoutFiles paths;
    // The name is checked before a folder is made or the set-up grid is touched.
    if (!LayoutPaths(name, &paths))
        return Fail(error, QStringLiteral("报表名称“%1”不能用作文件名").arg(name));
    const QString folder1 = QFileInfo(paths.grid).path(), folder2 = QFileInfo(paths.setup).path();
    if (!QFileInfo(folder1).isDir() && !MakeFolder(folder1))
        return Fail(error, QStringLiteral("无法建立文件夹 %1").arg(QDir::toNativeSeparators(folder1)));
    FlexGrid *setup = frmFlexPrtCustom::instance()->grdSetup;
    // The order counts: the grid is read from the report, then gets the style column, then the
    // page settings. The set-up file and its text copy are both written from it, so all three
    // steps come before the writers.
    frmFlexPrtCustom::instance()->subReadGrid(report);
    subSaveTxtStyle(page, setup, addOrder);
    subSavePrtCustom(page, setup);
    if (!QFileInfo(folder2).isDir() && !MakeFolder(folder2))
        return Fail(error, QStringLiteral("无法建立文件夹 %1").arg(QDir::toNativeSeparators(folder2)));
    QList<Staged> files;
    // The temporary names sit in the target's own folder, so putting a file in place is a rename
    // within one folder.
    for (const QString &target : {paths.grid, paths.setup, paths.text})
        files.append({target, target + QStringLiteral(".~new"), target + QStringLiteral(".~old")});
    // The writers pair with files by index: grid, set-up, text. A change of order in one list
    // needs the same change in the other.
    const std::function<bool(const QString &)> writers[] = {
        [&](const QString &to) { return report->saveGrid(to, FlexGrid::SaveFormat); },
        [&](const QString &to) { return setup->saveGrid(to, FlexGrid::SaveAll); },
        [&](const QString &to) { return WriteBytes(to, GridTextCopy(setup), nullptr); },
    };
    for (int i = 0; i < files.size(); ++i)
        if (!writers[i](files[i].fresh)) {
            // No target has been touched at this point, so removing the new files leaves the
            // earlier layout as it was.
            for (const Staged &s : files)
                QFile::remove(s.fresh);
            return Fail(error, QStringLiteral("无法写入 %1").arg(QDir::toNativeSeparators(files[i].target)));
        }
    return PutInPlace(files, error);
}

// The three files as read once, in a folder of this desk's own. The check and the apply both read these
// copies, so a save by another desk in between reaches neither.
struct LayoutCopy {
    // The folder goes when this object is destroyed, so the object has to outlive each load from
    // paths.
    QTemporaryDir dir;
    LayoutFiles paths;
};

bool CopyLayout(const LayoutFiles &from, LayoutCopy &to)
{
    if (!to.dir.isValid())
        return false;
    // The text copy must be named like the set-up copy plus ".txt", since LoadGridText is given
    // only the set-up path.
    to.paths = {to.dir.filePath(QStringLiteral("grid")), to.dir.filePath(QStringLiteral("setup")),
                to.dir.filePath(QStringLiteral("setup.txt"))};
    const QString sources[] = {from.grid, from.setup, from.text}, targets[] = {to.paths.grid, to.paths.setup, to.paths.text};
    for (int i = 0; i < 3; ++i) {
        QFile in(sources[i]);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = in.readAll();
        // readAll returns what it got even when reading broke off, so the error is tested before
        // the bytes count as the whole file.
        if (in.error() != QFile::NoError || !WriteBytes(targets[i], bytes, nullptr))
            return false;
    }
    return true;
}

// The layout read into scratch grids and checked against the report's table.
bool LayoutSound(const LayoutFiles &paths, FlexGrid &format, FlexGrid &setup, const basLibCommon::PrtTable &table)
{
    // a file saved without its cells must not pass for a set-up
    setup.setFixedRows(0);
    setup.setFixedCols(0);
    setup.setRows(0);
    setup.setCols(0);
    if (!format.loadGrid(paths.grid, FlexGrid::SaveFormat))
        return false;
    if (!setup.loadGrid(paths.setup, FlexGrid::SaveAll) || setup.rows() < kStyleRows || setup.cols() < 7)
        return false;
    if (!LoadGridText(&setup, paths.setup))
        return false;
    if (!PrintSettingsSound(setup.cell(FlexGrid::CellData, 0, 0).toString()))
        return false;
    // A ticked row with a caption names its source column in its row data, and 0 passes unchecked.
    // Otherwise the column must exist and still have that header: row data 3 passes only if the
    // table's text at row 0, column 3 equals the caption. A report whose columns have moved thus
    // refuses the old layout.
    for (int r = 1; r < setup.rows(); ++r) {
        if (!setup.checked(r, 3) || setup.text(r, 1).trimmed().isEmpty())
            continue;
        const int source = setup.rowData(r).toInt();
        if (source == 0)
            continue;
        if (source < 0 || source > table.colBound() || table.text(0, source) != setup.text(r, 1))
            return false;
    }
    return true;
}
}

bool SaveLayout(PrintPage &page, const QString &name, int addOrder, FlexGrid *report)
{
    QString error;
    bool ok = false;
    {
        platform::BusyCursor wait;
        try {
            // A null report stands for the grid on the page. Exceptions become the error text, so
            // a failed save ends in the message and a false result.
            ok = WriteLayout(page, report ? report : page.grdOrder, name, addOrder, &error);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
    }
    if (!ok)
        basLibCommon::ShowMsg(QStringLiteral("E保存用户设定失败：") + error);
    return ok;
}

bool CustomPrint(PrintPage &page, const Report &report)
{
    const QString &name = report.name;
    bool sound = false;
    LayoutFiles paths;
    {
        platform::BusyCursor wait;
        FlexGrid format, setup;
        LayoutCopy copy;
        try {
            // The tests stop at the first failure, and up to here only copies and scratch grids
            // are filled, so a missing or unfit layout leaves the page as it was.
            sound = LayoutPaths(name, &paths) && CopyLayout(paths, copy) && LayoutSound(copy.paths, format, setup, report.table);
        } catch (const std::exception &) {
            sound = false;
        }
        if (sound) {
            frmFlexPrtCustom *custom = frmFlexPrtCustom::instance();
            FlexGrid *grd = page.grdOrder;
            // the set-up grid first: the set-up window reads it afresh from the report when it opens, so
            // if a later step failed the report would still be as it was
            sound = custom->grdSetup->loadGrid(copy.paths.setup, FlexGrid::SaveAll)
                    && LoadGridText(custom->grdSetup, copy.paths.setup)
                    && grd->loadGrid(copy.paths.grid, FlexGrid::SaveFormat);
            if (sound) {
                // These steps need the set-up grid loaded above. The resize follows the new fonts,
                // paper and margins so that it works with them, and column 0 is left out of the
                // automatic widths.
                custom->subDrawGrid(grd);
                subLoadTxtStyle(page, custom->grdSetup);
                subLoadPrtCustom(page, custom->grdSetup);
                page.Form_Resize();
                if (grd->cols() > 1)
                    grd->autoSize(1, grd->cols() - 1);
            }
        }
    }
    // Missing files, a layout that no longer fits and a failed load end in the same message, shown
    // once the hourglass is gone and the temporary copies are removed.
    if (!sound) {
        platform::MessageBoxRequest box;
        box.title = QApplication::applicationDisplayName();
        box.text = QStringLiteral("配置文件不存在或被破坏");
        box.icon = platform::BoxIcon::Error;
        platform::messageBox(box);
    }
    return sound;
}

}
