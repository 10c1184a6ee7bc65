// Transport, losses, violations, processing steps, transfers and overdue fines of the record's copies.
#include "controls/flexgrid.h"
#include "iteminfo/frmBookInfo.h"
#include "iteminfo/tabloaders.h"
#include "iteminfo/tabrules.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLTMoreCodes.h"
#include "runtime/basLibCommon.h"
#include "runtime/db.h"
#include "runtime/money.h"

using controls::FlexGrid;
using namespace iteminfo::tabrules;

namespace iteminfo {

namespace {
// These eight fields fill grid columns 1 to 8, so a statement's own first field is result field 8
// and grid column 9. The text ends in a comma: more fields must follow, and the FROM clause must
// name both item and reader.
const QString kCopyReader = QStringLiteral(
    "SELECT item.call_no, item.prop_no, item.bar_code, item.location, reader.cert_id, reader.name, reader.dept, "
    "reader.occupation, ");

// Opens the WHERE clause, so further conditions must begin with AND. The column name goes in as
// written and has to be a literal from the code; only the record number passes through SqlStr.
QString record(const frmBookInfo *w, const char *column)
{
    return QStringLiteral(" WHERE %1 = %2").arg(QLatin1String(column), basLibCommon::SqlStr(w->m_strMarcNo));
}

// Only the exact text "0" gives the first caption. An empty or unknown code gives the second, so a
// missing flag reads as the finished state.
QString ZeroOrElse(const QString &code, const char *zero, const char *other)
{
    return QString::fromUtf8(code == QLatin1String("0") ? zero : other);
}
}

int ShowPageTransport(frmBookInfo *w)
{
    Fill fill;
    fill.shownFields = 14;
    // Result fields count from 0 and grid columns from 1, so field 3 (book_flag) belongs in column
    // 4. The campus lines read their code from the cell they overwrite, so the plain field values
    // must be in the grid before this rule runs.
    fill.rule = [](FlexGrid *g, int row, const QueryResult &res, int rec) {
        g->setText(row, 4, ZeroOrElse(res.text(rec, 3), "未接收", "已接收"));
        LocationCell(g, row, 7);
        LocationCell(g, row, 10);
        for (int c : {11, 12})
            g->setText(row, c, basLTMore::GetCampusField(g->text(row, c), 0));
        // The list alternates code and caption, so a new batch type needs both: "3" becomes
        // "委托到书物流".
        g->setText(row, 13, CodeText(res.text(rec, 12), {"1", "新书上架物流", "2", "预约到书物流", "3", "委托到书物流", "4", "还书回库物流"},
                                     res.text(rec, 12)));
        g->setText(row, 14, ZeroOrElse(res.text(rec, 13), "未完成", "已完成"));
    };
    // The joins are inner ones, so a copy that was never in a transport batch gives no row. The
    // rows of one copy stay together, its latest sending first.
    return FillGrid(w->vsInfo,
                    QStringLiteral("SELECT b.prop_no, c.bar_code, b.batch_no, b.book_flag, b.send_date, b.send_oper, "
                                   "b.send_loca, b.rece_date, b.rece_oper, b.rece_loca, a.source_campus, "
                                   "a.target_campus, a.batch_type, a.batch_flag "
                                   "FROM transport_batch a, transport_detl b, indi_acct c")
                        + record(w, "c.marc_rec_no")
                        + QStringLiteral(" AND a.batch_no = b.batch_no AND b.prop_no = c.prop_no "
                                         "order by b.prop_no,b.send_date desc,b.rece_date desc"),
                    fill);
}

int ShowPageLostInfo(frmBookInfo *w)
{
    Fill fill;
    fill.shownFields = 19;
    fill.rule = [](FlexGrid *g, int row, const QueryResult &res, int rec) {
        LocationCell(g, row, 4);
        BlankCell(g, row, 9);
        // Field 14 is recoup_type, counted after the eight shared fields and six of the
        // statement's own. The cell gets its caption, while the colour is decided by the raw code:
        // type "4" turns the row's text red.
        const QString type = res.text(rec, 14);
        g->setText(row, 15, RecoupTypeText(type));
        PaintText(g, row, 0, type == QLatin1String("4") ? kRed : kBlack);
    };
    // CopyFilter's text lands between the last condition and ORDER BY, so it has to be empty or
    // bring its own AND.
    return FillGrid(w->vsInfo,
                    kCopyReader
                        + QStringLiteral("lost_recoup_lst.recoup_date, lost_recoup_lst.src_price, "
                                         "lost_recoup_lst.tech_fee, lost_recoup_lst.serv_fee, "
                                         "lost_recoup_lst.real_recoup_amt, lost_recoup_lst.bill_no, "
                                         "lost_recoup_lst.recoup_type, lost_recoup_lst.recoup_flag, "
                                         "lost_recoup_lst.resp_wkr, lost_recoup_lst.remark, reader.code08 "
                                         "FROM lost_recoup_lst, item, reader")
                        + record(w, "item.marc_rec_no")
                        + QStringLiteral(" AND lost_recoup_lst.prop_no = item.prop_no AND reader.cert_id = "
                                         "lost_recoup_lst.cert_id")
                        + CopyFilter(w) + QStringLiteral(" ORDER BY lost_recoup_lst.recoup_date"),
                    fill);
}

int ShowPageVoltInfo(frmBookInfo *w)
{
    // Without a record number no statement is sent, and the grid keeps what the caller put there.
    if (w->m_strMarcNo.isEmpty())
        return 0;
    Fill fill;
    fill.shownFields = 18;
    fill.rule = [](FlexGrid *g, int row, const QueryResult &res, int rec) {
        LocationCell(g, row, 4);
        // The name replaces the code in the same cell, so the code can't be read from column 9
        // afterwards.
        g->setText(row, 9, basCodeFunc::GetVoltName(g->text(row, 9)));
        BlankCell(g, row, 10);
        const QString flag = res.text(rec, 14);
        g->setText(row, 15, VoltDealText(flag, flag));
        // The colour follows the raw deal flag: "0" is black, "1" to "3" red, "4" to "7" navy.
        // Another value leaves the text colour as it was, so a new flag needs a branch here.
        if (flag == QLatin1String("0"))
            PaintText(g, row, 0, kBlack);
        else if (flag == QLatin1String("1") || flag == QLatin1String("2") || flag == QLatin1String("3"))
            PaintText(g, row, 0, kRed);
        else if (flag == QLatin1String("4") || flag == QLatin1String("5") || flag == QLatin1String("6")
                 || flag == QLatin1String("7"))
            PaintText(g, row, 0, kNavy);
    };
    return FillGrid(w->vsInfo,
                    kCopyReader
                        + QStringLiteral("reader_volt_lst.volt_code, reader_volt_lst.punish_date, "
                                         "reader_volt_lst.real_fine_amt, reader_volt_lst.bill_no, "
                                         "reader_volt_lst.fine_date, reader_volt_lst.froz_end_date, "
                                         "reader_volt_lst.volt_deal_flag, reader_volt_lst.resp_wkr, "
                                         "reader_volt_lst.remark, reader.code08 FROM reader_volt_lst, item, reader")
                        + record(w, "item.marc_rec_no")
                        + QStringLiteral(" AND reader_volt_lst.prop_no = item.prop_no AND reader.cert_id = "
                                         "reader_volt_lst.cert_id ORDER BY item.call_no, item.location"),
                    fill);
}

int ShowPageOperateInfo(frmBookInfo *w)
{
    Fill fill;
    fill.shownFields = 13;
    // Column 5 takes its name from field 4 (deal_type_code) and column 9 from field 8
    // (source_state). The result is read, not the cell, so the order of these lines doesn't
    // matter.
    fill.rule = [](FlexGrid *g, int row, const QueryResult &res, int rec) {
        LocationCell(g, row, 4);
        g->setText(row, 5, basCodeFunc::GetMaintTypeName(res.text(rec, 4)));
        g->setText(row, 7, ZeroOrElse(res.text(rec, 6), "处理中", "处理结束"));
        g->setText(row, 9, basCodeFunc::GetBookStatName(res.text(rec, 8)));
    };
    // A step is listed only if its batch is found in deal_batch_lst, because the flag for column 7
    // comes from there.
    return FillGrid(w->vsInfo,
                    QStringLiteral("SELECT indi_acct.call_no, indi_acct.prop_no, indi_acct.bar_code, "
                                   "indi_acct.dis_location, deal_log.deal_type_code, deal_log.deal_batch_no, "
                                   "deal_batch_lst.deal_stat_flag, deal_log.log_date, deal_log.source_state, "
                                   "deal_log.fee, deal_log.book_target, deal_log.resp_wkr, deal_log.remark "
                                   "FROM indi_acct, deal_log, deal_batch_lst")
                        + record(w, "indi_acct.marc_rec_no")
                        + QStringLiteral(" AND deal_log.prop_no = indi_acct.prop_no AND deal_log.deal_batch_no = "
                                         "deal_batch_lst.deal_batch_no ORDER BY indi_acct.dis_location, "
                                         "deal_log.deal_type_code, deal_batch_lst.deal_stat_flag"),
                    fill);
}

int ShowPageAdjustInfo(frmBookInfo *w)
{
    Fill fill;
    fill.shownFields = 11;
    // Columns 6 and 7 are the places before and after the transfer, columns 8 and 9 the book
    // states before and after it. Both pairs depend on the field order of the SELECT, so moving a
    // field means moving its column here.
    fill.rule = [](FlexGrid *g, int row, const QueryResult &res, int rec) {
        LocationCell(g, row, 6);
        LocationCell(g, row, 7);
        g->setText(row, 8, basCodeFunc::GetBookStatName(res.text(rec, 7)));
        g->setText(row, 9, basCodeFunc::GetBookStatName(res.text(rec, 8)));
    };
    // The source place is stored per copy in goto_detl but the destination in goto_batch, so
    // copies of one batch may come from different places and share one destination. The oldest
    // transfer comes first.
    return FillGrid(w->vsInfo,
                    QStringLiteral("SELECT indi_acct.call_no, indi_acct.prop_no, indi_acct.bar_code, "
                                   "goto_detl.deal_date, goto_detl.batch_no, goto_detl.src_loca, goto_batch.dst_loca, "
                                   "goto_detl.src_book_stat, goto_detl.dst_book_stat, goto_detl.wkr_no, "
                                   "goto_batch.remark FROM indi_acct, goto_detl, goto_batch")
                        + record(w, "indi_acct.marc_rec_no")
                        + QStringLiteral(" AND goto_detl.prop_no = indi_acct.prop_no AND goto_detl.batch_no = "
                                         "goto_batch.batch_no ORDER BY goto_detl.deal_date,goto_detl.batch_no"),
                    fill);
}

int ShowPageExceedInfo(frmBookInfo *w)
{
    Fill fill;
    fill.shownFields = 21;
    fill.rule = [](FlexGrid *g, int row, const QueryResult &res, int rec) {
        LocationCell(g, row, 4);
        for (int c : {9, 10, 16})
            BlankCell(g, row, c);
        const QString unit = res.text(rec, 19);
        // excd_days comes from the outer join and is null when no loan matches the fine; it then
        // counts as "0". With 5 days and unit "D" the cell reads "5天", with unit "H" it reads
        // "5小时".
        const QString days = res.at(rec, 11).isNull() ? QStringLiteral("0") : res.text(rec, 11);
        g->setText(row, 12, days + CodeText(unit, {"D", "天", "H", "小时"}, QString()));
        g->setText(row, 13, Money::of(res.at(rec, 12)).text());
        // The amount is kept because its sign is needed again below: a negative one means money
        // was paid back and colours the row.
        const Money paid = Money::of(res.at(rec, 13));
        g->setText(row, 14, paid.text());
        g->setText(row, 17, ZeroOrElse(res.text(rec, 16), "未处理", "处理完毕"));
        // Column 0 keeps the operator's mark; pink from column 1 shows a repaid fine.
        PaintBack(g, row, 1, paid.fen() < 0 ? kPink : kWhite);
        // Red text marks a fine whose debt_deal_flag is still "0". It is set independently of the
        // pink background, so a row can show both.
        PaintText(g, row, 0, res.text(rec, 16) == QLatin1String("0") ? kRed : kBlack);
    };
    // The outer join keeps fines that have no matching loan history. The return date is part of
    // the match, so a reader who borrowed the same copy twice gets the days of the right loan.
    // JOIN binds tighter than the commas, so exceed_fine_lst must stay next to it, and the ON
    // clause can't name item or reader.
    return FillGrid(w->vsInfo,
                    kCopyReader
                        + QStringLiteral("exceed_fine_lst.lend_date, exceed_fine_lst.ret_date, "
                                         "exceed_fine_lst.norm_ret_date, lend_hist.excd_days, exceed_fine_lst.fine_amt, "
                                         "exceed_fine_lst.real_fine_amt, exceed_fine_lst.bill_no, "
                                         "exceed_fine_lst.fine_date, exceed_fine_lst.debt_deal_flag, "
                                         "exceed_fine_lst.resp_wkr, exceed_fine_lst.remark, exceed_fine_lst.time_unit, "
                                         "reader.code08 FROM item, reader, exceed_fine_lst LEFT OUTER JOIN lend_hist "
                                         "ON exceed_fine_lst.prop_no = lend_hist.prop_no_f AND exceed_fine_lst.cert_id "
                                         "= lend_hist.cert_id_f AND exceed_fine_lst.ret_date like lend_hist.ret_date")
                        + record(w, "item.marc_rec_no")
                        + QStringLiteral(" AND exceed_fine_lst.prop_no = item.prop_no AND reader.cert_id = "
                                         "exceed_fine_lst.cert_id")
                        + CopyFilter(w) + QStringLiteral(" ORDER BY exceed_fine_lst.ret_date desc"),
                    fill);
}
}
