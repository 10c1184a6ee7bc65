#include "printing/printwindows.h"

#include "printing/frmFlexPrint.h"
#include "printing/frmPrtABF.h"
#include "runtime/printtable.h"

#include <QLabel>
#include <QLineEdit>

namespace printing {

PrintWindows &PrintWindowSeams()
{
    static PrintWindows seams;
    return seams;
}

void ShowReport(const QString &report, int simplePrint, const QStringList &captions)
{
    if (const auto &seam = PrintWindowSeams().ShowReport) {
        seam(report, simplePrint, captions);
        return;
    }
    frmFlexPrint::m_iSimplePrint = simplePrint;
    frmFlexPrint::m_strApp = report;
    frmFlexPrint *w = frmFlexPrint::instance();
    for (int i = 0; i < 7; ++i)
        w->lblInfo(i)->setText(captions.value(i));
    frmFlexPrint::ShowReport();
}

void ShowSlip(const upcalls::PrintTable &table, const QString &reportName)
{
    if (const auto &seam = PrintWindowSeams().ShowSlip) {
        seam(table, reportName);
        return;
    }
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
}
}
