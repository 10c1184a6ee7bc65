/*
 * Lets request rows in a sheet be submitted, loaded from barcode files and printed. Submissions
 * read a row through request() and report back through markSubmitted(), which sets the row's state
 * and swaps its button for a grey cell. Windows can close while events run, so markSubmitted() and
 * PrintSheet() test the window and its closing flag before they go on.
 */
#include "maintenance/densesheet.h"

#include "controls/legacycontrol.h"
#include "controls/spreadsheet.h"
#include "platform/gbk.h"
#include "printing/printwindows.h"
#include "runtime/basLibCommon.h"
#include "runtime/db.h"
#include "runtime/printtable.h"

#include <QFile>

using controls::SpreadSheet;
using namespace basLibCommon;

namespace maintenance {

namespace {
constexpr controls::VbColor kRed = 0x0000FF;        // red 255, as the old runtime's colour value
constexpr controls::VbColor kGrey = 0xD4D4D4;       // red, green and blue 212
}

void SetRequestCell(SpreadSheet *sheet, int col, int row, bool requestable)
{
    if (requestable) {
        sheet->setCellType(col, row, SpreadSheet::TypeButton, QStringLiteral("提交"), kRed);
    } else {
        sheet->setCellType(col, row, SpreadSheet::TypeStaticRaised);
        sheet->setBackColor(col, row, kGrey);
    }
}

int SheetRequests::requestCount() const { return m_window ? m_sheet->maxRows() : 0; }

QueueRequest SheetRequests::request(int row) const
{
    // Requests count from 0 and sheet row 0 is the header, so request 0 is sheet row 1.
    const int r = row + 1;
    return {m_sheet->text(m_cols.shelfNo, r), m_sheet->text(m_cols.barcode, r), m_sheet->text(m_cols.callNo, r),
            m_sheet->text(m_cols.title, r),   m_sheet->text(m_cols.author, r),  m_sheet->text(m_cols.state, r)};
}

void SheetRequests::markSubmitted(int row)
{
    // A submission can outlast its window; writing then could reach a sheet that was destroyed
    // with it.
    if (!stillOpen())
        return;
    m_sheet->setText(m_cols.state, row + 1, QStringLiteral("1"));
    SetRequestCell(m_sheet, m_cols.cell, row + 1, false);
}

// The window is tested first, so that a flag living inside it is not read after its destruction. A
// null flag counts as not closing.
bool SheetRequests::stillOpen() const { return m_window && !(m_closing && *m_closing); }

QString BarcodeFileFilter()
{
    return QStringLiteral("图书条码文件*.txt") + QChar(0) + QStringLiteral("*.txt") + QChar(0);
}

QStringList ReadBarcodeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = file.readAll();
    const bool utf8 = all.startsWith("\xEF\xBB\xBF");
    const QByteArray body = utf8 ? all.mid(3) : all;
    QStringList out;
    // Raw bytes can be split before decoding, because neither GBK nor UTF-8 uses 0x0A inside a
    // multi-byte character.
    for (const QByteArray &raw : body.split('\n')) {
        QString line = utf8 ? QString::fromUtf8(raw) : platform::fromGbk(raw);
        // This also drops the carriage return of a Windows line end, so a line holding nothing
        // else becomes empty and ends the list.
        line.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
        line = line.trimmed().toUpper();
        if (line.isEmpty())
            break;
        out << line;
    }
    return out;
}

QString BarcodeInList(const QStringList &barcodes)
{
    QStringList literals;
    literals.reserve(barcodes.size());
    for (const QString &b : barcodes)
        literals << SqlStr(b);
    return literals.join(u',');
}

void PrintSheet(SpreadSheet *sheet, int lastCol, int stateCol, QWidget *window, const bool *closing,
                const QString &name, const QStringList &period)
{
    // Column 0 holds no record numbers: the preview shows a simple list.
    printing::Report report{.name = name};
    QPointer<QWidget> alive(window);
    sheet->setRedraw(false);
    report.table = printing::GridTable({.lastRow = sheet->maxRows(),
                                        .cols = lastCol,
                                        .text = [sheet](int r, int c) { return sheet->text(c, r); },
                                        .key = [sheet, stateCol](int r) { return sheet->text(r > 0 ? stateCol : 0, r); },
                                        .between = [&alive, closing] {
                                            DoEvents();
                                            return alive && !(closing && *closing);
                                        }});
    // Leaves without another call on the sheet, which may have gone with its window while
    // DoEvents() ran.
    if (report.table.rowBound() < 0)
        return;
    sheet->setRedraw(true);
    // an empty list opens nothing, so it asks the server nothing either
    if (report.table.rowBound() == 0)
        return;
    report.captions = {name, period.value(0), period.value(1), printing::DateLine(), QString(),
                       QStringLiteral("总记录数：") + QString::number(report.table.rowBound()), printing::WorkerLine()};
    printing::ShowReport(report);
}
}
