/*
 * Saves a spreadsheet or a grid to a file the user picks, and holds the state an export shares
 * with its dialogs. The three export commands beep and leave while g_running is set; otherwise a
 * Busy spans the run. SaveSpreadToFile scans the visible columns into gudtExpCols, asks for a path
 * and passes on by the chosen file type. ExportGridToAccess scans a grid likewise and hands it to
 * a dialog, while ExportGridToExcel skips the scan and adds title rows for the time of the save.
 * The row copies let events run, so they hold the sheet by QPointer and test it after each pump.
 */
#include "exports/basExport.h"

#include "controls/flexgrid.h"
#include "controls/spreadsheet.h"
#include "exports/expdb.h"
#include "exports/frmExpTable.h"
#include "exports/gbkrows.h"
#include "exports/rowpump.h"
#include "platform/gbk.h"
#include "platform/modal.h"
#include "platform/sound.h"
#include "runtime/basLibCommon.h"
#include "dialogs/clsProgressBar.h"
#include "dialogs/frmShowRate.h"
#include "runtime/textutil.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <memory>

namespace basExport {

QString gstrExpFile;
QString gstrExpTable;
// Entries from glngExpColCount on may be left over from an earlier, wider export: loops must stop
// at the count, not at the array's end.
ExpColumn gudtExpCols[kMaxExpCols];
long glngExpColCount = 0;
ExpColumn gudtExpMarcInfo[kMaxExpCols];
long glngExpMarcInfoCount = 0;

namespace {

bool g_running = false;

// The export state is shared: one export at a time.
struct Busy {
    // Test g_running before making one: the flag is a plain bool, not a counter, so a second Busy
    // would clear it on leaving while the first export still runs. The flag matters because
    // dialogs and row copies let events in, and another export started then would overwrite
    // gudtExpCols under the first.
    Busy() { g_running = true; }
    ~Busy() { g_running = false; }
};

// The description goes to the log alone; the user sees the general message ECM206.
void Fail(const QString &source, const QString &description)
{
    basLibCommon::LIB_WriteLogFile(source, description, 0);
    basLibCommon::ShowMsg(QStringLiteral("ECM206"));
}

QString DocFolder() { return basLibCommon::LocalPath(basLibCommon::GetSysInfo(12).toString()); }

// The visible columns of a spreadsheet's header row; false past the 51st.
bool ScanSpread(controls::SpreadSheet *spd)
{
    // Columns count from 1 and row 0 holds the titles. With columns 1 to 3 and column 2 hidden,
    // entry 0 gets Col 1, entry 1 gets Col 3 and the count becomes 2.
    long n = 0;
    for (int c = 1; c <= spd->maxCols(); ++c) {
        if (spd->colHidden(c))
            continue;
        // Tested before the entry is written, so n stays within 0 to 50 as an index. The limit
        // counts visible columns: hidden ones were skipped above.
        if (n == kMaxExpCols)
            return false;
        gudtExpCols[n].Name = spd->text(c, 0);
        gudtExpCols[n].Col = c;
        ++n;
    }
    // Set on success alone. After a false answer the entries are already overwritten but the count
    // is still the former one, so the caller must give up the export.
    glngExpColCount = n;
    return true;
}

// The grid's counterpart of ScanSpread: columns count from 0, so column 0 is exported too when
// shown. A grid without rows gives empty names.
bool ScanGrid(controls::FlexGrid *grid)
{
    long n = 0;
    for (int c = 0; c < grid->cols(); ++c) {
        if (grid->colHidden(c))
            continue;
        if (n == kMaxExpCols)
            return false;
        gudtExpCols[n].Name = grid->rows() > 0 ? grid->text(0, c) : QString();
        gudtExpCols[n].Col = c;
        ++n;
    }
    glngExpColCount = n;
    return true;
}

QStringList ExpTitles()
{
    QStringList titles;
    for (long i = 0; i < glngExpColCount; ++i)
        titles << gudtExpCols[i].Name;
    return titles;
}

// The highest sheet column of the export's columns (0 when none).
int LastExpCol()
{
    // Columns of a spreadsheet start at 1, so 0 can stand for none. The row copies pass the result
    // to rowTexts as the last column they need, and compare it with maxCols() to notice a sheet
    // that has become narrower.
    int last = 0;
    for (long i = 0; i < glngExpColCount; ++i)
        last = qMax(last, gudtExpCols[i].Col);
    return last;
}

const QString kSaved = QStringLiteral("I数据已成功保存!");

// Appends to a file that exists and keeps its former content, unlike ExportToTextFile, which
// replaces it. Rows gather in out and go to the file whenever it reports itself full, then once
// more at the end.
void SaveUnicodeText(controls::SpreadSheet *spd, const QString &path)
{
    QPointer<controls::SpreadSheet> sheet(spd);
    const bool existed = QFileInfo::exists(path);
    QFile file(path);
    // Unbuffered, so a failed write shows at the write itself and not at a later flush, when the
    // rows would already count as saved.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        Fail(QStringLiteral("SaveSpreadToFile"), file.errorString());
        return;
    }
    // A write that fails (a full disk) takes back what this copy appended, so no half list is left
    // under the name; a cancelled copy keeps what it wrote.
    const qint64 before = file.size();
    const auto failed = [&] {
        // The reason is read first, since closing the file clears it.
        const QString why = file.errorString();
        file.close();
        // A file this copy made is removed; one that was there is cut back to its former length.
        // With 1000 bytes before and 300 appended, it returns to 1000. A path that is no regular
        // file is left alone.
        if (!existed)
            QFile::remove(path);
        else if (QFileInfo(path).isFile())
            QFile::resize(path, before);
        Fail(QStringLiteral("SaveSpreadToFile"), why);
    };
    GbkRows out;
    const auto write = [&] {
        // A short write counts as a failure too. The buffer is emptied either way, so a failed
        // block is never written a second time.
        const bool ok = file.write(out.bytes().data(), out.bytes().size()) == out.bytes().size() && file.error() == QFileDevice::NoError;
        out.clear();
        return ok;
    };
    auto prg = std::make_unique<clsProgressBar>();
    prg->setMax(spd->maxRows());
    prg->setMin(0);
    prg->setTitle(QStringLiteral("正在导出数据..."));
    prg->Show();
    // the copy lets events in for its Cancel: the list's window waits, so nothing refills its rows
    prg->SetLockSource(spd->window());
    // The row count is fixed here although events may change the sheet later; that is why the loop
    // compares r with maxRows() again before it uses a row.
    const int rows = spd->maxRows();
    const int last = LastExpCol();
    RowPump pump;
    bool shown = true;
    for (int r = 0; r <= rows; ++r) {
        // Events run in here: the sheet may be gone or Cancel pressed afterwards, so both are
        // tested before the sheet is touched again.
        pump(shown);
        if (!sheet || prg->Interrupt()) {
            // what was written stays
            if (!write())
                failed();
            return;
        }
        // Row 0, the titles, is written even if the sheet hides it. A hidden row still moves the
        // progress bar.
        if (r > 0 && r <= sheet->maxRows() && sheet->rowHidden(r)) {
            shown = prg->ValueAdd(1);
            continue;
        }
        // a sheet changed under the copy fails on the cell it lacks, as a cell read alone does
        if (r <= sheet->maxRows() && last <= sheet->maxCols()) {
            const controls::SpreadSheet::RowTexts texts = sheet->rowTexts(r, last);
            out.addRow(int(glngExpColCount), [&](int i) -> const QString & { return texts(gudtExpCols[i].Col); });
        } else {
            out.addRow(int(glngExpColCount), [&](int i) { return sheet->text(gudtExpCols[i].Col, r); });
        }
        if (out.full() && !write()) {
            failed();
            return;
        }
        shown = prg->ValueAdd(1);
    }
    // The rows since the last full block are still in out; without this write the end of the list
    // would be missing.
    if (!write()) {
        failed();
        return;
    }
    file.close();
    basLibCommon::ShowMsg(kSaved);
}

// The writer takes rows 1 to the last and so leaves out the titles in row 0. They are copied into
// an extra row at the bottom for the save: a sheet of 10 rows gets them as row 11. Redrawing is
// off meanwhile, and restore drops the row again.
void SaveExcel(controls::SpreadSheet *spd, const QString &path)
{
    QPointer<controls::SpreadSheet> sheet(spd);
    const int rows = spd->maxRows();
    const bool redraw = spd->redraw();
    spd->setRedraw(false);
    spd->setMaxRows(rows + 1);
    for (int c = 1; c <= spd->maxCols(); ++c)
        spd->setText(c, rows + 1, spd->text(c, 0));
    const QString log = path + QStringLiteral(".log");
    QString error;
    const bool ok = ExportToExcel(spd, path, QStringLiteral("ExpA"), log, &error);
    auto restore = [&] {
        // The sheet may have been destroyed meanwhile, in which case there is nothing to put back.
        if (sheet) {
            sheet->setMaxRows(rows);
            sheet->setRedraw(redraw);
        }
    };
    if (!ok) {
        restore();
        QFile::remove(log);
        Fail(QStringLiteral("SaveSpreadToFile"), error);
        return;
    }
    basLibCommon::ShowMsg(kSaved);
    QFile::remove(log);
    restore();
}

// 0: the file was made now and gets its first table; 1: it exists and the table may be one of its own;
// -1: it could not be made (said already).
namespace {
// The answer becomes the mode of the table dialogs. Create refuses a path that exists, so the test
// comes first and an existing file is never made anew.
int TableMode(const QString &path, const QString &where)
{
    if (QFileInfo::exists(path))
        return 1;
    QString error;
    if (!ExpDb::Create(path, &error)) {
        Fail(where, error);
        return -1;
    }
    return 0;
}
}

// Copies the shown rows into a table of a database file. The titles are not a row here: they name
// the columns, so the loop starts at row 1.
void SaveAccess(controls::SpreadSheet *spd, QWidget *caller, const QString &path)
{
    QPointer<controls::SpreadSheet> sheet(spd);
    gstrExpFile = path;
    gstrExpTable.clear();
    const int mode = TableMode(path, QStringLiteral("SaveSpreadToFile"));
    if (mode < 0)
        return;
    {
        frmExpTable dlg(caller);
        dlg.mode = mode;
        if (!dlg.Load()) {
            basLibCommon::ShowMsg(QStringLiteral("ECM206"));
            return;
        }
        platform::runModal(&dlg);
    }
    // The table's name comes back from the dialog in gstrExpTable, which was emptied before; still
    // empty, it means there is nothing to copy into.
    if (gstrExpTable.isEmpty() || !sheet)
        return;

    ExpDb db;
    if (!db.Open(gstrExpFile)) {
        Fail(QStringLiteral("SaveSpreadToFile"), db.error());
        return;
    }
    auto prg = std::make_unique<clsProgressBar>();
    prg->setMax(sheet->maxRows());
    prg->setMin(0);
    prg->setTitle(QStringLiteral("正在导出数据..."));
    prg->Show();
    prg->SetLockSource(sheet->window());
    const QStringList titles = ExpTitles();
    // One transaction: a sync per row would take minutes. What was inserted stays on every way out.
    if (!db.Begin()) {
        Fail(QStringLiteral("SaveSpreadToFile"), db.error());
        return;
    }
    RowPump pump;
    bool shown = true;
    const int last = LastExpCol();
    QStringList cells;
    QVector<const QString *> texts(glngExpColCount);
    // Sheet and row count are read afresh for each row, so a sheet that shrinks during the copy
    // ends the loop early.
    for (int r = 1; sheet && r <= sheet->maxRows(); ++r) {
        pump(shown);
        if (!sheet || prg->Interrupt())
            break;
        if (sheet->rowHidden(r)) {
            shown = prg->ValueAdd(1);
            continue;
        }
        if (last <= sheet->maxCols()) {
            const controls::SpreadSheet::RowTexts row = sheet->rowTexts(r, last);
            for (long i = 0; i < glngExpColCount; ++i)
                texts[i] = &row(gudtExpCols[i].Col);
        } else {
            // a sheet changed under the copy fails on the cell it lacks, as a cell read alone does
            cells.clear();
            for (long i = 0; i < glngExpColCount; ++i)
                cells << sheet->text(gudtExpCols[i].Col, r);
            // The pointers are taken in a second pass, once the list is complete: appending can
            // move its strings and would leave earlier pointers dangling.
            for (long i = 0; i < glngExpColCount; ++i)
                texts[i] = &cells[i];
        }
        // A row whose cells are all empty inserts nothing and still counts as done.
        if (!db.InsertRow(gstrExpTable, titles, texts.constData(), int(glngExpColCount))) {
            const QString error = db.error();
            // Keeps the rows inserted so far. SQLite ends the transaction by itself on some
            // errors, hence the commit only if one is still open. The error text was copied
            // before, as the commit is a further call on the same connection.
            db.CommitIfOpen();
            db.Close();
            Fail(QStringLiteral("SaveSpreadToFile"), error);
            return;
        }
        shown = prg->ValueAdd(1);
    }
    // A cancelled copy, or one whose sheet has gone, is committed as well; it merely ends without
    // the message of success.
    const bool cancelled = !sheet || prg->Interrupt();
    if (!db.Commit()) {
        const QString error = db.error();
        db.Close();
        Fail(QStringLiteral("SaveSpreadToFile"), error);
        return;
    }
    db.Close();
    if (!cancelled)
        basLibCommon::ShowMsg(kSaved);
}
}

bool Running() { return g_running; }

void ShowWholeError(const QString &text)
{
    platform::beep();
    platform::MessageBoxRequest box;
    box.title = basLibCommon::GetSysPara(1).toString();
    box.text = text;
    box.icon = platform::BoxIcon::Error;
    platform::messageBox(box);
}

// Tests the names as given and answers the first fault found: callers pass them through ColumnName
// beforehand if that is the form the table will have. After "Name", a column "NAME" is reported as
// a duplicate.
QString ColumnsFault(const QStringList &names, const QStringList &titles)
{
    if (names.isEmpty())
        return QStringLiteral("没有可导出的列");
    QSet<QString> seen;
    for (int i = 0; i < names.size(); ++i) {
        const QString &name = names[i];
        // A titles list that is empty or too short falls back to the name itself.
        const QString title = titles.value(i, name);
        if (const QString fault = NameFault(name); !fault.isEmpty())
            return QStringLiteral("列“%1”不能作为列名: %2").arg(title, fault);
        // The file compares column names without regard to case.
        if (seen.contains(name.toLower()))
            return QStringLiteral("列“%1”与前面的列同名: %2").arg(title, name);
        seen.insert(name.toLower());
    }
    return {};
}

// "A/B C" becomes "A_BC". Different titles can meet in one name, as "A B" and "AB" do, which
// ColumnsFault reports when given the results. ExpDb converts titles with this function when it
// inserts, so a table's columns must be named by it too.
QString ColumnName(const QString &title)
{
    return basLibCommon::ReplaceStr(basLibCommon::ReplaceStr(title, QStringLiteral("/"), QStringLiteral("_")),
                                    QStringLiteral(" "), QString());
}

QString InsertStatement(const QString &table, const QStringList &titles, const QStringList &cells)
{
    QStringList names, values;
    for (int i = 0; i < titles.size() && i < cells.size(); ++i) {
        // An empty cell is left out together with its column, which then takes the column's
        // default, NULL if it has none. Names and values stay paired because both are added in the
        // same pass. Extra titles or cells beyond the shorter list are ignored.
        if (cells[i].isEmpty())
            continue;
        names << QuoteName(ColumnName(titles[i]));
        values << basLibCommon::SqlStr(cells[i]);
    }
    if (names.isEmpty())
        return {};
    return QStringLiteral("insert into ") + QuoteName(table) + u'(' + names.join(u',') + QStringLiteral(") values(")
        + values.join(u',') + u')';
}

void SaveSpreadToFile(controls::SpreadSheet *spd, QWidget *caller)
{
    if (g_running || !spd) {
        platform::beep();
        return;
    }
    Busy busy;
    // Scanned before the dialog opens, so a list with too many columns is refused without asking
    // for a file.
    if (!ScanSpread(spd)) {
        Fail(QStringLiteral("SaveSpreadToFile"), QStringLiteral("可见列多于%1列").arg(kMaxExpCols));
        return;
    }
    int filter = 0;
    const QString path = AskSaveFile(
        caller,
        {QStringLiteral("保存到文件..."), DocFolder(),
         QStringLiteral("文本文件(竖线分隔)(GBK)(*.txt)|*.txt|文本文件(竖线分隔)(UNICODE)(*.txt)|*.txt|"
                        "SQLite数据库文件(*.db)|*.db|Excel文件(*.xlsx)|*.xlsx"),
         QString()},
        &filter);
    if (path.isEmpty())
        return;
    // The number follows the order of the filter string, from 1: GBK text, UNICODE text, database,
    // workbook. The database is number 3 and is reached through default, so a change to the filter
    // string must be matched here.
    switch (filter) {
    case 1: {
        const QString log = path + QStringLiteral(".log");
        QString error;
        if (!ExportToTextFile(spd, path, log, &error)) {
            QFile::remove(log);
            Fail(QStringLiteral("SaveSpreadToFile"), error);
            return;
        }
        basLibCommon::ShowMsg(kSaved);
        QFile::remove(log);
        break;
    }
    case 2: SaveUnicodeText(spd, path); break;
    case 4: SaveExcel(spd, path); break;
    default: SaveAccess(spd, caller, path); break;
    }
}

// Inserts no rows itself: the dialog receives the grid and the first row, and finds the columns
// and the file in the shared variables. Busy lasts until the modal dialog closes.
void ExportGridToAccess(controls::FlexGrid *grid, int intRowStart, QWidget *caller)
{
    if (g_running || !grid) {
        platform::beep();
        return;
    }
    Busy busy;
    if (!ScanGrid(grid)) {
        Fail(QStringLiteral("ExportGridToAccess"), QStringLiteral("可见列多于%1列").arg(kMaxExpCols));
        return;
    }
    const QString path = AskSaveFile(caller, {QStringLiteral("保存到SQLite数据库文件"), DocFolder(),
                                              QStringLiteral("SQLite数据库文件(*.db)|*.db"), QStringLiteral("db")});
    if (path.isEmpty())
        return;
    gstrExpFile = path;
    gstrExpTable.clear();
    const int mode = TableMode(path, QStringLiteral("ExportGridToAccess"));
    if (mode < 0)
        return;
    frmExp2Table dlg(caller);
    dlg.mode = mode;
    dlg.vsfExp = grid;
    dlg.iRowStart = intRowStart;
    if (!dlg.Load()) {
        basLibCommon::ShowMsg(QStringLiteral("ECM206"));
        return;
    }
    platform::runModal(&dlg);
}

void ExportGridToExcel(controls::FlexGrid *grid, QWidget *caller, const QString &strLines, const QString &strTitle)
{
    if (g_running || !grid) {
        platform::beep();
        return;
    }
    Busy busy;
    QPointer<controls::FlexGrid> keep(grid);
    // The save wants text columns; the report keeps its own types afterwards.
    QVector<controls::FlexGrid::DataType> types;
    // Saved before anything can fail, so that each later way out can call restoreTypes.
    for (int c = 0; c < grid->cols(); ++c) {
        types << grid->colDataType(c);
        grid->setColDataType(c, controls::FlexGrid::TypeText);
    }
    auto restoreTypes = [&] {
        if (!keep)
            return;
        // Bounded by both counts, as the grid may have gained or lost columns while the dialog was
        // open.
        for (int c = 0; c < types.size() && c < keep->cols(); ++c)
            keep->setColDataType(c, types[c]);
    };
    const QString path = AskSaveFile(caller, {QStringLiteral("保存到Excel文件"), QString(),
                                              QStringLiteral("Microsoft Excel文件|*.xlsx"), QStringLiteral("xlsx")});
    if (path.isEmpty() || !keep) {
        restoreTypes();
        return;
    }
    const int cols = grid->cols();
    QStringList header, title, lines;
    // Builds one entry per column for each of three rows, hidden columns included, so that the
    // tab-joined texts stay in step with the columns. The title and the lines go in column 1. From
    // there on a blank is added when the column to the left is shown: with column 1 hidden, column
    // 1 still gets the title and a blank, but column 2 stays empty.
    for (int c = 0; c < cols; ++c) {
        header << (grid->colHidden(c) ? QString() : grid->text(0, c));
        if (c == 0) {
            title << QString();
            lines << QString();
        } else if (c == 1) {
            const QString pad = grid->colHidden(0) ? QString() : QStringLiteral(" ");
            title << strTitle + pad;
            lines << strLines + pad;
        } else {
            const QString pad = grid->colHidden(c - 1) ? QString() : QStringLiteral(" ");
            title << pad;
            lines << pad;
        }
    }
    const int at = qMin(2, grid->rows());
    // All three go in at the same place, each pushing the former ones down, so they are added in
    // reverse: the sheet reads title, lines, header.
    grid->addItem(header.join(u'\t'), at);
    grid->addItem(lines.join(u'\t'), at);
    grid->addItem(title.join(u'\t'), at);
    QString error;
    const bool ok = SaveGridExcel(grid, path, &error);
    // Removing at the same index three times takes all three rows, since the next one moves up
    // each time. This comes before the result is looked at, so a failed save leaves no title rows
    // in the grid either.
    if (keep)
        for (int i = 0; i < 3; ++i)
            keep->removeItem(at);
    restoreTypes();
    if (!ok) {
        basLibCommon::ShowMsg(QStringLiteral("导出到Excel错误！") + error);
        basLibCommon::LIB_WriteLogFile(QStringLiteral("ExportGridToExcel"), error, 0);
        return;
    }
    basLibCommon::ShowMsg(QStringLiteral("I导出到Excel完成！"));
}
}
