#pragma once
// The current-location restore (还书上架书刊当前所在地恢复处理) timed on the large library: the returns of
// the busiest day of the 30 days before today and of the whole 30 days listed and restored to their
// holding locations through the window's own controls; every run checked, the library left as it was.
#include "benchdesk.h"
#include "windowbench.h"

#include <QDate>

namespace bench {

// The case on a desk that is up: answers 0, or 2 when it could not run or a run did not do its work.
int RestoreCase(Desk &desk, Sql &sql, const QDate &today, const WindowOptions &o);
// The case alone (zovi_bench --restore).
int RunRestoreBench(const WindowOptions &o);
}
