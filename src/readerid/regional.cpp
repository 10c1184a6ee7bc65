/*
 * Adds a reader's loans in the other regional libraries to the desk's loan grid and measures his
 * regional loans against a limit. The functions that read the loan view first test
 * gintHasLendLstAll and then ask RegionTypeMapped, going on only when both allow it.
 * intLoadRegionLend reads the rows, appends them and then rewrites the counter, while
 * CheckRegionLendLimit decides on its own whether a lend may go on. RegionTypeMapped fills the
 * shared gstrSql and gvarResult, so whatever a caller still held there is lost; the other queries
 * fetch into local results.
 */
#include "readerid/regional.h"

#include "controls/flexgrid.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"
#include "runtime/marc/dumpselect.h"

#include <QLabel>

namespace basLTFunc {

using namespace basLibCommon;

namespace {
QString libCode() { return GetSysPara(60).toString(); }

// readRegionLimit and readRegionCount only answer false; the function that called them comes here,
// so one failure is reported and rolled back once.
void reportAndRollback()
{
    RollbackAndReport();
}

// Regional limit of the reader type, -1 when the regional type has no limit row; false on failure.
bool readRegionLimit(const QString &redrTypeCode, int &limit)
{
    QueryResult rows;
    // t1 translates this library's own type code (R_REDR_TYPE_CODE) into the regional
    // REDR_TYPE_CODE, under which t2 holds the limit.
    gstrSql = QStringLiteral(" SELECT t2.limt_lend_qty as limt_lend_qty FROM QYLT_REDR_TYPE_CONTRAST t1, QYLT_REDR_TYPE t2 ")
        + QStringLiteral(" WHERE t1.REDR_TYPE_CODE=t2.REDR_TYPE_CODE AND t1.LIB_CODE=") + SqlStr(libCode())
        + QStringLiteral("   AND t1.R_REDR_TYPE_CODE=") + SqlStr(redrTypeCode);
    if (DbSelect(gstrSql, rows) < 0)
        return false;
    // Records of a QueryResult start at row 2, so this is the first one. A null limit must not
    // turn into 0: -1 lets CheckRegionLendLimit pass, whereas 0 makes it refuse even a first loan.
    limit = rows.recordCount() > 0 && !rows.at(2, 0).isNull() ? qRound(rows.number(2, 0)) : -1;
    return true;
}

bool readRegionCount(const QString &sqlHead, const QString &certId, int &count)
{
    QueryResult rows;
    QString sql = sqlHead + QStringLiteral(" where lib_code_reader = ") + SqlStr(libCode())
        + QStringLiteral("   AND cert_id=") + SqlStr(certId);
    if (DbSelectMarcDump(sql, rows) < 0)
        return false;
    // count(*) yields a row even for a reader without loans, so recordCount needs no test here.
    count = qRound(rows.number(2, 0));
    return true;
}

// Searches the reader types held in memory, with the code in column 0 and the maximum in column 3;
// the first match wins. The 0 for an unknown type carries through maximum(): a regional limit of 5
// beside it still shows 0.
int localMaxLendQty(const QString &redrTypeCode)
{
    const QueryResult &types = basCodeFunc::gvarReaderType;
    for (int row = 2; row < types.recordCount() + 2; ++row)
        if (types.text(row, 0) == redrTypeCode)
            return qRound(types.number(row, 3));
    return 0;
}
}

int RegionTypeMapped(const QString &redrTypeCode)
{
    gstrSql = QStringLiteral("select * from qylt_redr_type_contrast ") + QStringLiteral("  where lib_code = ")
        + SqlStr(libCode()) + QStringLiteral("    and r_redr_type_code = ") + SqlStr(redrTypeCode);
    if (DbSelect(gstrSql, gvarResult) < 0) {
        reportAndRollback();
        return -1;
    }
    return gvarResult.recordCount() > 0 ? 1 : 0;
}

int ReadRegionLends(const QString &certId, const QString &redrTypeCode, const QString &serverDate,
                    QList<RegionLendRow> &out)
{
    out.clear();
    if (!gintHasLendLstAll)
        return 0;
    const int mapped = RegionTypeMapped(redrTypeCode);
    // A -1 was already reported and rolled back inside RegionTypeMapped, so it is passed on
    // without another call of reportAndRollback.
    if (mapped <= 0)
        return mapped;
    const QString lib = SqlStr(libCode());
    // This library's own copies are left out here but counted by readRegionCount, so the counter
    // can exceed the number of rows appended. The inner join also drops a loan whose lib_code_book
    // has no row in qylt_lib_lst.
    QString sql = QStringLiteral(" SELECT L.cert_id,L.prop_no,L.lend_date,L.norm_ret_date,L.marc_rec_no, ")
        + QStringLiteral("        L.bar_code,L.call_no,N.lib_full_name,L.location_name,L.attachment, ")
        + QStringLiteral("        L.price, L.renew_times,L.m_title,L.m_author,L.m_publisher ")
        + QStringLiteral("   FROM qylt_lend_lst_all L,qylt_lib_lst N") + QStringLiteral(" where L.lib_code_book=N.lib_code ")
        + QStringLiteral("   and lib_code_book <> ") + lib + QStringLiteral("   and lib_code_reader = ") + lib
        + QStringLiteral("   AND cert_id=") + SqlStr(certId) + QStringLiteral("  ORDER BY L.norm_ret_date,L.lend_date ");
    QueryResult rows;
    if (DbSelectMarcDump(sql, rows) < 0) {
        reportAndRollback();
        return -1;
    }
    for (int r = 2; r < rows.recordCount() + 2; ++r) {
        RegionLendRow row;
        // Cells follow the grid's columns, not the SELECT list: query column 5 (bar_code) goes to
        // cell 1, column 12 (m_title) to cell 2. Cells 7 and 14 stay empty. Inserting a column
        // into the SELECT shifts the indexes used below.
        row.cells = QStringList(15, QString());
        row.cells[1] = rows.text(r, 5);
        row.cells[2] = rows.text(r, 12);
        row.cells[3] = rows.text(r, 6);
        row.cells[4] = rows.text(r, 2);
        row.cells[5] = rows.text(r, 3);
        row.cells[6] = rows.text(r, 7) + QStringLiteral(" - ") + rows.text(r, 8);
        row.cells[8] = rows.text(r, 13);
        row.cells[9] = rows.text(r, 14);
        row.cells[10] = RegionLendTag;
        row.cells[11] = rows.text(r, 9);
        row.cells[12] = rows.text(r, 10);
        row.cells[13] = rows.text(r, 11);
        // Compared as text, which orders dates correctly only because year, month and day come in
        // that order with fixed widths: "2024-03-09" is before "2024-03-10". Equal texts are not
        // overdue.
        row.overdue = rows.text(r, 3) < serverDate;
        out << row;
    }
    return 1;
}

void AppendRegionLends(controls::FlexGrid &vsLend, const QList<RegionLendRow> &rows)
{
    if (rows.isEmpty())
        return;
    const auto redraw = vsLend.redraw();
    vsLend.setRedraw(controls::FlexGrid::RedrawOff);
    const int last = vsLend.cols() - 1;
    for (const RegionLendRow &row : rows) {
        // The row count before growing is the index of the new row and also its number in column
        // 0: with only row 0 present, the first loan becomes row 1.
        const int r = vsLend.rows();
        vsLend.setRows(r + 1);
        vsLend.setRowHeight(r, vsLend.rowHeight(0) + 30);
        vsLend.setText(r, 0, QString::number(r));
        // Bounded on both sides: a grid with fewer than 15 columns drops the surplus cells, a
        // wider one keeps its extra columns unfilled.
        for (int c = 1; c <= last && c < row.cells.size(); ++c)
            vsLend.setText(r, c, row.cells.at(c));
        if (last >= 1) {
            vsLend.setCell(controls::FlexGrid::CellBackColor, r, 1, r, last, 0xFFFFFF);
            vsLend.setCell(controls::FlexGrid::CellForeColor, r, 1, r, last, row.overdue ? 255 : 0);
        }
    }
    // Puts back the state found on entry instead of switching drawing on, so a caller that had
    // already suspended it stays in control.
    vsLend.setRedraw(redraw);
}

int ReadRegionLendQty(const QString &certId, const QString &redrTypeCode, RegionLendQty &qty)
{
    if (!gintHasLendLstAll)
        return 0;
    const int mapped = RegionTypeMapped(redrTypeCode);
    if (mapped <= 0)
        return mapped;
    RegionLendQty q;
    // The limit is read only when the count succeeded, so at most one failure is pending when it
    // is reported. Filling the local q first leaves the caller's qty untouched on failure.
    if (!readRegionCount(QStringLiteral(" SELECT count(*) ") + QStringLiteral("   FROM qylt_lend_lst_all "), certId,
                         q.count)
        || !readRegionLimit(redrTypeCode, q.regionLimit)) {
        reportAndRollback();
        return -1;
    }
    q.localMax = localMaxLendQty(redrTypeCode);
    qty = q;
    return 1;
}

QString RegionLendQtyText(const RegionLendQty &qty)
{
    return QStringLiteral("借阅册数(当前/最大)：") + QString::number(qty.count) + u'/' + QString::number(qty.maximum());
}

void pShowRegionLendQty(QLabel &lblCurLended, const QString &certId, const QString &redrTypeCode)
{
    RegionLendQty qty;
    if (ReadRegionLendQty(certId, redrTypeCode, qty) == 1)
        lblCurLended.setText(RegionLendQtyText(qty));
}

int intLoadRegionLend(controls::FlexGrid &vsLend, QLabel &lblCurLended, const QString &certId,
                      const QString &redrTypeCode)
{
    if (!gintHasLendLstAll)
        return 0;
    QList<RegionLendRow> rows;
    const int read = ReadRegionLends(certId, redrTypeCode, GetSysInfo(1).toString(), rows);
    if (read <= 0)
        return 0;  // without a mapping the counter keeps the loading's local figures
    // An empty list still gets this far when the type is mapped, because the counter has to change
    // to the regional figures even without rows to add.
    AppendRegionLends(vsLend, rows);
    pShowRegionLendQty(lblCurLended, certId, redrTypeCode);
    for (const RegionLendRow &row : rows)
        if (row.overdue)
            return 1;
    return 0;
}

int CheckRegionLendLimit(const QString &certId, const QString &redrTypeCode)
{
    if (!gintHasLendLstAll)
        return 0;
    const int mapped = RegionTypeMapped(redrTypeCode);
    if (mapped <= 0)
        return mapped;
    int limit = -1, count = 0;
    if (!readRegionLimit(redrTypeCode, limit)
        || !readRegionCount(QStringLiteral("select count(*) from qylt_lend_lst_all "), certId, count)) {
        reportAndRollback();
        return -1;
    }
    // With a limit of 5, a fourth loan on record lets the lend go on and a fifth refuses it. The
    // local maximum plays no part here; it only enters the displayed figure.
    if (limit < 0 || count < limit)
        return 0;
    ShowMsg(QStringLiteral("E读者已经达到区域流通最大借阅册数"));
    // A failed commit is shown, but the answer stays 1: the lend is refused either way.
    if (DbCommitTrans() < 0)
        ShowDbError();
    return 1;
}
}
