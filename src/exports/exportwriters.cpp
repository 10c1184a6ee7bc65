// The file writers that the spreadsheet and the flexible grid lack of their own.
#include "controls/flexgrid.h"
#include "controls/spreadsheet.h"
#include "exports/basExport.h"
#include "exports/gbkrows.h"
#include "exports/sheetzip.h"
#include "platform/gbk.h"
#include "platform/writeback.h"
#include "runtime/basLibCommon.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <memory>

namespace basExport {

namespace {

void WriteSideLog(const QString &logFile, const QString &line)
{
    QFile log(logFile);
    if (log.open(QIODevice::WriteOnly | QIODevice::Truncate))
        log.write(platform::toGbk(basLibCommon::ClientNow().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + u';'
                                  + line + QStringLiteral("\r\n")));
}
}

bool ExportToTextFile(controls::SpreadSheet *spd, const QString &path, const QString &logFile, QString *error)
{
    // A file (or a new one) is written beside and put in its place whole: a disk that fills half-way
    // leaves no half list under the name, and a list it was to replace stays as it was. Anything else
    // (a device), or a file in a folder that takes no new file, is written as it is.
    const QFileInfo info(path);
    const bool whole = !info.exists() || info.isFile();
    std::unique_ptr<QFileDevice> file;
    if (whole) {
        auto save = std::make_unique<QSaveFile>(path);
        save->setDirectWriteFallback(true);
        file = std::move(save);
    } else {
        file = std::make_unique<QFile>(path);
    }
    auto failed = [&] {
        *error = file->errorString() + QStringLiteral(": ") + path;
        WriteSideLog(logFile, *error);
        return false;
    };
    if (!file->open(whole ? QIODevice::WriteOnly : QIODevice::WriteOnly | QIODevice::Truncate))
        return failed();
    QVector<int> cols;
    for (int c = 1; c <= spd->maxCols(); ++c)
        if (!spd->colHidden(c))
            cols << c;
    GbkRows rows;
    qint64 written = 0;
    auto write = [&] {
        const qint64 n = rows.bytes().size();
        const bool ok = file->write(rows.bytes().data(), n) == n && file->error() == QFileDevice::NoError;
        rows.clear();
        // the sync before the file takes its name then finds little left to write
        if (ok && whole && file->flush())
            platform::startWriteback(file->handle(), written, n);
        written += n;
        return ok;
    };
    const int last = cols.isEmpty() ? 0 : cols.last();
    int lines = 0;
    for (int r = 0; r <= spd->maxRows(); ++r) {
        if (r > 0 && spd->rowHidden(r))
            continue;
        ++lines;
        const controls::SpreadSheet::RowTexts texts = spd->rowTexts(r, last);
        rows.addRow(int(cols.size()), [&](int i) -> const QString & { return texts(cols[i]); });
        if (rows.full() && !write())
            return failed();
    }
    if (!write() || !file->flush() || file->error() != QFileDevice::NoError)
        return failed();
    if (whole ? !static_cast<QSaveFile *>(file.get())->commit() : (file->close(), file->error() != QFileDevice::NoError))
        return failed();
    WriteSideLog(logFile, QStringLiteral("%1 rows -> %2").arg(lines).arg(path));
    return true;
}

// Cells go in as text, so codes with leading zeros and long numbers stay as shown.
bool ExportToExcel(controls::SpreadSheet *spd, const QString &path, const QString &sheet, const QString &logFile,
                   QString *error)
{
    const int cols = spd->maxCols();
    QVector<int> shown;
    shown.reserve(spd->maxRows());
    for (int r = 1; r <= spd->maxRows(); ++r)
        if (!spd->rowHidden(r))
            shown << r;
    const auto rowTexts = [spd, cols, &shown](int r, const QString **texts) {
        const controls::SpreadSheet::RowTexts row = spd->rowTexts(shown[r], cols);
        for (int c = 0; c < cols; ++c)
            texts[c] = &row(c + 1);
    };
    if (!WriteTextWorkbookRows(path, sheet, int(shown.size()), cols, rowTexts, error)) {
        WriteSideLog(logFile, *error);
        return false;
    }
    WriteSideLog(logFile, QStringLiteral("%1 rows -> %2").arg(shown.size()).arg(path));
    return true;
}

bool SaveGridExcel(controls::FlexGrid *grid, const QString &path, QString *error)
{
    QVector<int> cols;
    for (int c = 0; c < grid->cols(); ++c)
        if (!grid->colHidden(c))
            cols << c;
    QVector<int> rows;
    for (int r = grid->fixedRows(); r < grid->rows(); ++r)
        if (!grid->rowHidden(r))
            rows << r;
    return WriteTextWorkbook(path, QStringLiteral("Sheet1"), int(rows.size()), int(cols.size()),
                             [&](int r, int i) { return grid->displayText(rows[r], cols[i]); }, error);
}
}
