// Module rights of the logged-in worker, and the login globals they and the desk read.
#include "runtime/basLibCommon.h"

namespace basLibCommon {

QString gstrWkrEmail, gstrWkrTele, gstrCatalogLevel, gstrBranchId;
bool gblnWkrCode2 = false;
QueryResult gvarUserAuth;
QueryResult gvarUserLoca;
bool gblnDlgOK = false;
QString gstrLoginTime;

// The worker ROOT passes before kind is looked at. Any kind other than 0, 4 and 5 is refused.
bool CheckModuleRight(const QString &rightCode, int kind, bool showMsg)
{
    if (gstrWkrNo == QLatin1String("ROOT"))
        return true;
    switch (kind) {
    case 0:
        // Result rows count from 2, so three records lie in rows 2 to 4; column 0 holds the
        // right's code.
        for (int row = 2; row < gvarUserAuth.recordCount() + 2; ++row)
            if (gvarUserAuth.text(row, 0) == rightCode)
                return true;
        break;
    case 4:
        return true;
    case 5:
        return gblnWkrCode2;
    default:
        break;
    }
    if (showMsg)
        ShowMsg(QStringLiteral("ECM504") + rightCode);
    return false;
}
}
