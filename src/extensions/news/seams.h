#pragma once
// The news centre's stand-ins (platform/seams.h): empty members run the folder's own code.
#include "platform/seams.h"

#include <functional>

namespace news {

struct NewsSeams {
    // the blocking waits of the download queue (news::Wait): a thread sleep of ms
    std::function<void(int ms)> Wait;
};
inline NewsSeams &Seams() { return platform::seam::folderSeams<NewsSeams>(); }
}
