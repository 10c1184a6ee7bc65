// The desk's list print: the loans or the returns on screen into the report preview.
#include "desk/frmCircMain.h"

#include "controls/flexgrid.h"
#include "desk/deskglobals.h"
#include "desk/upcalls.h"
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
    if (!grid || grid->rows() <= 1 || !upcalls::Get().printing.ShowReport)
        return;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int rows = grid->rows() - 1, cols = grid->cols() - 1;
    gvarPrtData.resize(rows, cols);
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= cols; ++c)
            gvarPrtData.set(r, c, grid->text(r, c));

    const QString date = QStringLiteral("制表日期：") + GetSysInfo(1).toString();
    const QString worker = QStringLiteral("制表人：") + GetSysInfo(4).toString();
    QStringList lines;
    if (returns) {
        lines = {m_strRedrName + QStringLiteral("当前还书情况"), QString(), QString(), date, worker, QString(),
                 QStringLiteral("总还书册数：") + QString::number(rows)};
    } else {
        const int dept = m_varCert.fieldIndex(QStringLiteral("dept"));
        lines = {m_strRedrName + QStringLiteral("借阅书刊情况"),
                 QStringLiteral("证件号：") + basZE1Main::gstrSeekCertId,
                 QStringLiteral("单位：") + (dept >= 0 ? m_varCert.text(2, dept) : QString()),
                 date,
                 QString(),
                 QStringLiteral("总借阅数：") + QString::number(rows),
                 worker};
    }
    QApplication::restoreOverrideCursor();
    upcalls::Call(upcalls::Get().printing.ShowReport, returns ? QStringLiteral("当前还书") : QStringLiteral("书刊借阅"), 1, lines);
}
