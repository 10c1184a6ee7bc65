// The file writers that the spreadsheet and the flexible grid lack of their own.
#include "controls/flexgrid.h"
#include "controls/spreadsheet.h"
#include "exports/basExport.h"
#include "platform/gbk.h"
#include "runtime/basLibCommon.h"

#include <QFile>
#include <xlsxwriter.h>

namespace basExport {

namespace {

void WriteSideLog(const QString &logFile, const QString &line)
{
    QFile log(logFile);
    if (log.open(QIODevice::WriteOnly | QIODevice::Truncate))
        log.write(platform::toGbk(basLibCommon::ClientNow().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + u';'
                                  + line + QStringLiteral("\r\n")));
}

// Cells go in as text, so codes with leading zeros and long numbers stay as shown.
class Workbook {
public:
    Workbook(const QString &path, const QString &sheet)
    {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;  // rows are written in order; memory stays flat
        m_path = path.toUtf8();
        m_wb = workbook_new_opt(m_path.constData(), &options);
        if (m_wb)
            m_ws = workbook_add_worksheet(m_wb, sheet.toUtf8().constData());
        if (!m_ws)
            m_error = QStringLiteral("无法创建工作簿 ") + path;
    }
    ~Workbook()
    {
        if (m_wb)
            workbook_close(m_wb);
    }
    bool write(int row, int col, const QString &text)
    {
        if (text.isEmpty() || !m_error.isEmpty())
            return m_error.isEmpty();
        const lxw_error e = worksheet_write_string(m_ws, row, lxw_col_t(col), text.toUtf8().constData(), nullptr);
        if (e != LXW_NO_ERROR)
            m_error = QString::fromUtf8(lxw_strerror(e)) + QStringLiteral(" (%1, %2)").arg(row + 1).arg(col + 1);
        return e == LXW_NO_ERROR;
    }
    bool close()
    {
        lxw_workbook *wb = m_wb;
        m_wb = nullptr;
        if (!wb)
            return false;
        const lxw_error e = workbook_close(wb);
        if (e != LXW_NO_ERROR && m_error.isEmpty())
            m_error = QString::fromUtf8(lxw_strerror(e)) + QStringLiteral(": ") + QString::fromUtf8(m_path);
        return m_error.isEmpty();
    }
    QString error() const { return m_error; }

private:
    QByteArray m_path;
    lxw_workbook *m_wb = nullptr;
    lxw_worksheet *m_ws = nullptr;
    QString m_error;
};
}

bool ExportToTextFile(controls::SpreadSheet *spd, const QString &path, const QString &logFile, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = file.errorString() + QStringLiteral(": ") + path;
        WriteSideLog(logFile, *error);
        return false;
    }
    QVector<int> cols;
    for (int c = 1; c <= spd->maxCols(); ++c)
        if (!spd->colHidden(c))
            cols << c;
    for (int r = 0; r <= spd->maxRows(); ++r) {
        QStringList cells;
        for (int c : cols)
            cells << spd->text(c, r);
        if (file.write(platform::toGbk(cells.join(u'|')) + "\r\n") < 0)
            break;
    }
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        *error = file.errorString() + QStringLiteral(": ") + path;
        WriteSideLog(logFile, *error);
        return false;
    }
    file.close();
    WriteSideLog(logFile, QStringLiteral("%1 rows -> %2").arg(spd->maxRows() + 1).arg(path));
    return true;
}

bool ExportToExcel(controls::SpreadSheet *spd, const QString &path, const QString &sheet, const QString &logFile,
                   QString *error)
{
    Workbook wb(path, sheet);
    for (int r = 1; r <= spd->maxRows(); ++r)
        for (int c = 1; c <= spd->maxCols(); ++c)
            if (!wb.write(r - 1, c - 1, spd->text(c, r)))
                break;
    if (!wb.close()) {
        *error = wb.error();
        WriteSideLog(logFile, *error);
        return false;
    }
    WriteSideLog(logFile, QStringLiteral("%1 rows -> %2").arg(spd->maxRows()).arg(path));
    return true;
}

bool SaveGridExcel(controls::FlexGrid *grid, const QString &path, QString *error)
{
    Workbook wb(path, QStringLiteral("Sheet1"));
    QVector<int> cols;
    for (int c = 0; c < grid->cols(); ++c)
        if (!grid->colHidden(c))
            cols << c;
    for (int r = grid->fixedRows(); r < grid->rows(); ++r)
        for (int i = 0; i < cols.size(); ++i)
            if (!wb.write(r - grid->fixedRows(), i, grid->displayText(r, cols[i])))
                break;
    if (!wb.close()) {
        *error = wb.error();
        return false;
    }
    return true;
}
}
