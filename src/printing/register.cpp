#include "printing/register.h"

#include "desk/upcalls.h"
#include "controls/flexgrid.h"
#include "printing/frmFlexPrtCustom.h"
#include "printing/frmFlexPrtNode.h"
#include "printing/marccolumn.h"
#include "printing/printwindows.h"

#include <QLineEdit>

namespace printing {

void Register()
{
    // the desk's own reports and slips
    upcalls::Get().printing.ShowReport = ShowReport;
    upcalls::Get().printing.ShowSlip = [](const upcalls::PrintTable &table, const QString &reportName) {
        ShowSlip(table, reportName);
    };
    // the column set-up's MARC rows: the subfield pop-up and each row's value from its record
    MarcHooks().ShowNote = [](controls::FlexGrid *grd, int row, int col, const QString &cn, const QString &us) {
        frmFlexPrtNode node(grd->window());
        node.txtCN->setText(cn);
        node.txtUS->setText(us);
        node.ShowNote(grd, row, col);
    };
    MarcHooks().Values = [](const QStringList &rowKeys, const QString &cn, const QString &us) {
        return MarcValuesOfRows(rowKeys, MarcRefPair{cn, us});
    };
}
}
