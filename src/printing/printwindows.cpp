#include "printing/printwindows.h"

#include "controls/flexgrid.h"
#include "printing/frmFlexPrint.h"
#include "printing/frmPrtABF.h"
#include "printing/seams.h"

#include <QLabel>
#include <QLineEdit>

namespace printing {

using basLibCommon::PrtTable;

namespace {

void setPrintTable(const PrtTable &table)
{
    basLibCommon::gvarPrtData = table;
    basLibCommon::glngPrtRows = table.rowBound();
    basLibCommon::glngPrtCols = table.colBound();
}

PrtTable prtTableOf(const upcalls::PrintTable &table)
{
    qsizetype cols = 0;
    for (const auto &row : table)
        cols = qMax(cols, row.size());
    PrtTable out;
    out.resize(int(table.size()) - 1, int(cols) - 1);
    for (qsizetype r = 0; r < table.size(); ++r)
        for (qsizetype c = 0; c < table[r].size(); ++c)
            out.set(int(r), int(c), table[r][c]);
    return out;
}

upcalls::PrintTable printTableOf(const PrtTable &table)
{
    upcalls::PrintTable out(table.rowBound() + 1, QVector<QVariant>(table.colBound() + 1));
    for (int r = 0; r <= table.rowBound(); ++r)
        for (int c = 0; c <= table.colBound(); ++c)
            out[r][c] = table.at(r, c);
    return out;
}

void showSlipWindow(const PrtTable &table, const QString &reportName)
{
    setPrintTable(table);
    frmPrtABF *w = frmPrtABF::instance();
    frmPrtABF::m_iAddOrder = 1;
    w->m_Cols = 1;
    frmPrtABF::m_strApp = reportName;
    w->Show();
    // closing has released the window; the next slip starts afresh
}
}

void ShowReport(const Report &report)
{
    if (report.table.rowBound() < 0 || (report.table.rowBound() == 0 && !report.emptyOpens))
        return;
    // a preview some caller loaded and never showed would keep the grid of its own table
    if (frmFlexPrint::exists() && frmFlexPrint::instance()->loaded() && !frmFlexPrint::instance()->isVisible())
        frmFlexPrint::unload();
    setPrintTable(report.table);
    if (const auto &seam = Seams().ShowReport) {
        seam(report.name, report.simple ? 1 : 0, report.captions);
        return;
    }
    frmFlexPrint::m_iSimplePrint = report.simple ? 1 : 0;
    frmFlexPrint::m_strApp = report.name;
    frmFlexPrint *w = frmFlexPrint::instance();
    for (int i = 0; i < 7; ++i)
        w->lblInfo(i)->setText(report.captions.value(i));
    controls::FlexGrid *grid = w->grdOrder;
    if (report.centred && grid->rows() > 0 && grid->cols() > 0)
        grid->setCell(controls::FlexGrid::CellAlignment, 0, 0, grid->rows() - 1, grid->cols() - 1,
                      int(controls::FlexGrid::CenterCenter));
    frmFlexPrint::ShowReport();
}

void ShowSlip(const upcalls::PrintTable &table, const QString &reportName)
{
    if (const auto &seam = Seams().ShowSlip) {
        seam(table, reportName);
        return;
    }
    showSlipWindow(prtTableOf(table), reportName);
}

void ShowSlip(const PrtTable &table, const QString &reportName)
{
    if (const auto &seam = Seams().ShowSlip) {
        seam(printTableOf(table), reportName);
        return;
    }
    showSlipWindow(table, reportName);
}
}
