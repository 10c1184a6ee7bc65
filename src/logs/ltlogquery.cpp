/*
 * Builds the SQL text of the lending and return log and words a loan's flags; nothing is run here.
 * LTLogSql picks one of two column lists by returnLog, while LTLogRecNoSql selects just record
 * numbers, and both append periodAndFilters so that period, location and worker are worded once.
 * The enums in the header count the columns of these lists from 0, so adding or moving a column
 * means changing them too.
 */
#include "logs/ltlogquery.h"

#include "runtime/basLibCommon.h"

using basLibCommon::SqlStr;

namespace logs {

namespace {
// An empty list gives an empty text, and IN () is not valid SQL, so the callers test isEmpty()
// before they add the clause.
QString quoted(const QStringList &codes)
{
    QStringList out;
    for (const QString &c : codes)
        out << SqlStr(c);
    return out.join(u',');
}

// The same column carries both period limits, so a return log finds a loan by the day it came
// back, however long ago it was lent.
QString dateColumn(const LTLogQuery &q)
{
    return q.returnLog ? QStringLiteral("lend_hist.ret_date") : QStringLiteral("lend_hist.lend_date");
}

// The text starts with AND, so the statement it is added to must already have a WHERE condition.
// withTypes may be true only where the reader table is joined.
QString periodAndFilters(const LTLogQuery &q, bool withTypes)
{
    QString sql = QStringLiteral(" AND    ") + dateColumn(q) + QStringLiteral(" >= ") + SqlStr(q.from)
        + QStringLiteral(" AND    ") + dateColumn(q) + QStringLiteral(" <= ") + SqlStr(q.to);
    // A null ret_date already fails the two comparisons above, so leaving this out when withTypes
    // is false does not widen the selection.
    if (q.returnLog && withTypes)
        sql += QStringLiteral(" AND    lend_hist.ret_date is not null ");
    if (!q.locations.isEmpty()) {
        // the return log always goes by the copy's own location
        const bool atLoan = q.byLoanLocation && !q.returnLog;
        // The locations go in as they stand because the field already holds quoted codes; passing
        // them through quoted() would quote them twice.
        sql += (atLoan ? QStringLiteral(" AND lend_hist.location_f IN (") : QStringLiteral(" AND item.location IN ("))
            + q.locations + u')';
    }
    if (!q.workers.isEmpty())
        sql += (q.returnLog ? QStringLiteral(" AND lend_hist.ret_wkr IN (") : QStringLiteral(" AND lend_hist.resp_wkr IN ("))
            + quoted(q.workers) + u')';
    // LTLogRecNoSql has no reader table in its FROM, so this condition would make its statement
    // fail; withTypes keeps it out there.
    if (withTypes && !q.readerTypes.isEmpty())
        sql += QStringLiteral(" AND reader.redr_type_code IN (") + quoted(q.readerTypes) + u')';
    return sql;
}
}

// The nulls keep the places of columns the list fills from the records: a month's loans are millions
// of values, and each one sent is one read and kept.
QString LTLogSql(const LTLogQuery &q)
{
    // The inner joins drop a loan whose copy or reader row is gone, while the left join keeps one
    // without a marc record and leaves its title fields null. excd_days comes in at field 5 and
    // moves the copy number and barcode one place on; the record number is field 8 in both logs.
    if (q.returnLog)
        return QStringLiteral(" SELECT lend_hist.cert_id_f, reader.name, reader.dept, lend_hist.lend_date, lend_hist.ret_date, "
                              "        lend_hist.excd_days, lend_hist.prop_no_f, item.bar_code, item.marc_rec_no, null, null,"
                              "        null, item.call_no, item.location, lend_hist.location_f, lend_hist.resp_wkr, "
                              "        lend_hist.code1, lend_hist.ret_wkr, lend_hist.code2, lend_hist.rule_no_f, reader.code08, "
                              "        lend_hist.preg_flag, lend_hist.rele_flag, lend_hist.copy_flag, "
                              "        marc.m_title, marc.m_author, marc.m_isbn, marc.m_publisher "
                              " FROM   lend_hist JOIN item ON lend_hist.prop_no_f = item.prop_no "
                              " LEFT JOIN marc ON marc.marc_rec_no = item.marc_rec_no "
                              " JOIN reader ON lend_hist.cert_id_f = reader.cert_id "
                              " WHERE  1 = 1 ")
            + periodAndFilters(q, true) + QStringLiteral(" ORDER BY lend_hist.ret_date ");
    // The join type is the whole openOnly filter: the inner join drops loans without a matching
    // lend_lst row, the left join keeps them with a null norm_ret_date.
    const QString join = q.openOnly ? QStringLiteral(" JOIN lend_lst ON ") : QStringLiteral(" LEFT JOIN lend_lst ON ");
    // The match takes reader, copy and lend date together, so an earlier loan of the same copy to
    // the same reader does not pick up the due date of the present one. ORDER BY uses the alias
    // colLend, so the two must be renamed together.
    return QStringLiteral(" SELECT lend_hist.cert_id_f, reader.name, reader.dept, lend_hist.lend_date as colLend, lend_hist.ret_date,"
                          "        lend_hist.prop_no_f, item.bar_code, null, item.marc_rec_no, null, null,"
                          "        item.price, item.call_no, item.location, lend_hist.location_f, lend_hist.resp_wkr, "
                          "        lend_hist.code1, lend_hist.rule_no_f, reader.code08, lend_hist.preg_flag, lend_hist.rele_flag, "
                          "        lend_hist.copy_flag, lend_lst.norm_ret_date,"
                          "        marc.m_title, marc.m_author, marc.m_isbn, marc.m_publisher"
                          " FROM   lend_hist JOIN item ON lend_hist.prop_no_f = item.prop_no "
                          " LEFT JOIN marc ON marc.marc_rec_no = item.marc_rec_no "
                          " JOIN reader ON lend_hist.cert_id_f = reader.cert_id ")
        + join
        + QStringLiteral("lend_hist.cert_id_f = lend_lst.cert_id"
                         " and    lend_hist.prop_no_f = lend_lst.prop_no"
                         " and    lend_hist.lend_date like lend_lst.lend_date"
                         " WHERE  1 = 1 ")
        + periodAndFilters(q, true) + QStringLiteral(" ORDER BY colLend ");
}

// Reader types and openOnly are not applied here, so the result can hold more record numbers than
// the main statement returns, which does no harm where it just limits a further lookup.
QString LTLogRecNoSql(const LTLogQuery &q)
{
    return QStringLiteral(" SELECT distinct item.marc_rec_no FROM   lend_hist,item  WHERE  lend_hist.prop_no_f = item.prop_no ")
        + periodAndFilters(q, false);
}

// The three flags become one three-digit key. "1", "0" and a blank give "100", hence 预约; two flags
// set, as in "110", match no case and give the empty text.
QString LoanKind(const QString &preg, const QString &rele, const QString &copy)
{
    // Going through toInt makes a blank, empty or non-numeric flag count as 0, so old rows with
    // unset flags still read as 普通.
    auto n = [](const QString &v) { return QString::number(v.trimmed().toInt()); };
    const QString key = n(preg) + n(rele) + n(copy);
    if (key == QLatin1String("000"))
        return QStringLiteral("普通");
    if (key == QLatin1String("100"))
        return QStringLiteral("预约");
    if (key == QLatin1String("010"))
        return QStringLiteral("委托");
    if (key == QLatin1String("001"))
        return QStringLiteral("复印");
    return {};
}
}
