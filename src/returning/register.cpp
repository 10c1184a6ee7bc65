/*
 * Connects the desk's return and renewal entries to the window's own member functions.
 */
#include "returning/register.h"

#include "desk/frmCircMain.h"
#include "desk/upcalls.h"

namespace returning {

void Register()
{
    upcalls::Registry &r = upcalls::Get();
    upcalls::Returning &e = r.returning;
    e.RetBook = [](frmCircMain *w) { return w->intRetBook(); };
    e.RenewBook = [](frmCircMain *w) { return w->intRenewBook(); };
    e.RenewRedrBook = [](frmCircMain *w) { return w->intRenewRedrBook(); };
    // Appended, not assigned, so callbacks already in the list stay.
    r.loaded.append([](frmCircMain *w) { w->AttachItemBoxes(); });
}
}
