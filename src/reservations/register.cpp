/*
 * Hooks the reservation functions into the desk's upcall table, so the desk can start them through
 * its entries, its command names and its list of load callbacks. Register belongs to start-up and
 * should run once: a second call would append the load callbacks again.
 */
#include "reservations/register.h"

#include "desk/frmCircMain.h"
#include "desk/unownedwindow.h"
#include "desk/upcalls.h"
#include "reservations/frmBookSeek.h"
#include "reservations/frmPregArri.h"
#include "reservations/frmPregBrowse.h"
#include "reservations/pregdesk.h"
#include "reservations/preglist.h"
#include "dialogs/windowkit.h"

#include <QPushButton>

namespace reservations {

void Register()
{
    upcalls::Reservations &e = upcalls::Get().reservations;
    e.ShowPregArri = ShowPregArri;
    // LoadRedrPregList reports failure as a negative number; this entry turns that into true for
    // failure.
    e.LoadRedrPregList = [](frmCircMain *w) { return LoadRedrPregList(w) < 0; };
    upcalls::Get().loaded.append([](frmCircMain *w) {
        QObject::connect(w->cmdPregCancel, &QPushButton::clicked, w, [w] { CancelSelectedPregs(w); });
    });
    upcalls::Get().commands.insert(QStringLiteral("mnuPregShelf"), [](frmCircMain *desk) {
        dialogs::present(desk::unownedWindow<frmPregBrowse>(desk));
    });
    e.txtPregBookCallNo_Click = txtPregBookCallNo_Click;
    upcalls::Get().commands.insert(QStringLiteral("cmdSeekBook"), [](frmCircMain *) { frmBookSeek::instance()->Open(); });
    upcalls::Get().loaded.append(AttachSearchCell);
}
}
