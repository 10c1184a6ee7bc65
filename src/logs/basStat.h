#pragma once
// What the location chooser hands back to the statistics and log windows.
#include <QString>

namespace basStat {
extern QString gstrSelLocaList;   // quoted location codes joined by ","
extern QString gstrSelLocaNames;  // their names, for captions
}
