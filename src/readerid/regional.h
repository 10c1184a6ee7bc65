#pragma once
// Regional circulation: the loans a reader of this library holds in the other libraries of the
// regional union, shown in the desk's loan grid, and his loans in the whole region counted against
// the regional limit of his reader type. Everything here does nothing while
// basLibCommon::gintHasLendLstAll is 0 (the view qylt_lend_lst_all is missing).
//
// The queries run in the caller's open transaction. A failed query is reported (ShowDbError) and
// rolled back (DbRollback), which ends that transaction.
#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
namespace controls {
class FlexGrid;
}

namespace basLTFunc {

// The text in loan-grid column 10 that marks a regional row.
inline const QString RegionLendTag = QStringLiteral("区域流通");

// Whether the reader type of this library (system parameter 60) takes part in regional circulation:
// 1 yes, 0 no mapping row, -1 the query failed (reported and rolled back).
int RegionTypeMapped(const QString &redrTypeCode);

// One regional loan as a loan-grid row: cells 1 to 14 of vsLend (cell 0, the row number, is the
// grid's), and whether its due date lies before the server date.
struct RegionLendRow {
    QStringList cells;  // 15 entries, index = grid column; [0] empty
    bool overdue = false;
};

// The reader's loans in the other libraries of the region, earliest due first. 1 with rows (possibly
// none), 0 nothing to show (view missing, no mapping), -1 a query failed (reported, rolled back).
// serverDate "yyyy-mm-dd" decides overdue.
int ReadRegionLends(const QString &certId, const QString &redrTypeCode, const QString &serverDate,
                    QList<RegionLendRow> &rows);

// Appends the rows to the loan grid (drawing suspended meanwhile): each row gets its number in column
// 0, the height of row 0 plus 30 twips, white background and black text from column 1 on, red text
// when overdue.
void AppendRegionLends(controls::FlexGrid &vsLend, const QList<RegionLendRow> &rows);

// The reader's loans in the whole region (this library's included) and the maximum he may hold: the
// smaller of the regional limit of his type and the local max_lend_qty (a type missing from
// gvarReaderType counts 0). A regional type without a limit row (or with a null limit) sets no limit.
struct RegionLendQty {
    int count = 0;
    int regionLimit = -1;  // -1 none
    int localMax = 0;
    int maximum() const { return regionLimit < 0 ? localMax : qMin(regionLimit, localMax); }
};
// 1 filled, 0 nothing to show (view missing, no mapping), -1 a query failed (reported, rolled back).
int ReadRegionLendQty(const QString &certId, const QString &redrTypeCode, RegionLendQty &qty);
// "借阅册数(当前/最大)：" count "/" maximum
QString RegionLendQtyText(const RegionLendQty &qty);

// The desk's two procedures. intLoadRegionLend appends the regional rows to vsLend and rewrites the
// counter; it answers 1 when one of the added loans is overdue, else 0 (a failure answers 0).
int intLoadRegionLend(controls::FlexGrid &vsLend, QLabel &lblCurLended, const QString &certId,
                      const QString &redrTypeCode);
// Rewrites lblCurLended with the regional figures; leaves it as it is with nothing to show or a failure.
void pShowRegionLendQty(QLabel &lblCurLended, const QString &certId, const QString &redrTypeCode);

// The regional limit at lending, inside the lend's checking transaction: 0 the lend may go on (view
// missing, no mapping, no limit row, or fewer loans in the region than the limit); 1 refused with
// "E读者已经达到区域流通最大借阅册数" and the checking transaction committed; -1 a query failed
// (reported, rolled back).
int CheckRegionLendLimit(const QString &certId, const QString &redrTypeCode);
}
