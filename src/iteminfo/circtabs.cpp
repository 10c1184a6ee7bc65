// Who has the record's copies, who had them, and the reservations and fetch requests of the title.
#include "controls/flexgrid.h"
#include "iteminfo/frmBookInfo.h"
#include "iteminfo/tabloaders.h"
#include "iteminfo/tabrules.h"
#include "reservations/pregtexts.h"
#include "runtime/basLibCommon.h"
#include "runtime/db.h"

using controls::FlexGrid;
using namespace iteminfo::tabrules;

namespace iteminfo {

namespace {
// Fills the grid vsInfo of the book window with one circulation list at a time, each loader
// pairing a query with a Fill that tells FillGrid how to show it. The fill's rule then rewrites
// and colours cells row by row, reading raw codes from the result and shown text from the grid.
// Grid column c shows query field c - 1, because column 0 is not a query field, so a change to a
// select list shifts the numbers in its rule. Loaders that compare dates fetch the server's time
// in fill.before, which must run before the rule. ShowPageLendHistoryBak is the one loader that
// appends to rows already there. The shared column prefix takes fields 0 to 7, so a loader's own
// fields start at 8.
const QString kCopyReader = QStringLiteral(
    "SELECT item.call_no, item.prop_no, item.bar_code, item.location, reader.cert_id, reader.name, reader.dept, "
    "reader.occupation, ");

QString record(const frmBookInfo *w, const char *column)
{
    // The two-string form of arg replaces both markers in one pass, so a percent sign inside the
    // record number is not taken for a marker.
    return QStringLiteral(" WHERE %1 = %2").arg(QLatin1String(column), basLibCommon::SqlStr(w->m_strMarcNo));
}

QString historyColumns(const QString &t)
{
    // arg fills each %1 with the table name, so both history tables must have these columns.
    // Fields 0 to 26 are shown; pda_flag is field 27 and is read only by historyRow.
    return kCopyReader + QStringLiteral("%1.lend_date, %1.ret_date, %1.excd_days, %1.renew_date, %1.renew_times, "
                                        "%1.asback_date, %1.asback_times, %1.resp_wkr, %1.ret_wkr, %1.code1, %1.code2, "
                                        "%1.marc_rec_no_f, %1.cls_id, %1.attachment, %1.preg_flag, %1.rele_flag, "
                                        "%1.copy_flag, %1.rule_no_f, reader.code08, %1.pda_flag FROM item, %1, reader")
                             .arg(t);
}

void historyRow(FlexGrid *g, int row, const QueryResult &res, int rec, bool blanks)
{
    // Column 4 is the copy's location; 18 and 19 are code1 and code2, which are handled as
    // locations too.
    for (int c : {4, 18, 19})
        LocationCell(g, row, c);
    // Columns 9, 10 and 12 are the lend, return and renewal dates. The backup list asks for no
    // blanking.
    if (blanks)
        for (int c : {9, 10, 12})
            BlankCell(g, row, c);
    // Column 11 is excd_days. Empty or non-numeric text converts to 0 and leaves the row unmarked.
    if (g->text(row, 11).trimmed().toDouble() > 0)
        PaintText(g, row, 0, kRed);
    // White is painted explicitly for the other rows, so the background does not depend on what
    // the cell had before.
    PaintBack(g, row, 1, res.text(rec, 27) == QLatin1String("1") ? kPaleYellow : kWhite);
}

// Open requests whose keep date has passed are red; the state's background follows its code.
void requestRow(FlexGrid *g, int row, const QString &state, int keepCol, const QString &today, bool fetch)
{
    // The comparison is strict: a request kept until today is still in time and turns red
    // tomorrow. An empty keep date sorts before today and counts as passed.
    const bool lapsed = state == QLatin1String("0") && g->text(row, keepCol) < today;
    PaintText(g, row, 1, lapsed ? kRed : kBlack);
    // State 4 is cream only for fetch requests. For a state not listed here the background is left
    // as it is.
    if (state == QLatin1String("1"))
        PaintBack(g, row, 1, kLightBlue);
    else if (state == QLatin1String("2") || state == QLatin1String("3") || state == QLatin1String("5")
             || (fetch && state == QLatin1String("4")))
        PaintBack(g, row, 1, kCream);
}
}

int ShowPageLendInfo(frmBookInfo *w)
{
    QString now, today;
    Fill fill;
    // The lambdas capture these locals by reference. That holds because FillGrid is called before
    // the function returns; a Fill kept longer would refer to dead variables.
    fill.before = [&] {
        now = basLibCommon::GetServerDate();
        today = now.left(10);
    };
    // Fields 0 to 17 are shown. Field 18, pda_flag, is selected last so that the rule can read it
    // without it taking a column.
    fill.shownFields = 18;
    fill.rule = [&](FlexGrid *g, int row, const QueryResult &res, int rec) {
        LocationCell(g, row, 4);
        BlankCell(g, row, 9);
        const QString due = res.text(rec, 9);
        // Field 16 is the loan's rule number. A rule counted in days is compared with the date
        // alone, others with the full server time. A day loan due "2024-03-05" is therefore not
        // overdue during that day; against the full time it would already sort as earlier.
        const bool days = RuleTimeUnit(res.text(rec, 16)) == QLatin1String("D");
        if (due < (days ? today : now))
            PaintText(g, row, 0, kRed);
        // The mark for pda_flag sits in column 0 here, while the history lists put it in column 1.
        PaintBack(g, row, 0, res.text(rec, 18) == QLatin1String("1") ? kPaleYellow : kWhite);
    };
    return FillGrid(w->vsInfo,
                    kCopyReader
                        + QStringLiteral("lend_lst.lend_date, lend_lst.norm_ret_date, lend_lst.renew_date, "
                                         "lend_lst.renew_times, lend_lst.asback_date, lend_lst.asback_times, "
                                         "lend_lst.attachment, lend_lst.resp_wkr, lend_lst.rule_no_f, reader.code08, "
                                         "lend_lst.pda_flag FROM item, lend_lst, reader")
                        + record(w, "item.marc_rec_no")
                        + QStringLiteral(" AND item.prop_no = lend_lst.prop_no AND reader.cert_id = lend_lst.cert_id")
                        + CopyFilter(w) + QStringLiteral(" ORDER BY lend_lst.lend_date DESC"),
                    fill);
}

int ShowPageLendHistory(frmBookInfo *w)
{
    Fill fill;
    fill.shownFields = 27;
    fill.numberRows = true;
    fill.rule = [](FlexGrid *g, int row, const QueryResult &res, int rec) { historyRow(g, row, res, rec, true); };
    // Loans without a return date are left out here, as this list shows finished loans. CopyFilter
    // has to come after the WHERE conditions and before ORDER BY.
    return FillGrid(w->vsInfo,
                    historyColumns(QStringLiteral("lend_hist")) + record(w, "item.marc_rec_no")
                        + QStringLiteral(" AND item.prop_no = lend_hist.prop_no_f AND reader.cert_id = "
                                         "lend_hist.cert_id_f AND lend_hist.ret_date IS NOT NULL")
                        + CopyFilter(w) + QStringLiteral(" ORDER BY lend_hist.ret_date DESC"),
                    fill);
}

int ShowPageLendHistoryBak(frmBookInfo *w)
{
    Fill fill;
    fill.shownFields = 27;
    fill.numberRows = true;
    // Rows are added below those in the grid, so the history list must be loaded first if both are
    // to show together.
    fill.append = true;
    fill.rule = [](FlexGrid *g, int row, const QueryResult &res, int rec) { historyRow(g, row, res, rec, false); };
    // The count in the corner cell is read before FillGrid works on the grid; text that is no
    // number counts as 0.
    const int before = w->vsInfo->text(0, 0).toInt();
    const int added = FillGrid(w->vsInfo,
                               historyColumns(QStringLiteral("lend_hist_bak")) + record(w, "item.marc_rec_no")
                                   + QStringLiteral(" AND item.prop_no = lend_hist_bak.prop_no_f AND reader.cert_id = "
                                                    "lend_hist_bak.cert_id_f")
                                   + CopyFilter(w) + QStringLiteral(" ORDER BY lend_hist_bak.ret_date DESC"),
                               fill);
    // The corner shows the total of both lists: 12 rows before and 3 added give 15. When nothing
    // was added or the query failed, the cell is not touched here, and the return value covers the
    // added rows alone.
    if (added > 0)
        w->vsInfo->setText(0, 0, QString::number(before + added));
    return added;
}

int ShowPagePregInfo(frmBookInfo *w)
{
    QString today;
    Fill fill;
    fill.before = [&today] { today = basLibCommon::GetServerDate().left(10); };
    fill.shownFields = 14;
    fill.rule = [&](FlexGrid *g, int row, const QueryResult &res, int rec) {
        // Columns 2 and 11 are the reserved copy's location and the pick-up location; column 3 is
        // the reservation date.
        LocationCell(g, row, 2);
        BlankCell(g, row, 3);
        LocationCell(g, row, 11);
        // The cell gets the wording of the flag, so requestRow is given the raw code from the
        // result instead of the cell's text.
        g->setText(row, 13, reservations::PregFlagText(res.text(rec, 12)));
        requestRow(g, row, res.text(rec, 12), 4, today, false);
    };
    // The title is reached through call_no_lst, not item. CopyFilter is left out here and in
    // ShowPageReleInfo, the two queries without the item table.
    return FillGrid(w->vsInfo,
                    QStringLiteral("SELECT preg_lst.call_no, preg_lst.location, preg_lst.preg_date, "
                                   "preg_lst.preg_end_date, preg_lst.preg_keep_days, reader.cert_id, reader.name, "
                                   "reader.dept, reader.occupation, preg_lst.preg_no, preg_lst.take_location, "
                                   "preg_lst.preg_send_addr, preg_lst.preg_flag, reader.code08 "
                                   "FROM preg_lst, call_no_lst, reader")
                        + record(w, "call_no_lst.marc_rec_no")
                        + QStringLiteral(" AND preg_lst.call_no = call_no_lst.call_no AND reader.cert_id = "
                                         "preg_lst.cert_id ORDER BY preg_lst.preg_date"),
                    fill);
}

int ShowPagePregArri(frmBookInfo *w)
{
    QString today;
    Fill fill;
    fill.before = [&today] { today = basLibCommon::GetServerDate().left(10); };
    fill.shownFields = 18;
    fill.rule = [&](FlexGrid *g, int row, const QueryResult &res, int rec) {
        // Column 4 is the copy's location, 9 the arrival date and 13 the pick-up location.
        LocationCell(g, row, 4);
        BlankCell(g, row, 9);
        LocationCell(g, row, 13);
        const QString state = res.text(rec, 14);
        // Column 11 is keep_end_date. An arrival still in state 0 turns red from the day after it;
        // any other state stays black.
        PaintText(g, row, 1, state == QLatin1String("0") && g->text(row, 11) < today ? kRed : kBlack);
        // Not shared with requestRow, because here only states 1 and 2 have a colour; 3 and 5
        // leave the background alone.
        if (state == QLatin1String("1"))
            PaintBack(g, row, 1, kLightBlue);
        else if (state == QLatin1String("2"))
            PaintBack(g, row, 1, kCream);
        // Columns 15 and 16 show fields 14 and 15, the deal and take flags, whose codes are
        // replaced by words.
        g->setText(row, 15, reservations::PregArriDealText(state));
        g->setText(row, 16, reservations::TakeFlagText(res.text(rec, 15)));
    };
    return FillGrid(w->vsInfo,
                    kCopyReader
                        + QStringLiteral("preg_arri_lst.preg_arri_date, preg_arri_lst.noti_send_date, "
                                         "preg_arri_lst.keep_end_date, preg_arri_lst.preg_keep_days, "
                                         "preg_arri_lst.take_location, preg_arri_lst.preg_send_addr, "
                                         "preg_arri_lst.pregarri_deal_flag, preg_arri_lst.take_flag, "
                                         "preg_arri_lst.resp_wkr, reader.code08 FROM preg_arri_lst, item, reader")
                        + record(w, "item.marc_rec_no")
                        + QStringLiteral(" AND preg_arri_lst.prop_no = item.prop_no AND reader.cert_id = "
                                         "preg_arri_lst.cert_id")
                        + CopyFilter(w) + QStringLiteral(" ORDER BY preg_arri_lst.preg_arri_date"),
                    fill);
}

int ShowPageReleInfo(frmBookInfo *w)
{
    QString today;
    Fill fill;
    fill.before = [&today] { today = basLibCommon::GetServerDate().left(10); };
    fill.shownFields = 14;
    fill.numberRows = true;
    fill.rule = [&](FlexGrid *g, int row, const QueryResult &res, int rec) {
        // Columns 2 and 6 are the copy's location and the fetch location, column 3 the request
        // date. Column 4, passed to requestRow below, is the request's end date.
        LocationCell(g, row, 2);
        BlankCell(g, row, 3);
        LocationCell(g, row, 6);
        g->setText(row, 13, reservations::RelegateFlagText(res.text(rec, 12)));
        // The true marks these as fetch requests, so that state 4 is coloured cream as well.
        requestRow(g, row, res.text(rec, 12), 4, today, true);
    };
    return FillGrid(w->vsInfo,
                    QStringLiteral("SELECT relegate_lst.call_no, relegate_lst.location, relegate_lst.relegate_date, "
                                   "relegate_lst.relegate_end_date, relegate_lst.relegate_keep_days, "
                                   "relegate_lst.relegate_location, reader.cert_id, reader.name, reader.dept, "
                                   "reader.occupation, relegate_lst.relegate_no, relegate_lst.rele_send_addr, "
                                   "relegate_lst.relegate_flag, reader.code08 FROM relegate_lst, call_no_lst, reader")
                        + record(w, "call_no_lst.marc_rec_no")
                        + QStringLiteral(" AND relegate_lst.call_no = call_no_lst.call_no AND reader.cert_id = "
                                         "relegate_lst.cert_id ORDER BY relegate_lst.relegate_date"),
                    fill);
}

int ShowPageReleArri(frmBookInfo *w)
{
    // No fill.before is needed, since this rule compares no dates and colours nothing.
    Fill fill;
    fill.shownFields = 21;
    fill.numberRows = true;
    fill.rule = [](FlexGrid *g, int row, const QueryResult &res, int rec) {
        // Column 4 is the copy's own location; 15 to 17 are the fetch, find and return locations.
        // The blanked columns 9, 13 and 14 are the arrival, lend and return dates.
        for (int c : {4, 15, 16, 17})
            LocationCell(g, row, c);
        for (int c : {9, 13, 14})
            BlankCell(g, row, c);
        const QString end = res.text(rec, 18);
        // The list holds pairs of code and wording, so an entry must be added or removed as a
        // pair. Column 19 shows field 18, the end flag; the raw code is passed along as the last
        // argument.
        g->setText(row, 19, CodeText(end, {"1", "划到", "2", "交接", "3", "借出", "4", "还回", "5", "回库", "6", "还书划到",
                                           "7", "超期删除", "8", "异馆直接还书"},
                                     end));
    };
    return FillGrid(w->vsInfo,
                    kCopyReader
                        + QStringLiteral("relegate_arri_lst.relegate_arri_date, relegate_arri_lst.relegate_noti_date, "
                                         "relegate_arri_lst.relegate_keep_end_date, relegate_arri_lst.relegate_keep_days, "
                                         "relegate_arri_lst.relegate_lend_date, relegate_arri_lst.relegate_ret_date, "
                                         "relegate_arri_lst.relegate_location, relegate_arri_lst.relegate_find_location, "
                                         "relegate_arri_lst.relegate_ret_location, relegate_arri_lst.rele_send_addr, "
                                         "relegate_arri_lst.relegate_end_flag, relegate_arri_lst.resp_wkr, "
                                         "reader.code08 FROM relegate_arri_lst, item, reader")
                        + record(w, "item.marc_rec_no")
                        + QStringLiteral(" AND relegate_arri_lst.prop_no = item.prop_no AND reader.cert_id = "
                                         "relegate_arri_lst.cert_id")
                        + CopyFilter(w) + QStringLiteral(" ORDER BY relegate_arri_lst.relegate_arri_date"),
                    fill);
}
}
