#pragma once
// The current-location restore of returned copies: the listing of the returns in a range and the
// restore of every listed copy in one transaction. No widget is touched here.
#include <QString>
#include <QStringList>
#include <QVector>

namespace maintenance {

// Returns between from and to ("yyyy-mm-ddhh:mm:ss", compared as text); a filter applies only when
// switched on, to the copy's holding location and to the worker who took it back.
struct ReturnRange {
    QString from, to;
    bool byLocation = false;
    QStringList locations;  // codes
    bool byWorker = false;
    QStringList workers;    // worker numbers
};

// Codes as an IN list: each through SqlStr, joined by ",".
QString InList(const QStringList &codes);
// One row per return, in return order: prop_no, bar_code, four times marc_rec_no (title, author, ISBN
// and publisher), call_no, location, cur_loca, marc_rec_no.
QString ReturnListSql(const ReturnRange &range);

// The copy's own holding location.
const QString kOwnLocation = QStringLiteral("999999");

struct RestoreRow {
    QString propNo, marcRecNo;
    QString oldName;  // the current location's name before the restore
    QString newName;
    QString target;   // a location code, or kOwnLocation
};

// The one server call of a restore: every row restored and logged "41006" in the rows' order.
QString RestoreCall(const QVector<RestoreRow> &rows);
// Restores every row, each logged "41006", in one transaction, then "ITJ003". 0 when committed; -1
// when the call or the commit failed: everything is rolled back and reported.
int RestoreCurLoca(const QVector<RestoreRow> &rows);
}
