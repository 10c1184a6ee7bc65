#include "reservations/register.h"

#include "desk/upcalls.h"
#include "reservations/frmBookSeek.h"
#include "reservations/frmPregArri.h"
#include "reservations/pregdesk.h"
#include "returning/handover.h"

namespace reservations {

void Register()
{
    upcalls::Reservations &e = upcalls::Get().reservations;
    e.ShowPregArri = ShowPregArri;
    e.txtPregBookCallNo_Click = txtPregBookCallNo_Click;
    upcalls::Get().commands.insert(QStringLiteral("cmdSeekBook"), [](frmCircMain *) { frmBookSeek::instance()->Open(); });
    upcalls::Get().loaded.append(AttachSearchCell);
    e.HandToReservation = [](frmCircMain *w, returning::ReturnJob &job) {
        return returning::HandToReservation(job, returning::HandOverDesk::fromDesk(w));
    };
    e.HandToFetchRequest = [](frmCircMain *w, returning::ReturnJob &job) {
        return returning::HandToFetchRequest(job, returning::HandOverDesk::fromDesk(w));
    };
}
}
