#include "fines/register.h"

#include "desk/deskglobals.h"
#include "desk/frmCircMain.h"
#include "desk/upcalls.h"
#include "fines/cardintf.h"
#include "fines/frmLendFine.h"
#include "fines/frmVoltFine.h"
#include "readerid/readerrecord.h"
#include "runtime/money.h"
#include "runtime/basLibCommon.h"

using namespace basLibCommon;

namespace fines {

void ShowLendFineFrom(frmCircMain *w, upcalls::FineFrom from)
{
    if (from == upcalls::FineFrom::Transaction) {
        ShowLendFine(w);
        return;
    }
    // The menu reads the debt itself and offers the dialog from 0.10 on.
    QueryResult debt;
    if (DbSelect(QStringLiteral(" SELECT debt_flag FROM reader WHERE cert_id = ") + SqlStr(basZE1Main::gstrCurCertId), debt) < 0) {
        ClearDbError();
        return;
    }
    basZE1Main::gdblCurDebt = Money::of(debt.at(2, 0));
    if (basZE1Main::gdblCurDebt < Money::fromFen(10))
        return;
    ShowLendFine(w);
    if (w)
        w->pShowRedrVoltDebt(basZE1Main::gdblCurDebt.toDouble(), 0);
}

void Register()
{
    upcalls::Get().fines.ShowLendFine = ShowLendFineFrom;
    // The reader loading passes the card it read; the menu's card is the last one read at the desk.
    upcalls::Get().fines.ShowVoltFine = [](frmCircMain *w, upcalls::FineFrom, const QString &card) {
        ShowVoltFine(card.isEmpty() ? basZE1Main::gstrSeekRedrCertId : card, w);
    };
    // A component that cannot reach its agent is made all the same: its payments fail as they are made.
    upcalls::Get().fines.CreateCardIntf = [] { basZE1Main::gobjCardIntf = std::make_unique<CardIntf>(CardIntfAddress()); };
    upcalls::Get().fines.ReleaseCardIntf = [] { basZE1Main::gobjCardIntf.reset(); };
}
}
