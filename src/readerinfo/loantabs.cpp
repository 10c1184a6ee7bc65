// What the reader has borrowed, returned, lost, done wrong and paid for lateness.
#include "controls/flexgrid.h"
#include "iteminfo/tabrules.h"
#include "readerinfo/frmRedrInfo.h"
#include "readerinfo/readertabs.h"
#include "readerinfo/readertabs_p.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"
#include "runtime/db.h"
#include "runtime/money.h"

#include <QComboBox>
#include <QDateEdit>

using controls::FlexGrid;
using namespace iteminfo::tabrules;
using namespace basLibCommon;

namespace readerinfo {

namespace {
// The loan tabs put the blank only into a date that has a time.
QString BlankIfTimed(const QString &text) { return text.size() > 10 ? WithBlank(text) : text; }

// Both cells come from the brief-record cache, so tabs::LoadBriefs must have run for the same
// records before the first row; the loan loaders do that in fill.before. A record the cache lacks
// gets two empty texts.
void titleCells(FlexGrid *g, int row, int col, const QString &recNo)
{
    g->setText(row, col, tabs::BriefTitle(recNo));
    g->setText(row, col + 1, tabs::BriefAuthor(recNo));
}

// The text ends in an open "cert_id_f = ", so the caller must append the reader literal before
// anything else. historyFill reads the fields by position: 3 is the record number, 7 excd_days, 24
// pda_flag. A field inserted in the middle would shift the indexes after it.
QString historyStatement(const QString &table)
{
    // A field at position f belongs to grid column f + 1: lend_date is field 5 and column 6,
    // location field 12 and column 13. marc_rec_no stands twice in a row to reserve the title and
    // author columns 4 and 5.
    return QStringLiteral("SELECT item.call_no, item.prop_no, item.bar_code, item.marc_rec_no, item.marc_rec_no, "
                          "%1.lend_date, %1.ret_date, %1.excd_days, %1.renew_date, %1.renew_times, %1.asback_date, "
                          "%1.asback_times, item.location, %1.resp_wkr, %1.ret_wkr, %1.code1, %1.code2, "
                          "item.marc_rec_no, %1.cls_id, %1.attachment, %1.preg_flag, %1.rele_flag, %1.copy_flag, "
                          "%1.rule_no_f, %1.pda_flag FROM item, %1, reader WHERE item.prop_no = %1.prop_no_f "
                          "AND reader.cert_id = %1.cert_id_f AND %1.cert_id_f = ")
        .arg(table);
}

// The rows of a history result from grid row `first` on: numbered, late ones red, patron-driven ones
// pale yellow.
iteminfo::tabrules::Fill historyFill(bool append)
{
    Fill fill;
    fill.numberRows = true;
    fill.append = append;
    // Fields 0 to 23 are shown; pda_flag, field 24, is fetched for the row colour alone.
    fill.shownFields = 24;
    // The rule captures nothing because the Fill is returned and used after this function has
    // ended; a reference to a local would dangle.
    fill.rule = [](FlexGrid *g, int row, const QueryResult &res, int rec) {
        titleCells(g, row, 4, res.text(rec, 3));
        for (int c : {6, 7, 9, 11})
            g->setText(row, c, BlankIfTimed(g->text(row, c)));
        for (int c : {13, 16, 17})
            LocationCell(g, row, c);
        // Empty or non-numeric text converts to 0 and so counts as not late: "2" gives red, "0"
        // and "" give black.
        PaintText(g, row, 1, res.text(rec, 7).trimmed().toDouble() > 0 ? kRed : kBlack);
        PaintBack(g, row, 1, res.text(rec, 24) == QLatin1String("1") ? kPaleYellow : kWhite);
    };
    return fill;
}
}

// The current time is taken once per load, so that all rows are judged against the same moment.
// The rule runs inside tabs::Load, while the locals it captures by reference are still alive.
int ShowPageLendInfo(frmRedrInfo *w)
{
    QString now, today;
    Fill fill;
    // Both texts must be set before the first row is judged. today is the date part of now:
    // 2024-03-05 14:30:00 gives 2024-03-05.
    fill.before = [&] {
        now = GetServerDate();
        today = now.left(10);
        tabs::LoadBriefs(QStringLiteral(" SELECT item.marc_rec_no FROM lend_lst, item WHERE lend_lst.prop_no = "
                                        "item.prop_no AND lend_lst.cert_id = ")
                         + tabs::Cert(w));
    };
    fill.numberRows = true;
    fill.shownFields = 15;
    fill.rule = [&](FlexGrid *g, int row, const QueryResult &res, int rec) {
        titleCells(g, row, 4, res.text(rec, 3));
        for (int c : {6, 7, 8, 10})
            g->setText(row, c, BlankIfTimed(g->text(row, c)));
        LocationCell(g, row, 12);
        // Taken from the result and not from the grid, where BlankIfTimed may just have changed
        // the text; the comparison needs the stored form.
        const QString due = res.text(rec, 6);
        const bool days = RuleTimeUnit(res.text(rec, 14)) == QLatin1String("D");
        // Year-first dates compare as text in order of time. With unit "D" a loan due on
        // 2024-03-05 turns red on 2024-03-06, because a text starting with today's date is not
        // smaller than it. With another unit the time counts too: due 14:00:00 is red at 14:00:01.
        PaintText(g, row, 0, due < (days ? today : now) ? kRed : kBlack);
        PaintBack(g, row, 0, res.text(rec, 15) == QLatin1String("1") ? kPaleYellow : kWhite);
    };
    return tabs::Load(w,
                      QStringLiteral("SELECT item.call_no, item.prop_no, item.bar_code, item.marc_rec_no, "
                                     "item.marc_rec_no, lend_lst.lend_date, lend_lst.norm_ret_date, lend_lst.renew_date, "
                                     "lend_lst.renew_times, lend_lst.asback_date, lend_lst.asback_times, item.location, "
                                     "lend_lst.resp_wkr, lend_lst.attachment, lend_lst.rule_no_f, lend_lst.pda_flag "
                                     "FROM item, lend_lst, reader WHERE item.prop_no = lend_lst.prop_no "
                                     "AND reader.cert_id = lend_lst.cert_id AND lend_lst.cert_id = ")
                          + tabs::Cert(w) + QStringLiteral("  ORDER BY lend_lst.lend_date DESC"),
                      fill, tabs::Keep::Result);
}

// Lists returned loans whose lending or return date lies in the chosen range. ShowPageLendHistBak
// can continue this list and relies on the count left in the corner cell.
int ShowPageLendHistInfo(frmRedrInfo *w)
{
    // The zero-padded form is required because the statement compares dates as text: 2024-3-5
    // would sort after 2024-12-01.
    const QString from = w->dtpFrom->date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString to = w->dtpTo->date().toString(QStringLiteral("yyyy-MM-dd"));
    // Index 1 selects the return date; any other index, also -1 for no selection, falls back to
    // the lending date.
    const QString column = w->cboLend->currentIndex() == 1 ? QStringLiteral("lend_hist.ret_date")
                                                           : QStringLiteral("lend_hist.lend_date");
    Fill fill = historyFill(false);
    // The brief records are loaded without the date range, so they cover at least the rows
    // selected below.
    fill.before = [w] {
        w->vsInfo->setForeColor(controls::vbBlack);
        tabs::LoadBriefs(QStringLiteral(" SELECT item.marc_rec_no FROM item, lend_hist WHERE item.prop_no = "
                                        "lend_hist.prop_no_f AND lend_hist.ret_date IS NOT NULL AND lend_hist.cert_id_f = ")
                         + tabs::Cert(w));
    };
    // substr cuts off the time so that the last day counts in full: 2024-03-31 18:20:00 becomes
    // 2024-03-31 and passes the upper limit 2024-03-31. arg applies to the range literal alone, so
    // a percent sign in the reader literal is not taken for a place marker.
    const int n = tabs::Load(w,
                             historyStatement(QStringLiteral("lend_hist")) + tabs::Cert(w)
                                 + QStringLiteral("    AND lend_hist.ret_date IS NOT NULL AND substr(%1, 1, 10) >= %2 "
                                                  "AND substr(%1, 1, 10) <= %3")
                                       .arg(column, SqlStr(from), SqlStr(to))
                                 + QStringLiteral("  ORDER BY lend_hist.ret_date DESC"),
                             fill, tabs::Keep::Result);
    // This total is what ShowPageLendHistBak adds to. With no rows, or -1 after a failure, the
    // cell is not written here.
    if (n > 0)
        w->vsInfo->setText(0, 0, QString::number(n));
    return n;
}

// Appends the loans of the backup table below the rows already in the grid, without a date range.
// The earlier rows hold their titles as plain cell text, so loading other brief records does not
// affect them.
int ShowPageLendHistBak(frmRedrInfo *w)
{
    FlexGrid *g = w->vsInfo;
    // Read before the load, while the cell still shows the earlier total; an empty or non-numeric
    // text counts as 0.
    const int before = g->text(0, 0).trimmed().toInt();
    Fill fill = historyFill(true);
    fill.before = [w] {
        tabs::LoadBriefs(QStringLiteral(" SELECT item.marc_rec_no FROM item, lend_hist_bak WHERE item.prop_no = "
                                        "lend_hist_bak.prop_no_f AND lend_hist_bak.ret_date IS NOT NULL "
                                        "AND lend_hist_bak.cert_id_f = ")
                         + tabs::Cert(w));
    };
    const int added = tabs::Load(w,
                                 historyStatement(QStringLiteral("lend_hist_bak")) + tabs::Cert(w)
                                     + QStringLiteral("  ORDER BY lend_hist_bak.ret_date DESC"),
                                 fill, tabs::Keep::Result);
    // With 12 rows listed and 5 added the corner shows 17. The return value counts the added rows
    // alone.
    if (added > 0)
        g->setText(0, 0, QString::number(before + added));
    return added;
}

// The titles come from the records themselves, so no brief records are loaded beforehand. The rule
// notes which record belongs to which row, and columns 4 and 5 get their text after the fill.
int ShowPageLostInfo(frmRedrInfo *w)
{
    tabs::RecordTitles titles;
    Fill fill;
    fill.shownFields = 16;
    fill.rule = [&titles](FlexGrid *g, int row, const QueryResult &res, int rec) {
        titles.note(row, 4, res.text(rec, 3));
        LocationCell(g, row, 6);
        BlankCell(g, row, 7);
        // The code is read from the result because column 13 is overwritten with its wording,
        // while the colour depends on the code.
        const QString type = res.text(rec, 12);
        g->setText(row, 13, RecoupTypeText(type));
        PaintText(g, row, 0, type == QLatin1String("4") ? kRed : kBlack);
    };
    const int n = tabs::Load(w,
                             QStringLiteral("SELECT item.call_no, item.prop_no, item.bar_code, item.marc_rec_no, "
                                            "item.marc_rec_no, item.location, lost_recoup_lst.recoup_date, "
                                            "lost_recoup_lst.src_price, lost_recoup_lst.tech_fee, lost_recoup_lst.serv_fee, "
                                            "lost_recoup_lst.real_recoup_amt, lost_recoup_lst.bill_no, "
                                            "lost_recoup_lst.recoup_type, lost_recoup_lst.recoup_flag, "
                                            "lost_recoup_lst.resp_wkr, lost_recoup_lst.remark FROM lost_recoup_lst, item "
                                            "WHERE lost_recoup_lst.prop_no = item.prop_no AND lost_recoup_lst.cert_id = ")
                                 + tabs::Cert(w) + QStringLiteral("  ORDER BY lost_recoup_lst.recoup_date DESC"),
                             fill, tabs::Keep::Result);
    // Must follow the load, which is what collects the rows. With nothing noted it reads and
    // writes nothing.
    titles.write(w->vsInfo);
    return n;
}

int ShowPageVoltInfo(frmRedrInfo *w)
{
    // The copy of each violation comes with the violation (one statement, not one per row); a
    // violation without a copy keeps columns 1 to 5 empty.
    tabs::RecordTitles titles;
    // The rule sets the columns one by one, because the statement selects the violation first and
    // the copy last, while the grid shows the copy first.
    Fill fill;
    fill.numberRows = true;
    fill.rule = [&titles](FlexGrid *g, int row, const QueryResult &res, int rec) {
        // Columns 1 to 3 take fields 12 to 14: call_no, prop_no and bar_code of the joined copy.
        for (int c = 1; c <= 3; ++c)
            g->setText(row, c, res.text(rec, 11 + c));
        // A row that is not noted is skipped by titles.write, so no record is looked up for it.
        if (!res.text(rec, 15).isEmpty())
            titles.note(row, 4, res.text(rec, 15));
        g->setText(row, 6, basCodeFunc::GetVoltName(res.text(rec, 2)));
        g->setText(row, 7, basCodeFunc::GetLocationName(res.text(rec, 4)));
        g->setText(row, 8, WithBlank(res.text(rec, 1)));
        g->setText(row, 9, res.text(rec, 5));
        g->setText(row, 10, res.text(rec, 7));
        g->setText(row, 11, WithBlank(res.text(rec, 6)));
        g->setText(row, 12, res.text(rec, 8));
        const QString flag = res.text(rec, 9);
        g->setText(row, 13, VoltDealText(flag, QString()));
        PaintText(g, row, 1, flag == QLatin1String("0") ? kNavy : kRed);
        g->setText(row, 14, res.text(rec, 10));
        g->setText(row, 15, res.text(rec, 11));
    };
    // Keep::None leaves varResult as it was, unlike the other loaders here.
    const int n = tabs::Load(w,
                             QStringLiteral("SELECT v.cert_id, v.punish_date, v.volt_code, v.prop_no, v.location_f, "
                                            "v.real_fine_amt, v.fine_date, v.bill_no, v.froz_end_date, v.volt_deal_flag, "
                                            "v.resp_wkr, v.remark, item.call_no, item.prop_no, item.bar_code, item.marc_rec_no "
                                            "FROM reader_volt_lst v LEFT JOIN item ON item.prop_no = v.prop_no "
                                            "WHERE v.cert_id=")
                                 + tabs::Cert(w) + QStringLiteral(" ORDER BY v.punish_date DESC"),
                             fill, tabs::Keep::None);
    titles.write(w->vsInfo);
    return n;
}

int ShowPageExceedInfo(frmRedrInfo *w)
{
    tabs::RecordTitles titles;
    Fill fill;
    // Fields 0 to 21 are shown; time_unit, field 22, just decides the unit written behind
    // excd_days.
    fill.shownFields = 22;
    fill.rule = [&titles](FlexGrid *g, int row, const QueryResult &res, int rec) {
        titles.note(row, 4, res.text(rec, 3));
        LocationCell(g, row, 6);
        for (int c : {7, 8, 13, 15, 18})
            BlankCell(g, row, c);
        // excd_days is empty when the left join finds no loan in the history, and then counts as
        // 0. "3" with unit "H" becomes "3小时", with any other unit "3天".
        const QString days = res.text(rec, 9).isEmpty() ? QStringLiteral("0") : res.text(rec, 9);
        g->setText(row, 10, days + (res.text(rec, 22) == QLatin1String("H") ? QStringLiteral("小时") : QStringLiteral("天")));
        g->setText(row, 11, Money::of(res.at(rec, 10)).text());
        // Kept as Money beside its text so that the sign can be tested in whole fen; a negative
        // amount turns the row pink.
        const Money paid = Money::of(res.at(rec, 11));
        g->setText(row, 12, paid.text());
        PaintBack(g, row, 1, paid.fen() < 0 ? kPink : kWhite);
        const bool open = res.text(rec, 18) == QLatin1String("0");
        g->setText(row, 19, open ? QStringLiteral("未处理") : QStringLiteral("处理完毕"));
        PaintText(g, row, 1, open ? kRed : kNavy);
    };
    // The left join keeps a fine whose loan is not in lend_hist, while the plain join to item
    // drops a fine whose copy has no item row. Reader, copy and return date together pick the
    // loan.
    const int n = tabs::Load(w,
                             QStringLiteral("SELECT item.call_no, item.prop_no, item.bar_code, item.marc_rec_no, "
                                            "item.marc_rec_no, item.location, exceed_fine_lst.lend_date, "
                                            "exceed_fine_lst.ret_date, exceed_fine_lst.norm_ret_date, lend_hist.excd_days, "
                                            "exceed_fine_lst.fine_amt, exceed_fine_lst.real_fine_amt, "
                                            "exceed_fine_lst.renew_date, exceed_fine_lst.renew_times, "
                                            "exceed_fine_lst.asback_date, exceed_fine_lst.asback_times, "
                                            "exceed_fine_lst.bill_no, exceed_fine_lst.fine_date, "
                                            "exceed_fine_lst.debt_deal_flag, exceed_fine_lst.rule_no_f, "
                                            "exceed_fine_lst.resp_wkr, exceed_fine_lst.remark, exceed_fine_lst.time_unit "
                                            "FROM item, exceed_fine_lst LEFT JOIN lend_hist ON exceed_fine_lst.prop_no = "
                                            "lend_hist.prop_no_f AND exceed_fine_lst.cert_id = lend_hist.cert_id_f "
                                            "AND exceed_fine_lst.ret_date like lend_hist.ret_date "
                                            "WHERE exceed_fine_lst.cert_id = ")
                                 + tabs::Cert(w)
                                 + QStringLiteral(" AND exceed_fine_lst.prop_no = item.prop_no "
                                                  "ORDER BY exceed_fine_lst.ret_date DESC"),
                             fill, tabs::Keep::Result);
    titles.write(w->vsInfo);
    return n;
}
}
