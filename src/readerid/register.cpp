/*
 * Hooks reader loading, the card mailbox and frmUpLend into the desk's upcall table.
 */
#include "readerid/register.h"

#include "desk/frmCircMain.h"
#include "desk/upcalls.h"
#include "readerid/cardmailbox.h"
#include "readerid/frmUpLend.h"
#include "readerid/readerbox.h"

namespace readerid {

void Register()
{
    upcalls::Registry &r = upcalls::Get();
    upcalls::ReaderId &e = r.readerid;
    e.ReadRedr = ReloadReader;
    e.OpenCardMailbox = [] { OpenCardMailbox(); };
    e.ShowUpLend = [](frmCircMain *desk) { frmUpLend::ShowModal(desk); };
    // Appended rather than assigned, so handlers already in the list keep running.
    r.loaded.append([](frmCircMain *w) { w->AttachReaderBox(); });
}
}
