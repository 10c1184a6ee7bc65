#pragma once
// The reservations' stand-ins (platform/seams.h): empty members run the folder's own code.
#include "platform/seams.h"

#include <QString>
#include <functional>

class frmCircMain;

namespace reservations {

struct ReservationSeams {
    // the reader's list loaded again after a reservation is stored (LoadRedrPregList): 0 or -1
    std::function<int(frmCircMain *)> ReloadPregList;
    // the placing at one location that the choice's OK starts (intPregBook in placing mode): 0 or -1
    std::function<int(frmCircMain *, const QString &callNo, const QString &location)> PlaceFromChoice;
};
inline ReservationSeams &Seams() { return platform::seam::folderSeams<ReservationSeams>(); }
}
