#pragma once
// What the reader tab loaders share: the window's reader as a literal, one statement into the
// information grid, and the titles of the copies from the brief-record cache.
#include "iteminfo/tabrules.h"

#include <QString>

namespace readerinfo {

class frmRedrInfo;

// A card state as the card lists show it: "注销", "挂失", "停借", "有效" for any other state.
QString CardStateText(const QString &flag);

namespace tabs {
// The window's own reader as a literal.
QString Cert(const frmRedrInfo *w);

// Where a loader keeps its result besides the grid.
enum class Keep { None, Result };
// Runs the statement into the information grid (tabrules::FillGrid); a statement without rows leaves
// the caption row alone. The number of rows, or -1 after a reported failure.
int Load(frmRedrInfo *w, const QString &sql, const iteminfo::tabrules::Fill &fill, Keep keep);

// The brief records of the record numbers a sub-query selects, in one statement.
void LoadBriefs(const QString &recordSubquery);
// Title and author of a record of the brief cache; empty for a record it lacks.
QString BriefTitle(const QString &recNo);
QString BriefAuthor(const QString &recNo);
}
}
