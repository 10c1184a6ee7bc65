#include "cashbook/register.h"

#include "cashbook/frmAccountAmends.h"
#include "cashbook/frmAccountE.h"
#include "cashbook/frmAccountVolt.h"
#include "cashbook/frmMoneyAccount.h"
#include "desk/frmCircMain.h"
#include "desk/upcalls.h"
#include "platform/modal.h"
#include "runtime/dialogs/windowkit.h"

#include <memory>

namespace cashbook {

namespace {
// A fresh window at every opening, shown modally unless its loading failed (already reported).
template <class W, class... Args> DetailOpener opener(Args... args)
{
    return [=](frmMoneyAccount *caller, const QStringList &bills) {
        auto w = std::make_unique<W>(caller, args..., bills);
        if (w->loaded())
            platform::runModal(w.get());
    };
}
}

void Register()
{
    upcalls::Get().commands.insert(QStringLiteral("mnuMoney"),
                                   [](frmCircMain *desk) { dialogs::showOwned<frmMoneyAccount>(desk); });
    auto &open = DetailOpeners();
    open[2] = opener<frmAccountVolt>();
    open[3] = opener<frmAccountAmends>(QStringLiteral("Amends"));
    open[4] = opener<frmAccountAmends>(QStringLiteral("Back"));
    open[5] = opener<frmAccountE>(QStringLiteral("Ein"));
    open[6] = opener<frmAccountE>(QStringLiteral("Ecancel"));
    open[7] = opener<frmAccountAmends>(QStringLiteral("Rtn"));
}
}
