// The reader's reservations and fetch requests with their queue places, the copies that came for
// them, his shelves, suggestions and visits, and the circulation rules that fit him.
#include "circ/circrule.h"
#include "controls/flexgrid.h"
#include "iteminfo/tabrules.h"
#include "readerinfo/frmRedrInfo.h"
#include "readerinfo/readertabs.h"
#include "readerinfo/readertabs_p.h"
#include "reservations/pregtexts.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"
#include "runtime/db.h"

using controls::FlexGrid;
using namespace iteminfo::tabrules;
using namespace basLibCommon;

namespace readerinfo {

namespace {
// The place in the queue of the title at the location: the requests of every reader and state whose end
// date has not passed and whose number is lower, plus one; empty once the request's own end date has
// passed. Counted by the statement itself, not by a query per row.
QString queuePlace(const QString &table, const QString &prefix)
{
    // Today by the database server's clock, as year-month-day text. The comparisons below use >=,
    // so a request still holds its place on the end date itself and drops out the day after.
    const QString t = QStringLiteral("to_char(sys_now(), 'yyyy-mm-dd')");
    // With running requests 3, 7 and 9 for one call number and location, number 9 finds two lower
    // ones and gets 3; once request 3 has run out it gets 2. The inner copy of the table is called
    // q, and %1 refers to the row of the outer query, so the caller's FROM must name the table
    // without an alias.
    return QStringLiteral("(CASE WHEN %1.%2_end_date >= %3 THEN (SELECT count(*) FROM %1 q WHERE q.call_no = "
                          "%1.call_no AND q.location = %1.location AND q.%2_end_date >= %3 AND q.%2_no < "
                          "%1.%2_no) + 1 END)::text")
        .arg(table, prefix, t);
}

// An open request whose end date has passed is red; a served one light blue, a cancelled one cream.
void requestColours(FlexGrid *g, int row, const QString &state, const QString &endDate, const QString &today,
                    std::initializer_list<const char *> cancelled)
{
    // Both dates are year-month-day text, so comparing strings compares days. An end date equal to
    // today is not yet red, and one with a time of day behind it is not either, because the longer
    // string sorts after the bare date. Black is painted explicitly, so the cell does not depend
    // on an earlier colour.
    PaintText(g, row, 1, state == QLatin1String("0") && endDate < today ? kRed : kBlack);
    if (state == QLatin1String("1")) {
        PaintBack(g, row, 1, kLightBlue);
        return;
    }
    // The caller names the cancelled codes because the two request tables differ: code 4 is cream
    // among the fetch requests but stays unpainted among the reservations.
    for (const char *c : cancelled)
        if (state == QLatin1String(c))
            PaintBack(g, row, 1, kCream);
}
}

// Fills the grid with the reader's reservations, newest first, and returns what the loader
// returns. The rule writes the cells itself because the grid's column order is not that of the
// SELECT: the queue place, for one, is the last field but goes to column 8.
int ShowPagePregInfo(frmRedrInfo *w)
{
    // Shared by the two lambdas below: one sets the date, the other reads it for each row. Both
    // hold it by reference, as they do the titles, so these locals must live until the load has
    // returned.
    QString today;
    tabs::RecordTitles titles;
    Fill fill;
    fill.before = [&today] { today = GetServerDate().left(10); };
    fill.numberRows = true;
    // Grid columns count from 1 here and result fields from 0. Fields 6 and 7, the notice and
    // request numbers, are selected but not shown; adding or removing a field in the SELECT shifts
    // the indexes used here.
    fill.rule = [&](FlexGrid *g, int row, const QueryResult &res, int rec) {
        g->setText(row, 1, res.text(rec, 0));
        titles.note(row, 2, res.text(rec, 2));
        g->setText(row, 4, basCodeFunc::GetLocationName(res.text(rec, 1)));
        g->setText(row, 5, WithBlank(res.text(rec, 3)));
        g->setText(row, 6, res.text(rec, 4));
        g->setText(row, 7, res.text(rec, 5));
        g->setText(row, 8, res.text(rec, 11));
        g->setText(row, 9, basCodeFunc::GetLocationName(res.text(rec, 8)));
        g->setText(row, 10, res.text(rec, 9));
        const QString state = res.text(rec, 10);
        g->setText(row, 11, reservations::PregFlagText(state));
        requestColours(g, row, state, res.text(rec, 4), today, {"2", "3", "5"});
    };
    // The queue place is spliced in as field 11, after the eleven plain columns. The join on the
    // call number leaves out a reservation whose call number has no row in call_no_lst.
    const int n = tabs::Load(w,
                             QStringLiteral("SELECT preg_lst.call_no, preg_lst.location, call_no_lst.marc_rec_no, "
                                            "preg_lst.preg_date, preg_lst.preg_end_date, preg_lst.preg_keep_days, "
                                            "preg_lst.preg_notice_no, preg_lst.preg_no, preg_lst.take_location, "
                                            "preg_lst.preg_send_addr, preg_lst.preg_flag, ")
                                 + queuePlace(QStringLiteral("preg_lst"), QStringLiteral("preg"))
                                 + QStringLiteral(" FROM preg_lst, call_no_lst WHERE preg_lst.cert_id = ") + tabs::Cert(w)
                                 + QStringLiteral(" AND preg_lst.call_no = call_no_lst.call_no ORDER BY preg_lst.preg_date desc"),
                             fill, tabs::Keep::Result);
    // While the rows fill, the rule only notes which record number belongs to which row; the
    // titles go into the grid here, once the rows exist.
    titles.write(w->vsInfo);
    return n;
}

// The fetch requests follow the pattern of the reservations page, with the same grid columns but
// another field order: here the queue place is field 10 and the state field 9. The two rules
// cannot be exchanged.
int ShowPageReleInfo(frmRedrInfo *w)
{
    QString today;
    tabs::RecordTitles titles;
    Fill fill;
    fill.before = [&today] { today = GetServerDate().left(10); };
    fill.numberRows = true;
    fill.rule = [&](FlexGrid *g, int row, const QueryResult &res, int rec) {
        g->setText(row, 1, res.text(rec, 0));
        titles.note(row, 2, res.text(rec, 2));
        g->setText(row, 4, basCodeFunc::GetLocationName(res.text(rec, 1)));
        g->setText(row, 5, WithBlank(res.text(rec, 3)));
        g->setText(row, 6, res.text(rec, 4));
        g->setText(row, 7, res.text(rec, 5));
        g->setText(row, 8, res.text(rec, 10));
        g->setText(row, 9, basCodeFunc::GetLocationName(res.text(rec, 6)));
        g->setText(row, 10, res.text(rec, 7));
        const QString state = res.text(rec, 9);
        g->setText(row, 11, reservations::RelegateFlagText(state));
        // The end date is read back from column 6, so this must come after the line that fills
        // that column.
        requestColours(g, row, state, g->text(row, 6), today, {"2", "3", "4", "5"});
    };
    const int n = tabs::Load(w,
                             QStringLiteral("SELECT relegate_lst.call_no, relegate_lst.location, call_no_lst.marc_rec_no, "
                                            "relegate_lst.relegate_date, relegate_lst.relegate_end_date, "
                                            "relegate_lst.relegate_keep_days, relegate_lst.relegate_location, "
                                            "relegate_lst.rele_send_addr, relegate_lst.relegate_no, "
                                            "relegate_lst.relegate_flag, ")
                                 + queuePlace(QStringLiteral("relegate_lst"), QStringLiteral("relegate"))
                                 + QStringLiteral(" FROM relegate_lst, call_no_lst WHERE relegate_lst.cert_id = ")
                                 + tabs::Cert(w)
                                 + QStringLiteral(" AND relegate_lst.call_no = call_no_lst.call_no "
                                                  "ORDER BY relegate_lst.relegate_date desc"),
                             fill, tabs::Keep::Result);
    titles.write(w->vsInfo);
    return n;
}

// Lists the copies that arrived for the reader's reservations. Here the SELECT is already in grid
// order, field n standing in column n + 1, so the rule only reworks the cells that need a title, a
// location name or a decoded flag.
int ShowPagePregArriInfo(frmRedrInfo *w)
{
    QString today;
    tabs::RecordTitles titles;
    Fill fill;
    fill.before = [&today] { today = GetServerDate().left(10); };
    // Must agree with the number of fields in the SELECT below, which is fifteen; the rule's
    // column numbers rest on the same order.
    fill.shownFields = 15;
    fill.rule = [&](FlexGrid *g, int row, const QueryResult &res, int rec) {
        titles.note(row, 4, res.text(rec, 3));
        BlankCell(g, row, 6);
        const QString state = res.text(rec, 14);
        // Red marks a copy still in state 0 whose keeping period is over. With a keep end date on
        // the 5th it is black through the 5th and red from the 6th. The time of day is cut off
        // first, so both sides are plain days.
        PaintText(g, row, 1, state == QLatin1String("0") && res.text(rec, 7).left(10) < today ? kRed : kBlack);
        LocationCell(g, row, 10);
        LocationCell(g, row, 12);
        g->setText(row, 14, reservations::TakeFlagText(res.text(rec, 13)));
        g->setText(row, 15, reservations::PregArriDealText(state));
        if (state == QLatin1String("1"))
            PaintBack(g, row, 1, kLightBlue);
        else if (state == QLatin1String("2"))
            PaintBack(g, row, 1, kCream);
    };
    // The record number is selected twice on purpose: fields 3 and 4 hold columns 4 and 5 open,
    // and the titles are noted from column 4 on. Dropping one would move each later column by one
    // and upset the rule.
    const int n = tabs::Load(w,
                             QStringLiteral("SELECT item.call_no, item.prop_no, item.bar_code, item.marc_rec_no, "
                                            "item.marc_rec_no, preg_arri_lst.preg_arri_date, preg_arri_lst.noti_send_date, "
                                            "preg_arri_lst.keep_end_date, preg_arri_lst.preg_keep_days, item.location, "
                                            "preg_arri_lst.resp_wkr, preg_arri_lst.take_location, "
                                            "preg_arri_lst.preg_send_addr, preg_arri_lst.take_flag, "
                                            "preg_arri_lst.pregarri_deal_flag FROM preg_arri_lst, item "
                                            "WHERE preg_arri_lst.cert_id = ")
                                 + tabs::Cert(w)
                                 + QStringLiteral(" AND preg_arri_lst.prop_no = item.prop_no "
                                                  "ORDER BY preg_arri_lst.preg_arri_date desc"),
                             fill, tabs::Keep::Result);
    titles.write(w->vsInfo);
    return n;
}

// Lists the copies fetched for the reader, again with field n in column n + 1. No row is coloured
// by date here, so unlike the other request pages it does not ask for the server date.
int ShowPageReleArriInfo(frmRedrInfo *w)
{
    tabs::RecordTitles titles;
    Fill fill;
    fill.numberRows = true;
    fill.shownFields = 18;
    fill.rule = [&titles](FlexGrid *g, int row, const QueryResult &res, int rec) {
        titles.note(row, 4, res.text(rec, 3));
        LocationCell(g, row, 6);
        for (int c : {7, 11, 12})
            BlankCell(g, row, c);
        // Columns 13 to 15 are the pick-up, finding and return locations, fields 12 to 14 of the
        // SELECT.
        for (int c : {13, 14, 15})
            LocationCell(g, row, c);
        // The raw code is also passed as the last argument, so that a code missing from the list
        // shows as itself instead of leaving the cell blank.
        const QString end = res.text(rec, 16);
        g->setText(row, 17, CodeText(end, {"1", "划到", "2", "交接", "3", "借出", "4", "还回", "5", "回库", "6", "还书划到",
                                           "7", "超期删除", "8", "异馆直接还回"},
                                     end));
    };
    const int n = tabs::Load(w,
                             QStringLiteral("SELECT item.call_no, item.prop_no, item.bar_code, item.marc_rec_no, "
                                            "item.marc_rec_no, item.location, relegate_arri_lst.relegate_arri_date, "
                                            "relegate_arri_lst.relegate_noti_date, relegate_arri_lst.relegate_keep_end_date, "
                                            "relegate_arri_lst.relegate_keep_days, relegate_arri_lst.relegate_lend_date, "
                                            "relegate_arri_lst.relegate_ret_date, relegate_arri_lst.relegate_location, "
                                            "relegate_arri_lst.relegate_find_location, relegate_arri_lst.relegate_ret_location, "
                                            "relegate_arri_lst.rele_send_addr, relegate_arri_lst.relegate_end_flag, "
                                            "relegate_arri_lst.resp_wkr FROM relegate_arri_lst, item "
                                            "WHERE relegate_arri_lst.cert_id = ")
                                 + tabs::Cert(w)
                                 + QStringLiteral(" AND relegate_arri_lst.prop_no = item.prop_no "
                                                  "ORDER BY relegate_arri_lst.relegate_arri_date desc"),
                             fill, tabs::Keep::Result);
    titles.write(w->vsInfo);
    return n;
}

// The nine selected fields are shown as they come, so no rule is needed. The inner join means that
// a shelf without books does not appear.
int ShowPageClass(frmRedrInfo *w)
{
    Fill fill;
    fill.numberRows = true;
    fill.shownFields = 9;
    return tabs::Load(w,
                      QStringLiteral(" select a.class_name,a.class_id,b.m_title,b.m_author,b.m_publisher,b.m_pub_year,"
                                     "b.m_call_no,b.m_isbn,b.in_date from VIRTUAL_SHELF_CLASS a,VIRTUAL_SHELF_BOOK b "
                                     " Where a.class_id = b.class_id and a.user_id=")
                          + tabs::Cert(w) + QStringLiteral(" order by a.class_id,b.in_date"),
                      fill, tabs::Keep::None);
}

// Merges two tables, suggest and recm_doc, into one list. Both halves of the union deliver the
// same eight fields in the same order, which lets one rule derive the state from three flags for
// either source.
int ShowPageSuggest(frmRedrInfo *w)
{
    Fill fill;
    fill.numberRows = true;
    fill.rule = [](FlexGrid *g, int row, const QueryResult &res, int rec) {
        for (int c = 1; c <= 4; ++c)
            g->setText(row, c, res.text(rec, c - 1));
        g->setText(row, 6, res.text(rec, 5));
        QString state;
        // The flags are tried in order of weight: a positive dczt wins whatever the order flag
        // says. With dczt 1 and dgzt 3 the row reads 已典藏, not 退订.
        if (LeadingNumber(res.text(rec, 7)) > 0) {
            state = QStringLiteral("已典藏");
        } else {
            // Only order flag 0 looks further, at the repeat flag: above zero the row reads 已处理,
            // otherwise it reads 待处理 and turns red as still open. An order flag outside 0 to 3
            // leaves the state empty.
            switch (LeadingNumber(res.text(rec, 6))) {
            case 0:
                if (LeadingNumber(res.text(rec, 4)) > 0) {
                    state = QStringLiteral("已处理");
                } else {
                    state = QStringLiteral("待处理");
                    PaintText(g, row, 1, kRed);
                }
                break;
            case 1: state = QStringLiteral("已订购"); break;
            case 2: state = QStringLiteral("已处理"); break;
            case 3: state = QStringLiteral("退订"); break;
            default: break;
            }
        }
        g->setText(row, 5, state);
    };
    const QString cert = tabs::Cert(w);
    // UNION ALL keeps duplicates, so a title entered in both tables shows twice. The final ORDER
    // BY sorts the merged rows by the alias jgrq, which is why each half names its date column
    // that way.
    return tabs::Load(w,
                      QStringLiteral(" (select a.m_title as tm,a.m_author as zrz,a.m_publisher as cbs,a.sug_date as jgrq,"
                                     "a.repeat_flag as clzt,a.reason as bz,a.order_flag as dgzt,a.dc_reply_flag as dczt "
                                     "  from suggest a where a.cert_id=")
                          + cert
                          + QStringLiteral(") Union All  (select b.m_title as tm,b.m_author as zrz,b.m_publisher as cbs,"
                                           "b.recm_date as jgrq,b.repeat_flag as clzt,b.reason as bz,"
                                           "b.order_reply_flag as dgzt,b.dc_reply_flag as dczt   from recm_doc b "
                                           "where b.cert_id=")
                          + cert + QStringLiteral(") ORDER BY jgrq desc "),
                      fill, tabs::Keep::Result);
}

// Visits and the books registered during them come from two tables merged by time. Each half
// selects a constant as its type, and the visits an empty prop_no, so that the fields line up.
int ShowPageReadStat(frmRedrInfo *w)
{
    Fill fill;
    fill.numberRows = true;
    fill.shownFields = 5;
    fill.rule = [](FlexGrid *g, int row, const QueryResult &res, int rec) {
        // Replaces the constant in column 1 with its label. The statement yields just 'read' and
        // 'readbook', so a plain else is enough.
        g->setText(row, 1, res.text(rec, 0) == QLatin1String("read") ? QStringLiteral("读者登到")
                                                                     : QStringLiteral("读者图书登记"));
        LocationCell(g, row, 4);
    };
    const QString cert = tabs::Cert(w);
    return tabs::Load(w,
                      QStringLiteral(" (select 'read' as type,'' as prop_no,read_date_time as dt,location_f,resp_wkr "
                                     "from reader_stat where cert_id=")
                          + cert
                          + QStringLiteral(") Union All  (select 'readbook' as type,prop_no,date_time as dt,location_f,"
                                           "resp_wkr from reader_book_stat where cert_id=")
                          + cert + QStringLiteral(") ORDER BY dt desc "),
                      fill, tabs::Keep::None);
}

// Works from the cached rule tables instead of tabs::Load, querying only the reader's type and
// department. Returns -1 after showing a database error, 0 when nothing fits, otherwise the number
// of rows written.
int ShowPageRule(frmRedrInfo *w)
{
    gstrSql = QStringLiteral(" SELECT redr_type_code,r_dep_id FROM reader WHERE cert_id = ") + tabs::Cert(w);
    QueryResult reader;
    if (DbSelect(gstrSql, reader) < 0) {
        ShowDbError();
        return -1;
    }
    // A reader no longer on file fits no rule.
    if (reader.recordCount() == 0)
        return 0;
    // Records in a QueryResult are addressed from 2, so the first one is row 2; the loops below
    // run from 2 to recordCount() + 1 for the same reason.
    const QString type = reader.text(2, 0), dept = reader.text(2, 1);
    const QueryResult &comp = basCodeFunc::gvarRuleComp;
    const QueryResult &rules = basCodeFunc::gvarCircRule;
    FlexGrid *g = w->vsInfo;
    g->setRedraw(FlexGrid::RedrawOff);
    int row = 0;
    // Each cached combination is tested against the reader's type (field 4) and department (field
    // 5). An empty department pattern is matched as "*", though column 3 still shows the field as
    // stored.
    for (int r = 2; r < comp.recordCount() + 2; ++r) {
        const QString deptPattern = comp.text(r, 5).isEmpty() ? QStringLiteral("*") : comp.text(r, 5);
        if (!basLTFunc::MatchRuleValue(type, comp.text(r, 4)) || !basLTFunc::MatchRuleValue(dept, deptPattern))
            continue;
        // Row 0 is the heading: the first match becomes row 1 and makes the grid two rows high.
        // The row is added before its rule is looked up, so the returned count is that of fitting
        // combinations.
        g->setRows(++row + 1);
        for (int k = 2; k < rules.recordCount() + 2; ++k) {
            if (rules.text(k, 0) != comp.text(r, 1))
                continue;
            g->setText(row, 1, comp.text(r, 2));
            g->setText(row, 2, comp.text(r, 3));
            g->setText(row, 3, comp.text(r, 5));
            // Column c takes rule field c - 4, bounded by both the grid's width and the fields
            // present. Columns 6 and 35 therefore first receive the raw codes of fields 2 and 31,
            // and the lines below must follow this loop to replace them with text.
            for (int c = 4; c < g->cols() && c - 4 < rules.fieldCount(); ++c)
                g->setText(row, c, rules.text(k, c - 4));
            g->setText(row, 6, rules.text(k, 2) == QLatin1String("H") ? QStringLiteral("小时") : QStringLiteral("天"));
            if (g->cols() > 35)
                g->setText(row, 35, rules.text(k, 31) == QLatin1String("0") ? QStringLiteral("当前日算起")
                                                                           : QStringLiteral("期满日算起"));
        }
    }
    g->setRedraw(FlexGrid::RedrawBuffered);
    return row;
}
}
