#include "printing/register.h"

#include "desk/upcalls.h"
#include "printing/printwindows.h"

namespace printing {

void Register()
{
    // the desk's own reports and slips
    upcalls::Get().printing.ShowReport = ShowReport;
    upcalls::Get().printing.ShowSlip = ShowSlip;
}
}
