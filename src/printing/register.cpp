#include "printing/register.h"

#include "desk/upcalls.h"
#include "controls/flexgrid.h"
#include "printing/frmFlexPrint.h"
#include "printing/frmFlexPrtCustom.h"
#include "printing/frmFlexPrtNode.h"
#include "printing/frmPrtABF.h"
#include "printing/marccolumn.h"
#include "runtime/printtable.h"

#include <QLineEdit>

namespace printing {

void Register()
{
    upcalls::Get().printing.ShowReport = [](const QString &report, int simplePrint, const QStringList &captions) {
        frmFlexPrint::m_iSimplePrint = simplePrint;
        frmFlexPrint::m_strApp = report;
        frmFlexPrint *w = frmFlexPrint::instance();
        for (int i = 0; i < 7; ++i)
            w->lblInfo(i)->setText(captions.value(i));
        frmFlexPrint::ShowReport();
    };
    upcalls::Get().printing.ShowSlip = [](const upcalls::PrintTable &table, const QString &reportName) {
        using basLibCommon::gvarPrtData;
        qsizetype cols = 0;
        for (const auto &row : table)
            cols = qMax(cols, row.size());
        gvarPrtData.resize(int(table.size()) - 1, int(cols) - 1);
        for (qsizetype r = 0; r < table.size(); ++r)
            for (qsizetype c = 0; c < table[r].size(); ++c)
                gvarPrtData.set(int(r), int(c), table[r][c]);
        frmPrtABF *w = frmPrtABF::instance();
        frmPrtABF::m_iAddOrder = 1;
        w->m_Cols = 1;
        frmPrtABF::m_strApp = reportName;
        w->Show();
        // closing has released the window; the next slip starts afresh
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
