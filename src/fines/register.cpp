#include "fines/register.h"

#include "desk/deskglobals.h"
#include "desk/frmCircMain.h"
#include "fines/frmLendFine.h"
#include "readerid/deskcalls.h"
#include "readerid/readerrecord.h"
#include "returning/overdue.h"
#include "runtime/basLibCommon.h"

using namespace basLibCommon;

namespace fines {

// The desk's fine command: the dialog for the current reader when he owes 0.10 or more.
void ShowLendFineCommand(frmCircMain *w)
{
    QueryResult debt;
    if (DbSelect(QStringLiteral(" SELECT debt_flag FROM reader WHERE cert_id = ") + SqlStr(basZE1Main::gstrCurCertId), debt) < 0) {
        ClearDbError();
        return;
    }
    basZE1Main::gdblCurDebt = debt.number(2, 0);
    if (returning::FenOf(debt.at(2, 0)) < 10)
        return;
    ShowLendFine();
    w->pShowRedrVoltDebt(basZE1Main::gdblCurDebt, 0);
}

void Register()
{
    readerid::Calls().ShowLendFine = ShowLendFine;
    frmCircMain::Handlers().commands.insert(QStringLiteral("mnuRetFineDeal"), ShowLendFineCommand);
}
}
