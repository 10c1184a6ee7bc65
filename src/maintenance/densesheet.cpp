#include "maintenance/densesheet.h"

#include "controls/legacycontrol.h"
#include "controls/spreadsheet.h"
#include "platform/gbk.h"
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
    const int r = row + 1;
    return {m_sheet->text(m_cols.shelfNo, r), m_sheet->text(m_cols.barcode, r), m_sheet->text(m_cols.callNo, r),
            m_sheet->text(m_cols.title, r),   m_sheet->text(m_cols.author, r),  m_sheet->text(m_cols.state, r)};
}

void SheetRequests::markSubmitted(int row)
{
    if (!stillOpen())
        return;
    m_sheet->setText(m_cols.state, row + 1, QStringLiteral("1"));
    SetRequestCell(m_sheet, m_cols.cell, row + 1, false);
}

bool SheetRequests::stillOpen() const { return m_window && !(m_closing && *m_closing); }

QStringList ReadBarcodeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = file.readAll();
    const bool utf8 = all.startsWith("\xEF\xBB\xBF");
    const QByteArray body = utf8 ? all.mid(3) : all;
    QStringList out;
    for (const QByteArray &raw : body.split('\n')) {
        QString line = utf8 ? QString::fromUtf8(raw) : platform::fromGbk(raw);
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

bool CopySheetToPrintTable(SpreadSheet *sheet, int lastCol, int stateCol, QWidget *window, const bool *closing)
{
    QPointer<QWidget> alive(window);
    const int rows = sheet->maxRows();
    gvarPrtData.resize(rows, lastCol);
    sheet->setRedraw(false);
    for (int r = 0; r <= rows; ++r) {
        DoEvents();
        if (!alive || (closing && *closing))
            return false;
        for (int c = 0; c <= lastCol; ++c)
            gvarPrtData.set(r, c, sheet->text(r > 0 && c == 0 ? stateCol : c, r));
    }
    sheet->setRedraw(true);
    return true;
}
}
