// The desk's list print: the loans or the returns on screen into the report preview.
#include "desk/frmCircMain.h"

#include "controls/flexgrid.h"
#include "desk/deskglobals.h"
#include "desk/upcalls.h"
#include "platform/busycursor.h"
#include "runtime/basLibCommon.h"
#include "runtime/printtable.h"

#include <QApplication>

using namespace basLibCommon;

void frmCircMain::PrintReaderLists()
{
    controls::FlexGrid *grid = nullptr;
    const bool returns = m_intStatus == 1;
    if (m_intStatus == 0 || m_intStatus == 2)
        grid = vsLend;
    else if (returns)
        grid = vsRet;
    if (!grid)
        return;

    platform::BusyCursor busy;
    const int rows = grid->rows() - 1;
    printing::Report report{.table = printing::GridTable({.lastRow = rows,
                                                          .cols = grid->cols() - 1,
                                                          .text = [grid](int r, int c) { return grid->text(r, c); },
                                                          .key = [grid](int r) { return grid->text(r, 0); }}),
                            .name = returns ? QStringLiteral("当前还书") : QStringLiteral("书刊借阅")};
    // an empty list opens nothing, so it asks the server nothing either
    if (report.table.rowBound() < 1)
        return;
    if (returns) {
        report.captions = {m_strRedrName + QStringLiteral("当前还书情况"), QString(), QString(), printing::DateLine(),
                           printing::WorkerLine(), QString(), QStringLiteral("总还书册数：") + QString::number(rows)};
    } else {
        const int dept = m_varCert.fieldIndex(QStringLiteral("dept"));
        report.captions = {m_strRedrName + QStringLiteral("借阅书刊情况"),
                           QStringLiteral("证件号：") + basZE1Main::gstrSeekCertId,
                           QStringLiteral("单位：") + (dept >= 0 ? m_varCert.text(2, dept) : QString()),
                           printing::DateLine(), QString(), QStringLiteral("总借阅数：") + QString::number(rows),
                           printing::WorkerLine()};
    }
    busy.release();
    upcalls::Call(upcalls::Get().printing.ShowReport, report);
}

// One slip per loan (lend and renew mode) or per return (return mode), in grid order. Each slip names the
// reader of its own row; a row whose reader is not known leaves the three reader columns empty.
void frmCircMain::PrintCurReceipt()
{
    const bool returns = m_intStatus == 1;
    controls::FlexGrid *grid = (m_intStatus == 0 || m_intStatus == 2) ? vsLend : returns ? vsRet : nullptr;
    if (!grid || grid->rows() <= 1)
        return;
    const int rows = grid->rows() - 1;
    // The loans listed by a reader loading are the reader's on screen; a renewal by barcode keeps its
    // reader with each row, since the reader box is not used then.
    const bool readerOnScreen = m_intStatus == 0 || (m_intStatus == 2 && basZE1Main::gintReNew != 1);
    const QStringList onScreen{m_varCert.text(2, 5), m_varCert.text(2, 4), m_varCert.text(2, 0)};
    const QString today = returns ? GetSysInfo(1).toString() : QString();
    // both slips share their columns up to the due date; a return's date and overdue days come next
    static_assert(int(printing::LendCol::DueDate) == int(printing::RetCol::DueDate));
    const int lendDateAt = returns ? 5 : 4;  // the grid's lend date, its due date next to it
    const int attachment = returns ? int(printing::RetCol::Attachment) : int(printing::LendCol::Attachment);
    const int worker = returns ? int(printing::RetCol::Worker) : int(printing::LendCol::Worker);
    const int kind = returns ? int(printing::RetCol::Kind) : int(printing::LendCol::Kind);
    PrtTable table;
    table.resize(rows, kind);
    for (int i = 1; i <= rows; ++i) {
        const auto cell = [&](int col, const QString &text) { table.set(i, col, text); };
        using namespace printing::LendCol;
        // the row's own reader (basZE1Main::SlipReader), where its list keeps one
        QStringList reader = grid->rowData(i).toStringList();
        if (reader.size() != 3)
            reader = !returns && readerOnScreen ? onScreen : QStringList{QString(), QString(), QString()};
        cell(Dept, reader[0]);
        cell(Name, reader[1]);
        cell(CertId, reader[2]);
        cell(CallNo, grid->text(i, 3));
        cell(Barcode, grid->text(i, 1));
        cell(Title, grid->text(i, 2));
        cell(Author, grid->text(i, 8));
        cell(LendDate, grid->text(i, lendDateAt));
        cell(DueDate, grid->text(i, lendDateAt + 1));
        if (returns) {
            cell(printing::RetCol::RetDate, today);
            cell(printing::RetCol::OverDays, grid->text(i, 7));
        }
        cell(attachment, grid->text(i, 11));
        cell(worker, gstrWkrNo);
        cell(kind, returns ? printing::SlipKind::Ret : printing::SlipKind::Lend);
    }
    upcalls::Call(upcalls::Get().printing.ShowSlip, table,
                  returns ? QStringLiteral("读者还书单") : QStringLiteral("读者借阅单"));
}
