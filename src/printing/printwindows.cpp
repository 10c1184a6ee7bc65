#include "printing/printwindows.h"

#include "controls/flexgrid.h"
#include "printing/frmFlexPrint.h"
#include "printing/frmPrtABF.h"
#include "printing/previewfit.h"
#include "printing/seams.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include <memory>
#include <utility>

namespace printing {

using basLibCommon::PrtTable;

namespace {

// Answers what the table held before.
PrtTable setPrintTable(const PrtTable &table)
{
    PrtTable before = std::exchange(basLibCommon::gvarPrtData, table);
    basLibCommon::glngPrtRows = table.rowBound();
    basLibCommon::glngPrtCols = table.colBound();
    return before;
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

// A preview some caller loaded and never showed would keep the grid of its own report.
void dropUnshownPreview()
{
    if (frmFlexPrint::exists() && frmFlexPrint::instance()->loaded() && !frmFlexPrint::instance()->isVisible())
        frmFlexPrint::unload();
}
}

frmFlexPrint *LoadReport(const Report &report)
{
    dropUnshownPreview();
    // the last print's cells are let go once the new page is on screen: freeing a long list's texts
    // costs a good part of writing them, and the page needs none of them
    auto before = std::make_shared<PrtTable>(setPrintTable(report.table));
    frmFlexPrint *w = frmFlexPrint::instance();
    if (!w->loaded()) {
        w->m_report = report;
        frmFlexPrint::m_strApp = report.name;
        frmFlexPrint::m_iSimplePrint = report.simple ? 1 : 0;
        w->Load();
        AfterFirstPaint(w->grdOrder->view()->viewport(), [before] { *before = PrtTable(); });
    }
    for (int i = 0; i < 7; ++i)
        w->lblInfo(i)->setText(report.captions.value(i));
    controls::FlexGrid *grid = w->grdOrder;
    if (report.centred && grid->rows() > 0 && grid->cols() > 0)
        grid->setCell(controls::FlexGrid::CellAlignment, 0, 0, grid->rows() - 1, grid->cols() - 1,
                      int(controls::FlexGrid::CenterCenter));
    return w;
}

void ShowReport(const Report &report)
{
    if (report.table.rowBound() < 0 || (report.table.rowBound() == 0 && !report.emptyOpens))
        return;
    if (const auto &seam = Seams().ShowReport) {
        dropUnshownPreview();
        setPrintTable(report.table);
        seam(report);
        return;
    }
    LoadReport(report);
    frmFlexPrint::ShowReport();
}

void ShowSlip(const PrtTable &table, const QString &reportName)
{
    if (const auto &seam = Seams().ShowSlip) {
        seam(table, reportName);
        return;
    }
    showSlipWindow(table, reportName);
}

}
