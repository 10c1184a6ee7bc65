#include "logs/register.h"

#include "desk/upcalls.h"
#include "logs/basExport.h"

namespace logs {

void Register()
{
    auto &e = upcalls::Get().logs;
    e.SaveSpreadToFile = basExport::SaveSpreadToFile;
    e.ExportGridToAccess = basExport::ExportGridToAccess;
    e.ExportGridToExcel = basExport::ExportGridToExcel;
}
}
