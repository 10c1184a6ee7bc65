#pragma once
// The logs' stand-ins (platform/seams.h): empty members run the folder's own code.
#include "platform/seams.h"

#include <QString>
#include <functional>

namespace logs {

struct LogSeams {
    // the location chooser (basStat::ChooseLocations), which sets basStat's choice and gblnDlgOK
    std::function<void(const QString &preset, const QString &operType)> ChooseLocations;
};
inline LogSeams &Seams() { return platform::seam::folderSeams<LogSeams>(); }
}
