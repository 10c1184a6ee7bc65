/*
 * Shows a finished renewal on the desk: loan grid, item panel, history line and credit points. The
 * loan grid is either rebuilt from rows read before the renewal was written or has just the
 * renewed row changed in place. Both ways share the same two row looks, so a row marked by an
 * earlier renewal returns to plain.
 */
#include "returning/renewdisplay.h"

#include "controls/flexgrid.h"
#include "desk/itempanel.h"
#include "readerid/readerloans.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLTMoreCodes.h"
#include "runtime/basLibCommon.h"
#include "runtime/marc/marcdisplay.h"

using controls::FlexGrid;
using namespace basLibCommon;

namespace renewal {

QString ReaderLoansQuery(const QString &certId)
{
    // The column order must match LoanListCol, which RefillLoanGrid and JudgeReaderLoans use to
    // read these rows.
    return QStringLiteral(" SELECT a.prop_no,b.price,b.bar_code,b.call_no, "
                          "        b.marc_rec_no,a.lend_date,a.norm_ret_date, "
                          "        a.rule_no_f,a.attachment,a.renew_times, "
                          "        b.book_stat_code,b.location,a.lend_flag "
                          " FROM lend_lst a,item b "
                          " WHERE a.cert_id = ")
        + SqlStr(certId) + QStringLiteral(" AND a.prop_no = b.prop_no ")
        + QStringLiteral(" ORDER BY a.norm_ret_date desc,a.lend_date desc ");
}

QString ReaderLoansMarcQuery(const QString &certId)
{
    // Selects a single column because the text is used as a sub-query; the join and filter are
    // those of ReaderLoansQuery, so it covers the same loans.
    return QStringLiteral(" SELECT b.marc_rec_no ") + QStringLiteral(" FROM lend_lst a,item b ")
        + QStringLiteral(" WHERE a.cert_id = ") + SqlStr(certId) + QStringLiteral(" AND a.prop_no = b.prop_no ");
}

namespace {
// Undoes renewedLook: colour, font size and height are all set back, while the background is left
// to the caller.
void plainLook(FlexGrid &g, int r, int headerHeight)
{
    const int last = g.cols() - 1;
    g.setCell(FlexGrid::CellForeColor, r, 0, r, last, kBlack);
    g.setCell(FlexGrid::CellFontSize, r, 0, r, last, g.fontSize());
    g.setRowHeight(r, headerHeight + 30);
}
void renewedLook(FlexGrid &g, int r, int headerHeight)
{
    const int last = g.cols() - 1;
    g.setCell(FlexGrid::CellFontSize, r, 0, r, last, g.fontSize() + 1);
    g.setCell(FlexGrid::CellForeColor, r, 0, r, last, kBlue);
    g.setRowHeight(r, headerHeight + 150);
}
}

// Rebuilds every data row, then highlights the renewed one after the loop, since plainLook has
// just run on each row. If no loan has barCode, renewed stays -1 and nothing is highlighted or
// selected.
void RefillLoanGrid(FlexGrid &vsLend, const QueryResult &loans, const QString &barCode, const QString &newDue)
{
    const int n = loans.recordCount();
    const int header = vsLend.rowHeight(0);
    const int last = vsLend.cols() - 1;
    vsLend.setRows(n + 1);
    int renewed = -1;
    for (int i = 1; i <= n; ++i) {
        // Grid row 1 is the first loan, below the header; the query result numbers its first row
        // 2.
        const int r = i + 1;  // query row
        const auto &brief = basBMFunc::gudtMarcBrief.at(basBMFunc::FindMarcBrief(loans.text(r, LlMarcRecNo)));
        const bool isRenewed = loans.text(r, LlBarCode) == barCode;
        vsLend.setText(i, 0, QString::number(i));
        vsLend.setText(i, 1, loans.text(r, LlBarCode));
        vsLend.setText(i, 2, brief.Title);
        vsLend.setText(i, 3, loans.text(r, LlCallNo));
        vsLend.setText(i, 4, readerid::GridDateTime(loans.text(r, LlLendDate)));
        vsLend.setText(i, 5, isRenewed ? newDue : loans.text(r, LlNormRetDate));
        vsLend.setText(i, 6, basCodeFunc::GetLocationName(loans.text(r, LlLocation)));
        vsLend.setText(i, 7, basCodeFunc::GetBookStatName(loans.text(r, LlBookStat)));
        vsLend.setText(i, 8, brief.Author);
        vsLend.setText(i, 9, brief.Publisher);
        vsLend.setText(i, 10, loans.text(r, LlRuleNo));
        vsLend.setText(i, 11, loans.text(r, LlAttachment));
        vsLend.setText(i, 12, loans.text(r, LlPrice));
        const int times = static_cast<int>(loans.number(r, LlRenewTimes));
        // The rows date from before the write, so the renewed loan needs one added: a stored 1
        // shows as 2.
        vsLend.setText(i, 13, QString::number(isRenewed ? times + 1 : times));
        vsLend.setCell(FlexGrid::CellBackColor, i, 1, i, last, kWhite);
        plainLook(vsLend, i, header);
        if (isRenewed)
            renewed = i;
    }
    if (renewed > 0) {
        vsLend.setCell(FlexGrid::CellBackColor, renewed, 1, renewed, last, kPaleBlue);
        renewedLook(vsLend, renewed, header);
        vsLend.select(renewed, 0);
        vsLend.editCell();
    }
}

// Takes renewTimes as the count after the renewal and shows it unchanged, whereas RefillLoanGrid
// adds the one itself. Row 0 is the header and is skipped; its height is the base for both looks.
void MarkRenewedRow(FlexGrid &vsLend, const QString &barCode, const QString &newDue, int renewTimes)
{
    const int header = vsLend.rowHeight(0);
    for (int r = 1; r < vsLend.rows(); ++r) {
        if (vsLend.text(r, 1) == barCode) {
            vsLend.setText(r, 5, newDue);
            vsLend.setText(r, 13, QString::number(renewTimes));
            renewedLook(vsLend, r, header);
        } else {
            plainLook(vsLend, r, header);
        }
    }
}

void ShowRenewedBook(FlexGrid &vsBook, const RenewedBook &book)
{
    // The values are matched to panel rows by position, so their order matters. The price goes
    // through Money to get the same text form as other amounts.
    basLTMore::ShowItemPanel(vsBook, {book.barCode, book.title, book.callNo, book.author,
                                      book.publisher + u'|' + book.pubYear, book.isbn, book.locationName,
                                      Money::parse(book.price).text(), book.attachment,
                                      QString::number(book.renewTimes), book.shelfNo});
}

QString HistoryLine(const RenewedBook &book, const QString &newDue, const QString &redrName, const QString &cardBarcode)
{
    return QStringLiteral("【续】") + book.barCode + QStringLiteral("：") + book.locationName + QStringLiteral("  ")
        + book.callNo + u' ' + book.title + QStringLiteral(" <") + newDue + QStringLiteral("还,续")
        + QString::number(book.renewTimes) + QStringLiteral("次> / ") + redrName + QStringLiteral("：") + cardBarcode;
}

void AddHistoryLine(FlexGrid &vsHist, const QString &line)
{
    // The new line goes in at row 1, directly under the header, pushing older lines down.
    vsHist.addItem(QString(), 1, vsHist.rowHeight(0) + 150);
    // Counted after the insertion: with three lines already there the grid now has 5 rows, so the
    // new line gets number 4.
    vsHist.setText(1, 0, QString::number(vsHist.rows() - 1));
    vsHist.setText(1, 1, line);
    const int last = vsHist.cols() - 1;
    vsHist.setCell(FlexGrid::CellBackColor, 1, 1, 1, last, kPaleBlue);
    vsHist.setCell(FlexGrid::CellForeColor, 1, 1, 1, last, kBlue);
    vsHist.select(1, 0);
    vsHist.editCell();
    vsHist.update();
}

QString CreditText(const QString &certId)
{
    // The answer lands in the global gvarResult, so a caller must be done with any earlier result
    // held there. On failure the error is cleared and 0 is shown, so that a display query leaves
    // no database error behind after the renewal.
    if (DbSelect(basLTMore::ReaderCreditNumSql(certId), gvarResult) < 0) {
        ClearDbError();
        return QStringLiteral("当前积分：0");
    }
    return QStringLiteral("当前积分：") + gvarResult.text(2, 0);
}
}
