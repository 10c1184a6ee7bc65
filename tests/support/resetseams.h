#pragma once
// Every folder's stand-ins back to empty, so that each folder's own code runs: DbTest (and so DeskTest)
// calls it before and after each case, and so does every plain fixture that fills one.
#include "platform/seams.h"

namespace testsupport {
inline void ResetSeams()
{
    platform::seam::resetFolderSeams();
}
}
