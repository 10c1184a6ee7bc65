#pragma once
// What the location chooser hands back to the statistics and log windows.
#include <QString>

namespace basStat {
extern QString gstrSelLocaList;   // quoted location codes joined by ","
extern QString gstrSelLocaNames;  // their names, for captions

// The code of the first location in the cached location table (ordered by name) whose name is
// exactly name; "" when none has it. Reads no database.
QString GetLocationCode(const QString &name);
}
