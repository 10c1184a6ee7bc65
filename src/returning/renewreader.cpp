/*
 * Builds the statements that find a copy's loan, its reader and his current card in one locked
 * row, and judges the card and the reader's violations from the rows read. The loan row must pass
 * through ApplyRenewReaderType before CardRefusal, because until then the reader-type columns hold
 * only placeholders. The violation rows go through EndExpiredSuspensions, and the flags it changes
 * in memory decide what the grid lists and what the caller counts for StoreVoltCount. Nothing here
 * begins or ends a transaction: the row locks last until the caller commits, and on -1 the caller
 * must roll back. SELECT lists and column enums are tied by position alone, so they must change
 * together.
 */
#include "returning/renewreader.h"

#include "controls/flexgrid.h"
#include "desk/frmCircMain.h"
#include "desk/readerfieldcode.h"
#include "readerid/readerviolations.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"

using namespace basLibCommon;

namespace renewal {

QString LoanReaderColumns()
{
    return QStringLiteral(" SELECT reader.cert_id, "
                          "        reader.redr_type_code, "
                          "        reader.lend_grd, "
                          "        reader.id_card, "
                          "        reader.name, "
                          "        reader.dept, "
                          "        reader.sex, "
                          "        reader.volt_flag, "
                          "        reader.debt_flag, "
                          "        reader.total_lend_qty, "
                          "        reader.year_lend_qty, "
                          "        reader.redr_flag, "
                          "        reader.redr_del_day, ");
}

// The join gives one row per card not cancelled, and callers read only the first, so the sort
// picks the card. With flags 2, 3 and 1 the order is 1, 3, 2; a plain descending sort would put 3
// ahead of the valid card. A reader whose cards are all cancelled yields no row, just like a copy
// without a loan. With nowait, a row held by another session fails the query at once instead of
// blocking the desk.
QString LoanReaderSource(const QString &propNo)
{
    // The current card is the valid one, then the highest state, then the latest issued.
    return QStringLiteral("   FROM reader_cert, reader, lend_lst"
                          "  WHERE lend_lst.prop_no = ")
        + SqlStr(propNo)
        + QStringLiteral("    AND reader.cert_id = lend_lst.cert_id "
                         "    AND reader_cert.cert_id = reader.cert_id"
                         "    AND reader_cert.cert_flag <> '0'"
                         "  ORDER BY CASE WHEN reader_cert.cert_flag = '1' THEN 0 ELSE 1 END,"
                         "           reader_cert.cert_flag desc, reader_cert.oper_date desc"
                         " FOR UPDATE nowait");
}

QString LoanReaderQuery(const QString &propNo, const QVector<RedrInfoField> &fields)
{
    // The four repeated reader.sex columns only hold places 13 to 16, so that the card barcode
    // lands on 17 as LrCardBarcode expects. ApplyRenewReaderType overwrites 14 to 16 later.
    QString sql = LoanReaderColumns()
        + QStringLiteral("        reader.sex, "
                         "        reader.sex, "
                         "        reader.sex, "
                         "        reader.sex, "
                         "        reader_cert.redr_cert_id, "
                         "        reader_cert.cert_flag, "
                         "        reader_cert.bgn_date, "
                         "        reader_cert.end_date,"
                         "        lend_lst.lend_date, "
                         "        lend_lst.norm_ret_date, "
                         "        lend_lst.renew_date, "
                         "        lend_lst.renew_times, "
                         "        lend_lst.asback_date, "
                         "        lend_lst.asback_times, "
                         "        lend_lst.rule_no_f,"
                         "        reader.r_dep_id, "
                         "        reader.password, "
                         "        lend_lst.attachment");
    // Field i lands in column 30 + i, so element 1 becomes LrFirstField (31). A list of size 0 or
    // 1 adds no column.
    for (int i = 1; i < fields.size(); ++i) {
        sql += QStringLiteral(", ");
        sql += readerfields::ReaderFieldColumn(fields.at(i).Code);
    }
    return sql + LoanReaderSource(propNo);
}

void ApplyRenewReaderType(QueryResult &row, const QueryResult &readerTypes)
{
    // A type that is not found leaves typeRow here, so the three columns become empty and
    // CardRefusal skips the validity dates for that reader.
    int typeRow = readerTypes.recordCount() + 2;  // the spare empty row
    for (int r = 2; r < readerTypes.recordCount() + 2; ++r) {
        if (readerTypes.text(r, 0) == row.text(2, LrRedrType)) {
            typeRow = r;
            break;
        }
    }
    row.set(2, LrChkValidity, readerTypes.at(typeRow, 2));
    row.set(2, LrMaxLendQty, readerTypes.at(typeRow, 3));
    row.set(2, LrMaxDebtAmt, readerTypes.at(typeRow, 4));
}

// The order decides which refusal is shown when several apply: deregistration comes before the
// card's state, and the state before the validity dates.
QString CardRefusal(const QueryResult &row, const QString &today)
{
    if (row.text(2, LrRedrFlag) == QLatin1String("0"))
        return QStringLiteral("ELT102") + row.text(2, LrRedrDelDay);
    const QString flag = row.text(2, LrCertFlag);
    if (flag == QLatin1String("3"))
        return QStringLiteral("ELT173");
    if (flag == QLatin1String("2")) {
        // The answer goes into the shared gvarResult, so whatever a caller kept there is replaced.
        DbSelect(QStringLiteral("SELECT lose_date FROM cert_loss WHERE redr_cert_id=") + SqlStr(row.text(2, LrCardBarcode)),
                 gvarResult);
        return QStringLiteral("ELT104") + gvarResult.text(2, 0);
    }
    const QString bgn = row.text(2, LrBgnDate), end = row.text(2, LrEndDate);
    // The dates are compared as text, which follows the calendar only while both sides are written
    // yyyy-mm-dd. With today 2024-05-10, an end of 2024-05-10 passes and 2024-05-09 is refused; an
    // empty end date sorts before today and is refused too.
    if (row.text(2, LrChkValidity) == QLatin1String("1") && (end < today || bgn > today))
        return QStringLiteral("ELT105") + u'(' + bgn + u'-' + end + u')';
    return QString();
}

QString OpenViolationsQuery(const QString &certId)
{
    return QStringLiteral(" SELECT reader_volt_lst.cert_id, "
                          "        reader_volt_lst.punish_date,"
                          "        reader_volt_lst.volt_code,"
                          "        reader_volt_lst.prop_no,"
                          "        reader_volt_lst.location_f,"
                          "        reader_volt_lst.real_fine_amt,"
                          "        reader_volt_lst.fine_date,"
                          "        reader_volt_lst.bill_no,"
                          "        reader_volt_lst.froz_end_date,"
                          "        reader_volt_lst.volt_deal_flag,"
                          "        reader_volt_lst.resp_wkr,"
                          "        reader_volt_lst.remark"
                          "   FROM reader_volt_lst"
                          "  WHERE cert_id=")
        + SqlStr(certId) + QStringLiteral("    AND reader_volt_lst.volt_deal_flag <> '0' FOR UPDATE nowait ");
}

// Works on the rows of OpenViolationsQuery while they are still locked. Flags 1, 3 and 2 with all
// end dates past become 0, 2 and 2, so the caller then counts two open violations.
int EndExpiredSuspensions(QueryResult &rows, const QString &today, const QString &logCertId)
{
    for (int r = 2; r < rows.recordCount() + 2; ++r) {
        const QString flag = rows.text(r, VDealFlag);
        const QString end = rows.text(r, VFrozEnd);
        // A suspension ending today still runs, since only an earlier date counts as ended.
        if (!readerid::ReadableEndDate(end) || !(end < today))
            continue;
        QString newFlag;
        if (flag == QLatin1String("1"))
            newFlag = QStringLiteral("0");
        else if (flag == QLatin1String("3"))
            newFlag = QStringLiteral("2");
        else
            continue;
        // The flag changes in memory before the database call, so after -1 the rows may be ahead
        // of what is stored and should not be used further.
        rows.set(r, VDealFlag, newFlag);
        // The new flag is the tenth of twelve arguments, in the same order as the columns of
        // OpenViolationsQuery.
        gstrSql = QStringLiteral("LT_UPD_reader_volt_lst ") + SqlStr(rows.text(r, VCertId)) + u','
            + SqlStr(rows.text(r, VPunishDate)) + QStringLiteral(",NULL,NULL,NULL,NULL,NULL,NULL,NULL,")
            + SqlStr(newFlag) + QStringLiteral(",NULL,NULL");
        if (LIB_DB_CallProc(gstrSql) < 0)
            return -1;
        // A failed log entry also returns -1, so the caller's rollback takes back the flag update
        // with it.
        if (WriteOperLog(QStringLiteral("42010"), QString(), QString(), logCertId,
                         basCodeFunc::GetVoltName(rows.text(r, VCode)),
                         newFlag == QLatin1String("0") ? QStringLiteral("已处理") : QStringLiteral("2"),
                         QStringLiteral("0"))
            < 0)
            return -1;
    }
    return 0;
}

QString VoltStateText(const QString &flag)
{
    if (flag == QLatin1String("1"))
        return QStringLiteral("停借");
    if (flag == QLatin1String("2"))
        return QStringLiteral("交款");
    if (flag == QLatin1String("3"))
        return QStringLiteral("交款并停借");
    return QString();
}

int FillVoltGrid(controls::FlexGrid &grid, const QueryResult &rows)
{
    // Row 0 stays as the heading, which is why the count returned at the end is rows minus one.
    grid.setRows(1);
    for (int r = 2; r < rows.recordCount() + 2; ++r) {
        const QString flag = rows.text(r, VDealFlag);
        if (flag == QLatin1String("0"))
            continue;
        const int g = grid.rows();
        grid.setRows(g + 1);
        grid.setText(g, 1, VoltStateText(flag));
        grid.setText(g, 2, rows.text(r, VPunishDate));
        grid.setText(g, 3, basCodeFunc::GetVoltName(rows.text(r, VCode)));
        static const int cells[][2] = {{4, VPropNo},  {5, VLocation}, {6, VFineAmt}, {7, VFineDate},
                                       {8, VBillNo},  {9, VFrozEnd},  {10, VRespWkr}, {11, VRemark}};
        // A grid with fewer columns simply shows less: with 10 columns, the cells for 10 and 11
        // are left out.
        for (const auto &cell : cells)
            if (cell[0] < grid.cols())
                grid.setText(g, cell[0], rows.text(r, cell[1]));
    }
    return grid.rows() - 1;
}

QString VoltCountCall(const QString &certId, int count)
{
    QString sql = QStringLiteral(" LT_UPD_reader_new ") + SqlStr(certId);
    // A count of 2 gives sixteen NULLs, then 2, then fourteen NULLs. The position alone tells the
    // procedure which column is meant, so the total of 31 must stay.
    for (int i = 1; i <= 31; ++i)
        sql += u',' + (i == 17 ? QString::number(count) : QStringLiteral("NULL"));
    return sql;
}

// checkReader calls this in the transaction that ended the suspensions, so the count and the
// violation rows are committed together.
int StoreVoltCount(const QString &certId, int count)
{
    gstrSql = VoltCountCall(certId, count);
    return LIB_DB_CallProc(gstrSql);
}

QString PreRegisteredLossQuery(const QString &certId)
{
    return QStringLiteral(" select cert_id from lost_recoup_lst ") + QStringLiteral(" where cert_id = ") + SqlStr(certId)
        + QStringLiteral(" and RECOUP_TYPE = '4'");
}

// Sends the same statement text that checkReader sends ahead with its commit, and reads into a
// local result, so gvarResult stays untouched.
int HasPreRegisteredLoss(const QString &certId)
{
    QueryResult r;
    if (DbSelect(PreRegisteredLossQuery(certId), r) < 0)
        return -1;
    return r.recordCount() > 0 ? 1 : 0;
}
}
