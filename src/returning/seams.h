#pragma once
// The returning's stand-ins (platform/seams.h): empty members run the folder's own code.
#include "platform/seams.h"

#include <functional>

class frmCircMain;

namespace returning {

struct ReturnJob;

struct ReturningSeams {
    // the return the return box and the single box start (frmCircMain::intRetBook): 0 or -1
    std::function<int(frmCircMain *)> ReturnFromItemBox;
    // the hand-overs after a return (HandToReservation, HandToFetchRequest): a stand-in replaces the
    // hand-over; the reads the return sends ahead for them are left out only when both are stood in
    std::function<int(frmCircMain *, ReturnJob &)> ToReservation;
    std::function<int(frmCircMain *, ReturnJob &)> ToFetchRequest;
};
inline ReturningSeams &Seams() { return platform::seam::folderSeams<ReturningSeams>(); }
}
