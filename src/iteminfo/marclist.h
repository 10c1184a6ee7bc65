#pragma once
// The records a search found, as the item window and the open-shelf window list them.
#include <QString>

namespace iteminfo {

// Runs a statement of MARC record numbers under the busy pointer into basBMFunc::gvarMarcNoList and
// reads their brief records by the numbers found; the number found, `onFailure` after a reported failure.
int ListMarcRecords(const QString &sql, int onFailure = 0);
}
