/*
 * Supplies a shelf list of five kinds with its SQL, headings and cell texts. ShelfSql builds the
 * statement, ShelfReadTitles collects titles for the rows found, and ShelfCells turns each row
 * into display cells. The column order in ShelfSql is a contract, since the other two address
 * columns by number. There are two layouts: the arrival kinds take titles from the briefs passed
 * in, the reservation and request kinds from TitleFields. A change to a SELECT list therefore has
 * to be followed through ORDER BY, ShelfCells and, for column 2, ShelfReadTitles.
 */
#include "reservations/shelfqueries.h"

#include "desk/vbval.h"
#include "reservations/pregtexts.h"
#include "runtime/QueryResult.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"
#include "runtime/marc/marcdisplay.h"

using basLibCommon::SqlStr;

namespace reservations {

namespace {
// Decides the layout for ShelfHeaders, ShelfReadTitles and ShelfCells alike; a new arrival kind
// left out here would get the headings and column numbers of the other layout.
bool isArrivalKind(int kind) { return kind == ShelfPregArri || kind == ShelfPriorityArri || kind == ShelfReleArri; }

// Both ends are inclusive. The result begins with AND, so it can only follow an existing
// condition, which is why the arrival statements open with "WHERE 1 = 1".
QString range(const QString &column, const ShelfFilter &f)
{
    return QStringLiteral(" AND ") + column + QStringLiteral(" >= ") + SqlStr(ShelfFrom(f.from)) + QStringLiteral(" AND ")
        + column + QStringLiteral(" <= ") + SqlStr(ShelfTo(f.to));
}

// An empty code adds no condition, so the list then covers all locations.
QString where(const QString &column, const QString &code)
{
    return code.isEmpty() ? QString() : QStringLiteral(" AND ") + column + QStringLiteral(" = ") + SqlStr(code);
}

// The display fields of a reservation's or request's record: title, author, publisher, ISBN, year.
const QList<int> kTitleFields{0, 1, 3, 2, 8};

QString locationName(const QString &code) { return basCodeFunc::GetLocationName(code); }
}

// The kind is the index into the texts, so their order must match the values of the kind
// constants; a kind outside 0 to 4 gives an empty string.
QString ShelfKindText(int kind)
{
    static const char *const texts[] = {"预约", "预约到书", "优先借阅到书", "委托", "委托到书"};
    return kind >= 0 && kind < 5 ? QString::fromUtf8(texts[kind]) : QString();
}

// Date and time are joined without a blank: 1 May 2024 gives "2024-05-0100:00:00".
QString ShelfFrom(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("00:00:00"); }
// As text "24:00:00" sorts after "23:59:59", so an entry from the last second of the closing day,
// written in the same layout, still passes the "<=" in range.
QString ShelfTo(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("24:00:00"); }

QString ShelfSql(const ShelfFilter &f)
{
    QString sql;
    switch (f.kind) {
    case ShelfPreg:
        sql = QStringLiteral("SELECT DISTINCT preg_lst.call_no, preg_lst.location, call_no_lst.marc_rec_no,"
                             " marc.doc_type_code, marc.lang_code, preg_lst.preg_notice_no, preg_lst.cert_id,"
                             " reader.name, preg_lst.preg_end_date, preg_lst.take_location, preg_lst.preg_send_addr,"
                             " reader.mobile, preg_lst.preg_flag"
                             " FROM preg_lst, call_no_lst, marc, reader"
                             " WHERE call_no_lst.call_no = preg_lst.call_no"
                             " AND marc.marc_rec_no = call_no_lst.marc_rec_no"
                             " AND preg_lst.cert_id = reader.cert_id")
            + range(QStringLiteral("preg_lst.preg_date"), f);
        if (!f.finishedToo)
            sql += QStringLiteral(" AND preg_lst.preg_flag = '0'");
        sql += where(QStringLiteral("preg_lst.location"), f.location);
        // Positions count from 1 here, while QueryResult columns count from 0: 1 is the call
        // number (column 0) and 7 the reader's cert_id (column 6). Inserting a column before the
        // seventh would silently change the sorting.
        return sql + QStringLiteral(" ORDER BY 1, 7");
    case ShelfRele:
        sql = QStringLiteral("SELECT DISTINCT relegate_lst.call_no, relegate_lst.location, call_no_lst.marc_rec_no,"
                             " marc.doc_type_code, marc.lang_code, relegate_lst.relegate_no, relegate_lst.cert_id,"
                             " reader.name, relegate_lst.relegate_end_date, relegate_lst.relegate_location,"
                             " relegate_lst.rele_send_addr, reader.mobile, relegate_lst.relegate_flag"
                             " FROM relegate_lst, call_no_lst, marc, reader"
                             " WHERE call_no_lst.call_no = relegate_lst.call_no"
                             " AND marc.marc_rec_no = call_no_lst.marc_rec_no"
                             " AND relegate_lst.cert_id = reader.cert_id")
            + range(QStringLiteral("relegate_lst.relegate_date"), f);
        if (!f.finishedToo)
            sql += QStringLiteral(" AND relegate_lst.relegate_flag = '0'");
        sql += where(QStringLiteral("relegate_lst.location"), f.location);
        return sql + QStringLiteral(" ORDER BY 1, 7");
    case ShelfPregArri:
    case ShelfPriorityArri:
        // the copy's logistics batch joins here, so no row needs a query of its own
        sql = QStringLiteral("SELECT DISTINCT preg_arri_lst.call_no_f, preg_arri_lst.location_f, call_no_lst.marc_rec_no,"
                             " preg_arri_lst.prop_no, indi_acct.bar_code, preg_arri_lst.preg_arri_date,"
                             " preg_arri_lst.cert_id, reader.name, preg_arri_lst.keep_end_date, preg_arri_lst.resp_wkr,"
                             " preg_arri_lst.take_location, preg_arri_lst.preg_send_addr, preg_arri_lst.take_flag,"
                             " reader.mobile, indi_acct.move_batch, indi_acct.in_date, preg_arri_lst.pregarri_deal_flag,"
                             " transport_detl.batch_no, transport_detl.book_flag"
                             " FROM preg_arri_lst"
                             " JOIN call_no_lst ON call_no_lst.call_no = preg_arri_lst.call_no_f"
                             " JOIN indi_acct ON indi_acct.prop_no = preg_arri_lst.prop_no"
                             " JOIN reader ON reader.cert_id = preg_arri_lst.cert_id"
                             " LEFT JOIN transport_detl ON transport_detl.prop_no = indi_acct.prop_no"
                             " AND transport_detl.batch_no = indi_acct.batch_no"
                             " WHERE 1 = 1")
            + range(QStringLiteral("preg_arri_lst.preg_arri_date"), f);
        if (!f.finishedToo)
            sql += QStringLiteral(" AND preg_arri_lst.pregarri_deal_flag = '0'");
        // Priority arrivals are the reservation arrivals narrowed by this one condition; columns
        // and order stay the same.
        if (f.kind == ShelfPriorityArri)
            sql += QStringLiteral(" AND preg_arri_lst.resp_wkr = 'OPAC'");
        sql += where(QStringLiteral("preg_arri_lst.location_f"), f.location);
        // Sorted by arrival date, then property number, counted from 1 as above.
        return sql + QStringLiteral(" ORDER BY 6, 4");
    // The columns keep the positions of the reservation arrivals so that ShelfCells can read both
    // alike. That is why relegate_end_flag is selected twice: column 12 feeds the logistics text
    // and column 16 the state. The LEFT JOIN keeps copies without a transport row, whose columns
    // 17 and 18 then come back empty.
    case ShelfReleArri:
        sql = QStringLiteral("SELECT DISTINCT relegate_arri_lst.call_no, relegate_arri_lst.relegate_find_location,"
                             " call_no_lst.marc_rec_no, relegate_arri_lst.prop_no, indi_acct.bar_code,"
                             " relegate_arri_lst.relegate_arri_date, relegate_arri_lst.cert_id, reader.name,"
                             " relegate_arri_lst.relegate_keep_end_date, relegate_arri_lst.resp_wkr,"
                             " relegate_arri_lst.relegate_location, relegate_arri_lst.rele_send_addr,"
                             " relegate_arri_lst.relegate_end_flag, reader.mobile, indi_acct.move_batch,"
                             " indi_acct.in_date, relegate_arri_lst.relegate_end_flag,"
                             " transport_detl.batch_no, transport_detl.book_flag"
                             " FROM relegate_arri_lst"
                             " JOIN call_no_lst ON call_no_lst.call_no = relegate_arri_lst.call_no"
                             " JOIN indi_acct ON indi_acct.prop_no = relegate_arri_lst.prop_no"
                             " JOIN reader ON reader.cert_id = relegate_arri_lst.cert_id"
                             " LEFT JOIN transport_detl ON transport_detl.prop_no = indi_acct.prop_no"
                             " AND transport_detl.batch_no = indi_acct.batch_no"
                             " WHERE 1 = 1")
            + range(QStringLiteral("relegate_arri_lst.relegate_arri_date"), f);
        // A text comparison on a one-character code: "1" and "2" stay in the list, while "3"
        // (lent) and the later codes up to "8" drop out.
        if (!f.finishedToo)
            sql += QStringLiteral(" AND relegate_arri_lst.relegate_end_flag < '3'");
        sql += where(QStringLiteral("relegate_arri_lst.relegate_find_location"), f.location);
        return sql + QStringLiteral(" ORDER BY 6, 4");
    default:
        return QString();
    }
}

// Filters by date alone, leaving out location, state and the priority condition. For an arrival
// kind it thus covers each record ShelfSql can list for the same filter, and perhaps more. Any
// kind but ShelfReleArri gets the reservation arrivals, although only arrival kinds take their
// titles from briefs.
QString ShelfBriefSubquery(const ShelfFilter &f)
{
    if (f.kind == ShelfReleArri)
        return QStringLiteral("SELECT DISTINCT call_no_lst.marc_rec_no FROM relegate_arri_lst, call_no_lst"
                              " WHERE call_no_lst.call_no = relegate_arri_lst.call_no")
            + range(QStringLiteral("relegate_arri_lst.relegate_arri_date"), f);
    return QStringLiteral("SELECT DISTINCT call_no_lst.marc_rec_no FROM preg_arri_lst, call_no_lst"
                          " WHERE call_no_lst.call_no = preg_arri_lst.call_no_f")
        + range(QStringLiteral("preg_arri_lst.preg_arri_date"), f);
}

// The headings must stay in step with ShelfCells: 21 for arrivals, 15 otherwise. ShelfCells
// returns one cell more, the record number at the end, which has no heading.
QStringList ShelfHeaders(int kind)
{
    if (isArrivalKind(kind))
        return {QStringLiteral("索书号"),   QStringLiteral("题名"),     QStringLiteral("责任者"),   QStringLiteral("出版社"),
                QStringLiteral("ISBN"),     QStringLiteral("出版年"),   QStringLiteral("财产号"),   QStringLiteral("条码号"),
                QStringLiteral("馆藏地"),   QStringLiteral("证件号"),   QStringLiteral("姓名"),     QStringLiteral("到书日期"),
                QStringLiteral("到书截止日期"), QStringLiteral("经手人"), QStringLiteral("取书地"), QStringLiteral("送书地"),
                QStringLiteral("物流状态"), QStringLiteral("电话"),     QStringLiteral("交接批次"), QStringLiteral("入藏日期"),
                QStringLiteral("状态")};
    return {QStringLiteral("索书号"), QStringLiteral("题名"),   QStringLiteral("责任者"),       QStringLiteral("出版社"),
            QStringLiteral("ISBN"),   QStringLiteral("出版年"), QStringLiteral("文献类型"),     QStringLiteral("馆藏地"),
            QStringLiteral("证件号"), QStringLiteral("姓名"),   QStringLiteral("预约截止日期"), QStringLiteral("取书地"),
            QStringLiteral("送书地"), QStringLiteral("电话"),   QStringLiteral("状态")};
}

QString ShelfDateCaption(int kind)
{
    switch (kind) {
    case ShelfRele:
        return QStringLiteral("读者委托日期：");
    case ShelfPregArri:
    case ShelfPriorityArri:
        return QStringLiteral("预约到书日期：");
    case ShelfReleArri:
        return QStringLiteral("委托到书日期：");
    default:
        return QStringLiteral("读者预约日期：");
    }
}

// The same code reads differently by kind: "1" is an arrived book for a reservation, but a lent
// one for a reservation arrival.
QString ShelfStateText(int kind, const QString &code)
{
    switch (kind) {
    case ShelfPreg:
        return PregFlagText(code);
    case ShelfRele:
        return RelegateFlagShelfText(code);
    case ShelfPregArri:
    case ShelfPriorityArri:
        return PregArriDealText(code);
    case ShelfReleArri:
        return RelegateEndFlagText(code);
    default:
        return code;
    }
}

QString ShelfLogisticsText(int kind, int transport, const QString &flag)
{
    // A transport record outranks the row's own flag: 0 means on the way, a higher number arrived.
    // Only a negative value, which ShelfCells passes when there is no transport row, lets the flag
    // decide.
    if (transport >= 0)
        return transport == 0 ? QStringLiteral("物流运送中") : QStringLiteral("物流已到馆");
    if (kind != ShelfReleArri)
        return TakeFlagText(flag);
    if (flag == QLatin1String("1"))
        return QStringLiteral("划到到馆");
    if (flag == QLatin1String("2"))
        return QStringLiteral("交接到馆");
    return QStringLiteral("已到馆");
}

void ShelfReadTitles(int kind, const QueryResult &rows, TitleFields &titles)
{
    if (isArrivalKind(kind))
        return;
    QStringList recNos;
    // Data rows start at 2, so three records occupy rows 2 to 4. Their record numbers go out in
    // one call, with the same kTitleFields that ShelfCells asks for later.
    for (int r = 2; r < rows.recordCount() + 2; ++r)
        recNos << rows.text(r, 2);
    ReadDisplayFields(titles, recNos, kTitleFields);
}

QStringList ShelfCells(int kind, const QueryResult &rows, int row, TitleFields &titles,
                       const basBMFunc::MarcBriefCopy *briefs)
{
    auto d = [&](int f) { return rows.text(row, f); };
    const QString recNo = d(2);
    QStringList cells;
    if (!isArrivalKind(kind)) {
        cells << d(0) << DisplayFieldsOf(titles, recNo, kTitleFields) << basCodeFunc::GetDocTypeName(d(3))
              << locationName(d(1)) << d(6) << d(7) << d(8) << locationName(d(9)) << d(10) << d(11) << ShelfStateText(kind, d(12)) << recNo;
        return cells;
    }
    static const basBMFunc::MarcBrief none;
    // Without briefs the title cells are filled from an empty brief, and the rest of the row is
    // still shown.
    const basBMFunc::MarcBrief &b = briefs ? briefs->value(recNo) : none;
    // An empty batch number means the LEFT JOIN found no transport row, marked by -1. Testing
    // column 17 first keeps such a copy apart from one whose book_flag is 0, which is on its way.
    const int transport = d(17).isEmpty() ? -1 : basLTMore::IntValLeading(d(18));
    // The cells follow ShelfHeaders, not the SELECT: the location (column 1) comes ninth, and the
    // arrival date (column 5) follows the reader's name (column 7).
    cells << d(0) << b.Title << b.Author << b.Publisher << b.ISBN << b.PubYear << d(3) << d(4) << locationName(d(1))
          << d(6) << d(7) << d(5) << d(8) << d(9) << locationName(d(10)) << d(11)
          << ShelfLogisticsText(kind, transport, d(12)) << d(13) << d(14) << d(15) << ShelfStateText(kind, d(16)) << recNo;
    return cells;
}
}
