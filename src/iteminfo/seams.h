#pragma once
// The item information's stand-ins (platform/seams.h): empty members run the folder's own code.
#include "platform/seams.h"

#include <QHash>
#include <QString>
#include <functional>

namespace iteminfo {

class frmBookInfo;

struct ItemInfoSeams {
    // a tab's loader by tab key (tabloaders.h); a key not in it takes the window's own
    QHash<QString, std::function<int(frmBookInfo *)>> Loaders;
};
inline ItemInfoSeams &Seams() { return platform::seam::folderSeams<ItemInfoSeams>(); }
}
