#pragma once
// The lending's stand-ins (platform/seams.h): empty members run the folder's own code.
#include "platform/seams.h"

#include <functional>

class frmCircMain;

namespace lending {

struct LendingSeams {
    // the lend the lend box and the single box start (frmCircMain::intLendBook): 0 or -1
    std::function<int(frmCircMain *)> LendFromItemBox;
};
inline LendingSeams &Seams() { return platform::seam::folderSeams<LendingSeams>(); }
}
