#include "printing/register.h"

#include "desk/upcalls.h"
#include "printing/frmFlexPrint.h"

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
}
}
