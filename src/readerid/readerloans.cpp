/*
 * Reads a reader's loans, arrived reservations and fetched copies and turns them into coloured
 * rows for display. For each of the three, one source clause serves both the list query and the
 * subquery of record numbers. The titles come from gudtMarcBrief, which has to be filled before
 * rows are built. Results are read by column position, so a change to a SELECT list must be
 * carried through to the indices used below. JudgeLoans writes its signature marks into the loan
 * result itself and therefore has to run before FillLoanGrid if they are to show.
 */
#include "readerid/readerloans.h"

#include "controls/flexgrid.h"
#include "controls/spreadsheet.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"
#include "runtime/marc/marcdisplay.h"


namespace readerid {

using basLibCommon::SqlStr;

namespace {
const basBMFunc::MarcBrief &brief(const QString &marcRecNo)
{
    // A record number without an entry gets this shared default, so callers can read the fields
    // without a test. Otherwise the reference points into gudtMarcBrief and must not be kept while
    // that list changes.
    static const basBMFunc::MarcBrief none;
    const long i = basBMFunc::FindMarcBrief(marcRecNo);
    if (i < 0 || i >= basBMFunc::gudtMarcBrief.size())
        return none;
    return basBMFunc::gudtMarcBrief.at(i);
}

// The rows of the reader's loans, arrived reservations and fetched copies, each joined with its
// copy: the list query and its record-number subquery read the same rows.
QString loansSource(const QString &certId)
{
    return QStringLiteral(" FROM lend_lst,item WHERE lend_lst.cert_id=") + SqlStr(certId)
        + QStringLiteral(" AND lend_lst.prop_no=item.prop_no");
}

QString arrivalsSource(const QString &certId)
{
    return QStringLiteral(" FROM preg_arri_lst,item WHERE preg_arri_lst.cert_id=") + SqlStr(certId)
        + QStringLiteral(" AND preg_arri_lst.prop_no=item.prop_no AND preg_arri_lst.pregarri_deal_flag='0'");
}

QString fetchedSource(const QString &certId)
{
    return QStringLiteral(" FROM relegate_arri_lst,item WHERE relegate_arri_lst.cert_id=") + SqlStr(certId)
        + QStringLiteral(" AND relegate_arri_lst.relegate_end_flag<'3' AND relegate_arri_lst.prop_no=item.prop_no");
}

int circRuleRow(const QueryResult &rules, const QString &ruleNo)
{
    for (int r = 2; r < rules.recordCount() + 2; ++r)
        if (rules.text(r, 0) == ruleNo)
            return r;
    // A rule number missing from the table is judged by the first rule, in row 2.
    return 2;
}
}

QString LoansSql(const QString &certId)
{
    // The constant '1' in the last column is the place of the signature mark: each loan starts as
    // good, and JudgeLoans overwrites the mark with "0" when the check fails.
    return QStringLiteral("SELECT lend_lst.cert_id,lend_lst.prop_no,lend_lst.lend_date,lend_lst.norm_ret_date,"
                       "item.marc_rec_no,item.bar_code,item.call_no,item.book_stat_code,item.location,"
                       "lend_lst.rule_no_f,lend_lst.attachment,item.price,item.book_lend_flag,lend_lst.renew_times,"
                       "lend_lst.lend_flag,'1'")
        + loansSource(certId) + QStringLiteral(" ORDER BY lend_lst.norm_ret_date,lend_lst.lend_date");
}

int ReadLoans(const QString &certId, QueryResult &loans) { return basLibCommon::DbSelect(LoansSql(certId), loans); }

QString LoanMarcSubquery(const QString &certId)
{
    return QStringLiteral("SELECT item.marc_rec_no") + loansSource(certId);
}

bool LoanPastDue(const QueryResult &loans, int row, const QueryResult &circRules, const QString &serverDate,
                 const QString &serverDateTime)
{
    const int rule = circRuleRow(circRules, loans.text(row, LoanRuleNo));
    const QString due = loans.text(row, LoanDueDate);
    // Column 2 of the rule chooses the comparison. Under "D" only the date counts, so a loan due
    // 2024-05-10 is past due from 2024-05-11; under other rules the time of day counts too. The
    // comparison is on text, so due dates and server values must share one year-first, zero-padded
    // form.
    return circRules.text(rule, 2) == QLatin1String("D") ? due < serverDate : due < serverDateTime;
}

LoanMarks JudgeLoans(QueryResult &loans, const QueryResult &circRules, const QString &serverDate,
                     const QString &serverDateTime, const SignatureCheck &verify)
{
    LoanMarks marks;
    for (int r = 2; r < loans.recordCount() + 2; ++r) {
        // A copy with lend flag "3" neither sets the overdue mark nor adds its price to the total.
        // The tests for book state and signature apply to it like to the others.
        const bool fetched = loans.text(r, LoanBookLendFlag) == QLatin1String("3");
        if (!fetched && LoanPastDue(loans, r, circRules, serverDate, serverDateTime))
            marks.overdue = true;
        if (loans.text(r, LoanBookStat) != QLatin1String("41"))
            marks.abnormal = true;
        if (fetched)
            marks.fetchedLoan = true;
        else
            marks.priceTotal += Money::of(loans.at(r, LoanPrice));
        // An empty verify leaves out the signature test for the whole list. Only a negative answer
        // counts as bad; LoanRowColours and the last cell of the grid row then pick up the "0" set
        // here.
        if (verify
            && verify(loans.text(r, LoanPropNo), loans.at(r, LoanLendDate), loans.text(r, LoanSignature)) < 0) {
            marks.badSignature = true;
            loans.set(r, LoanSignMark, QStringLiteral("0"));
        }
    }
    return marks;
}

QString GridDateTime(const QString &dateTime)
{
    // Puts in the blank that the stored form lacks: "2024-05-1009:30:00" becomes "2024-05-10
    // 09:30:00".
    return dateTime.left(10) + u' ' + dateTime.mid(10);
}

RowColours LoanRowColours(const QueryResult &loans, int row, bool pastDue)
{
    // The order of the tests is the order of precedence, as a later one overwrites an earlier one.
    // A past-due loan whose book state is not "41" ends up grey and not red, and a bad signature
    // hides the fetched-copy background.
    RowColours c;
    if (pastDue)
        c.fore = kRed;
    if (loans.text(row, LoanBookStat) != QLatin1String("41"))
        c.fore = kGrey;
    if (loans.text(row, LoanBookLendFlag) == QLatin1String("3"))
        c.back = kFetchedLoanBack;
    if (loans.text(row, LoanSignMark) == QLatin1String("0"))
        c.back = kBadSignatureBack;
    return c;
}

void FillLoanGrid(controls::FlexGrid *grid, const QueryResult &loans, const QueryResult &circRules,
                  const QString &serverDate, const QString &serverDateTime)
{
    const int n = loans.recordCount();
    grid->setRedraw(controls::FlexGrid::RedrawOff);
    // The grid is only ever widened: one with more columns keeps them. Fifteen is the number of
    // cells built for each row below, so a new cell needs a higher number here.
    if (grid->cols() < 15)
        grid->setCols(15);
    grid->setRows(n + 1);
    const int height = grid->rowHeight(0) + 30;
    const int last = grid->cols() - 1;
    for (int i = 1; i <= n; ++i) {
        // Grid row 0 is the heading and data rows of the result start at 2, so grid row 1 shows
        // result row 2.
        const int r = i + 1;
        const basBMFunc::MarcBrief &b = brief(loans.text(r, LoanMarcRecNo));
        const QStringList cells = {
            QString::number(i), loans.text(r, LoanBarCode), b.Title, loans.text(r, LoanCallNo),
            GridDateTime(loans.text(r, LoanLendDate)), loans.text(r, LoanDueDate),
            basCodeFunc::GetLocationName(loans.text(r, LoanLocation)),
            basCodeFunc::GetBookStatName(loans.text(r, LoanBookStat)), b.Author, b.Publisher,
            loans.text(r, LoanRuleNo), loans.text(r, LoanAttachment), loans.text(r, LoanPrice),
            loans.text(r, LoanRenewTimes), loans.text(r, LoanSignMark)};
        for (int c = 0; c < cells.size(); ++c)
            grid->setText(i, c, cells[c]);
        grid->setRowHeight(i, height);
        const RowColours colours = LoanRowColours(loans, r, LoanPastDue(loans, r, circRules, serverDate, serverDateTime));
        // The colours start at column 1, which leaves the running number in column 0 as it is.
        grid->setCell(controls::FlexGrid::CellBackColor, i, 1, i, last, colours.back);
        grid->setCell(controls::FlexGrid::CellForeColor, i, 1, i, last, colours.fore);
    }
    grid->setRedraw(controls::FlexGrid::RedrawOn);
    // fitted when the grid is laid out to be painted, as a lend's new row is: the fit is a fifth of a
    // reader's loading and only the window needs it
    grid->autoSizeColsBeforePaint(0, last);
}

QString ArrivalsSql(const QString &certId)
{
    return QStringLiteral("SELECT preg_arri_lst.prop_no,preg_arri_lst.call_no_f,preg_arri_lst.preg_arri_date,"
                       "preg_arri_lst.keep_end_date,preg_arri_lst.preg_arri_flag,item.marc_rec_no,item.bar_code,"
                       "preg_arri_lst.location_f,preg_arri_lst.take_location,preg_arri_lst.preg_send_addr,"
                       "preg_arri_lst.take_flag")
        + arrivalsSource(certId);
}

int ReadArrivals(const QString &certId, QueryResult &arrivals)
{
    return basLibCommon::DbSelect(ArrivalsSql(certId), arrivals);
}

QString ArrivalMarcSubquery(const QString &certId)
{
    return QStringLiteral("SELECT item.marc_rec_no") + arrivalsSource(certId);
}

ArrivalNotice BuildArrivalNotice(const QueryResult &arrivals, const QString &name, const QString &certId,
                                 const QString &cardBarcode, const QString &serverDate, const TransportFlag &transport)
{
    ArrivalNotice notice;
    notice.title = QStringLiteral("读者 ") + name + QStringLiteral("【证件号/条码号：") + certId + u'/' + cardBarcode
        + QStringLiteral("】") + QStringLiteral("，您有预约到书（白色背景表示“已到馆”）：");
    for (int r = 2; r < arrivals.recordCount() + 2; ++r) {
        NoticeRow row;
        const QString propNo = arrivals.text(r, 0);
        // An answer of 0 or 1 settles the state. Anything else, including the -1 used when no
        // transport function is given, leaves it to take_flag in column 10, where "1" means under
        // way and other values mean arrived.
        const int flag = transport ? transport(propNo) : -1;
        QString state;
        if (flag == 0) {
            state = QStringLiteral("物流运送中");
            row.back = kInTransitBack;
        } else if (flag == 1) {
            state = QStringLiteral("物流已到馆");
        } else if (arrivals.text(r, 10) == QLatin1String("1")) {
            state = QStringLiteral("运送中");
            row.back = kInTransitBack;
        } else {
            state = QStringLiteral("已到馆");
        }
        const QString keepEnd = arrivals.text(r, 3);
        // The last day of keeping is still black and the day after turns red. An empty date sorts
        // before any other text, so it shows red as well.
        row.fore = keepEnd < serverDate ? kRed : kBlack;
        const basBMFunc::MarcBrief &b = brief(arrivals.text(r, 5));
        // These thirteen cells are in display order, which differs from the query's: the place of
        // collection (column 8) comes before location_f (column 7).
        row.cells = {b.Title, arrivals.text(r, 1), propNo, arrivals.text(r, 6), arrivals.text(r, 2).left(10), keepEnd,
                     basCodeFunc::GetLocationName(arrivals.text(r, 8)), basCodeFunc::GetLocationName(arrivals.text(r, 7)),
                     state, b.Author, b.Publisher, b.ISBN, arrivals.text(r, 9)};
        notice.rows << row;
    }
    return notice;
}

QString FetchedCopiesSql(const QString &certId)
{
    // The record number is repeated at positions 9 and 10, which keeps rele_send_addr at 11, where
    // BuildFetchedList reads it.
    return QStringLiteral("SELECT item.marc_rec_no,relegate_arri_lst.call_no,relegate_arri_lst.prop_no,item.bar_code,"
                       "relegate_arri_lst.relegate_arri_date,relegate_arri_lst.relegate_keep_end_date,"
                       "relegate_arri_lst.relegate_end_flag,relegate_arri_lst.relegate_location,item.location,"
                       "item.marc_rec_no,item.marc_rec_no,relegate_arri_lst.rele_send_addr")
        + fetchedSource(certId);
}

int ReadFetchedCopies(const QString &certId, QueryResult &fetched)
{
    return basLibCommon::DbSelect(FetchedCopiesSql(certId), fetched);
}

QString FetchedMarcSubquery(const QString &certId)
{
    return QStringLiteral("SELECT item.marc_rec_no") + fetchedSource(certId);
}

ArrivalNotice BuildFetchedList(const QueryResult &fetched, const QString &name, const QString &certId,
                               const QString &cardBarcode, const QString &serverDate, const TransportFlag &transport)
{
    ArrivalNotice list;
    list.title = QStringLiteral("读者") + name + QStringLiteral("(证件号/条码号：") + certId + u'/' + cardBarcode
        + u')' + QStringLiteral("您委托的书已经到馆：");
    for (int r = 2; r < fetched.recordCount() + 2; ++r) {
        NoticeRow row;
        const QString propNo = fetched.text(r, 2);
        const int flag = transport ? transport(propNo) : -1;
        QString state;
        // The transport answer outranks the end flag: 1 means handed over even when the flag in
        // column 6 is "1". With an answer other than 0 and 1, or no transport function, the flag
        // decides.
        if (flag == 0 || (flag != 1 && fetched.text(r, 6) == QLatin1String("1"))) {
            state = QStringLiteral("运送中");
            row.back = kInTransitBack;
        } else {
            state = QStringLiteral("交接到馆");
        }
        const QString keepEnd = fetched.text(r, 5);
        row.fore = keepEnd < serverDate ? kRed : kBlack;
        const basBMFunc::MarcBrief &b = brief(fetched.text(r, 0));
        // Twelve cells, with the state ahead of the two locations and no ISBN, so these rows do
        // not fit the column layout of BuildArrivalNotice.
        row.cells = {b.Title, fetched.text(r, 1), propNo, fetched.text(r, 3), fetched.text(r, 4).left(10), keepEnd, state,
                     basCodeFunc::GetLocationName(fetched.text(r, 7)), basCodeFunc::GetLocationName(fetched.text(r, 8)),
                     b.Author, b.Publisher, fetched.text(r, 11)};
        list.rows << row;
    }
    return list;
}

void FillFetchedSheet(controls::SpreadSheet *sheet, const ArrivalNotice &list)
{
    sheet->clearData();
    // Rows and cells of the list count from 0 and those of the sheet from 1: cell 0 of the first
    // row goes to column 1, row 1. An empty list leaves the sheet with no rows.
    sheet->setMaxRows(list.rows.size());
    for (int i = 0; i < list.rows.size(); ++i) {
        const NoticeRow &row = list.rows[i];
        for (int c = 0; c < row.cells.size(); ++c)
            sheet->setText(c + 1, i + 1, row.cells[c]);
        sheet->setForeColor(-1, i + 1, row.fore);
        sheet->setBackColor(-1, i + 1, row.back);
    }
}
}
