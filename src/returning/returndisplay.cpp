// The desk after a return: the reader's loans, the return grid, the item panel, the history line.
#include "returning/returnjob.h"

#include "circ/portrait.h"
#include "controls/commandbar.h"
#include "controls/flexgrid.h"
#include "controls/labelpicture.h"
#include "desk/deskglobals.h"
#include "desk/frmCircMain.h"
#include "desk/itempanel.h"
#include "desk/slipreader.h"
#include "desk/upcalls.h"
#include "lending/lenddisplay.h"
#include "readerid/readerloans.h"
#include "readerid/regional.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"
#include "runtime/marc/MarcRecord.h"
#include "runtime/marc/marcdisplay.h"

#include <QLabel>
#include <QLineEdit>

namespace returning {

using namespace basLibCommon;
using controls::FlexGrid;

namespace {
// The red part sits in the lowest byte and the blue part in the highest, the reverse of web
// colours: 0x0000FF is red, and 0xE1E1FF is full red with 225 each of green and blue.
constexpr controls::VbColor kWhite = 0xFFFFFF;
constexpr controls::VbColor kBlack = 0x000000;
constexpr controls::VbColor kRed = 0x0000FF;
constexpr controls::VbColor kBlue = 0xFF0000;
constexpr controls::VbColor kPaleBlue = 0xFFFBF0;
constexpr controls::VbColor kPaleRed = 0xE1E1FF;

// The count of an overdue return with its unit: "5天", "3小时"; "" when not overdue.
QString overdueText(const OverdueResult &o)
{
    // Only the unit "H" gives hours; any other unit, an empty one included, counts as days. Zero
    // or less gives "", and addReturnRow then leaves its cell unset.
    if (o.overdue <= 0)
        return {};
    return QString::number(o.overdue) + (o.timeUnit == QLatin1String("H") ? QStringLiteral("小时") : QStringLiteral("天"));
}

// ShowReturnOnDesk fills this by position, so the order of the members must match the order of its
// GetMarcTitle calls.
struct Titles {
    QString title, author, isbn, publisher, year;
};

// Rebuilds the loan grid from the rows that reloadRemaining read after the commit. The column
// numbers passed to rem.text follow the select list of remainingSql, so a change there must be
// repeated here.
void refillLoans(frmCircMain *w, const ReturnJob &job)
{
    FlexGrid *g = w->vsLend;
    const QueryResult &rem = job.remaining;
    const int n = rem.recordCount();
    g->setRows(n + 1);
    // The brief records are loaded in one go before the loop, which then finds each by its
    // marc_rec_no. remainingMarcQuery must therefore cover the same loans as job.remaining; with
    // no loans left nothing is loaded.
    if (n > 0)
        basBMFunc::GetBriefMarcInfo(job.remainingMarcQuery, 0);
    const QString today = GetSysInfo(1).toString();
    const int last = g->cols() - 1;
    for (int i = 1; i <= n; ++i) {
        // Grid row 0 is the heading and query data starts at kRow, so grid row 1 reads query row 2
        // and grid row 3 reads query row 4.
        const int r = kRow + i - 1;
        const auto &brief = basBMFunc::gudtMarcBrief.value(int(basBMFunc::FindMarcBrief(rem.text(r, 4))));
        g->setText(i, 0, QString::number(i));
        g->setText(i, 1, rem.text(r, 2));
        g->setText(i, 2, brief.Title);
        g->setText(i, 3, rem.text(r, 3));
        g->setText(i, 4, readerid::GridDateTime(rem.text(r, 5)));
        g->setText(i, 5, rem.text(r, 6));
        g->setText(i, 6, basCodeFunc::GetLocationName(rem.text(r, 11)));
        g->setText(i, 7, basCodeFunc::GetBookStatName(rem.text(r, 10)));
        g->setText(i, 8, brief.Author);
        g->setText(i, 9, brief.Publisher);
        g->setText(i, 10, rem.text(r, 7));
        g->setText(i, 11, rem.text(r, 8));
        g->setText(i, 12, rem.text(r, 1));
        g->setText(i, 13, rem.text(r, 9));
        g->setRowHeight(i, g->rowHeight(0) + 30);
        g->setCell(FlexGrid::CellBackColor, i, 1, i, last, kWhite);
        g->setCell(FlexGrid::CellForeColor, i, 1, i, last, kBlack);
        // The due date and today are compared as text, which follows the calendar only while both
        // are written year first with padded months and days. A loan due today stays black.
        if (rem.text(r, 6) < today)
            g->setCell(FlexGrid::CellForeColor, i, 1, i, last, kRed);
        // Sets the background only, so a loan can be pale red and carry red overdue text at once.
        // Both tests must follow the white and black defaults above, which would wipe them out.
        if (rem.text(r, 12) == QLatin1String("3"))
            g->setCell(FlexGrid::CellBackColor, i, 1, i, last, kPaleRed);
    }
    if (gintHasLendLstAll == -1)
        gintRet = basLTFunc::intLoadRegionLend(*g, *w->lblCurLended, job.certId(), job.loanCol(LoanRedrType));
}

// The same reader's loans stay listed: the returned copy's row is hidden and the rest renumbered.
void hideReturned(frmCircMain *w)
{
    // The row is found by the barcode still standing in the return box, not by the job, so the box
    // must not be emptied before this runs. Hidden rows still count in rows(), so the grid does
    // not look empty to ShowReturnOnDesk even when the last visible loan is gone.
    FlexGrid *g = w->vsLend;
    const QString barcode = w->txtRetBookBarCode->text();
    for (int r = 1; r < g->rows(); ++r)
        if (g->text(r, 1) == barcode)
            g->setRowHidden(r, true);
    // Numbers run over visible rows only: with row 2 of three hidden, rows 1 and 3 are numbered 1
    // and 2.
    int k = 0;
    for (int r = 1; r < g->rows(); ++r)
        if (!g->rowHidden(r))
            g->setText(r, 0, QString::number(++k));
}

void addReturnRow(frmCircMain *w, const ReturnJob &job, const Titles &t, const QString &locaName)
{
    FlexGrid *g = w->vsRet;
    const int last = g->cols() - 1;
    // Must come before the grid grows, while the last row is still that of the previous return.
    lending::PlainLastRow(*g, 60);
    g->setRows(g->rows() + 1);
    // The heading counts as a row, so the index doubles as the running number: a grid with only
    // its heading grows to 2 rows and the first return gets row 1 and number 1.
    const int row = g->rows() - 1;
    g->setText(row, 0, QString::number(row));
    g->setText(row, 1, job.loanCol(LoanBarCode));
    g->setText(row, 2, t.title);
    g->setText(row, 3, job.loanCol(LoanCallNo));
    g->setText(row, 4, locaName);
    g->setText(row, 5, readerid::GridDateTime(job.loanCol(LoanLendDate)));
    g->setText(row, 6, readerid::GridDateTime(job.loanCol(LoanDue)));
    const QString late = overdueText(job.overdue);
    if (!late.isEmpty())
        g->setText(row, 7, late);
    g->setText(row, 8, t.author);
    g->setText(row, 9, t.publisher + u'|' + t.year);
    g->setText(row, 10, basCodeFunc::gvarCircRule.text(job.ruleRow, 0));
    g->setText(row, 11, job.loanCol(LoanAttachment));
    g->setText(row, 12, job.loanCol(LoanPrice));
    // a kept list holds other readers' returns: each slip names its own
    g->setRowData(row, basZE1Main::SlipReader(job.loanCol(LoanDept), job.loanCol(LoanName), job.loanCol(LoanCertId)));
    g->setCell(FlexGrid::CellBackColor, row, 1, row, last, kPaleBlue);
    g->setCell(FlexGrid::CellForeColor, row, 1, row, last, job.overdue.overdue > 0 ? kRed : kBlue);
    g->setCell(FlexGrid::CellFontSize, row, 0, row, last, g->fontSize() + 1);
    g->setRowHeight(row, g->rowHeight(0) + 120);
}

void showBookPanel(frmCircMain *w, const ReturnJob &job, const Titles &t, const QString &locaName)
{
    // The values are matched to the panel by position. The price is taken from the item row and
    // formatted through Money, whereas addReturnRow prints the loan row's price text unchanged.
    basLTMore::ShowItemPanel(*w->vsBook, {job.loanCol(LoanBarCode), t.title, job.loanCol(LoanCallNo), t.author,
                                          t.publisher + u'|' + t.year, t.isbn, locaName,
                                          Money::of(job.item.at(kRow, ItemPrice)).text(), job.loanCol(LoanAttachment),
                                          job.loanCol(LoanRenewTimes), job.itemCol(ItemShelfNo)});
}

void addHistoryLine(frmCircMain *w, const ReturnJob &job, const QString &line)
{
    FlexGrid *g = w->vsHist;
    // New lines go in directly below the heading, so the newest is on top and the numbers fall
    // downwards. The number is taken after the insert: with three earlier lines rows() is now 5
    // and this one gets 4.
    g->addItem(QString(), 1, g->rowHeight(0) + 150);
    QString number = QString::number(g->rows() - 1);
    if (job.reservationWindow || job.fetchWindow)
        number = QStringLiteral("★") + number;
    if (basLibCommon::gstrCurLoca != job.loanCol(LoanLocation))
        number += QStringLiteral(" ◎");
    g->setText(1, 0, number);
    g->setText(1, 1, line);
    const int last = g->cols() - 1;
    g->setCell(FlexGrid::CellForeColor, 1, 1, 1, last, job.overdue.overdue > 0 ? kRed : kBlue);
    g->setCell(FlexGrid::CellBackColor, 1, 1, 1, last, kPaleRed);
    g->select(1, 0);
    g->editCell();
    g->update();
}
}

QString ReturnHistoryLine(const ReturnJob &job, const QString &title, const QString &cardBarcode)
{
    // Inside the angle brackets each part appears only when its value is above zero and brings its
    // own comma; the due date closes the list, so a punctual return without fine or closed days
    // shows the due date alone.
    const OverdueResult &o = job.overdue;
    QString line = QStringLiteral("【还】") + job.loanCol(LoanBarCode) + QStringLiteral("：")
        + basCodeFunc::GetLocationName(job.loanCol(LoanLocation)) + QStringLiteral("  ") + job.loanCol(LoanCallNo)
        + u' ' + title + QStringLiteral(" <");
    if (o.fineFen > Money())
        line += QStringLiteral("欠款") + o.fineFen.text() + QStringLiteral("元,");
    if (o.overdue > 0)
        line += QStringLiteral("超") + QString::number(o.overdue) + QStringLiteral("天,");
    if (o.closedDays > 0)
        line += QStringLiteral("已扣减闭馆") + QString::number(o.closedDays) + QStringLiteral("天,");
    return line + job.loanCol(LoanDue) + QStringLiteral("应还>") + QStringLiteral(" / ") + job.loanCol(LoanName)
        + QStringLiteral("：") + cardBarcode;
}

ReturnScreen ReturnScreen::ofDesk(frmCircMain *w)
{
    using namespace basZE1Main;
    // The entries capture the bare window pointer, so the window must outlive the ReturnScreen and
    // any copy of it.
    ReturnScreen s;
    // ShowReturnOnDesk later compares the m_strRetCertId set here with the previous return's
    // reader to decide whether the grids start anew.
    s.loanLocked = [w](const ReturnJob &job) {
        w->m_strRetCertId = job.certId();
        w->m_varRet = job.loan;
    };
    s.moneyCeiling = [w](const ReturnJob &job) {
        if (job.moneyShown) {
            w->lblCurMoney->setVisible(true);
            // The ceiling is kept in the window because remainingRead prints it again later. The
            // current total stands at 0 until the remaining loans have been read.
            w->m_dblMaxMoney = job.maxMoney;
            w->lblCurMoney->setText(QStringLiteral("借阅总价(当前/最大)：0/") + w->m_dblMaxMoney.shortText());
        } else {
            w->lblCurMoney->setVisible(false);
        }
    };
    s.readerShown = [w](const ReturnJob &job) {
        // These are the points from the loan query; creditRead replaces them during the close if
        // the fresh read succeeds.
        w->lblCurCredit->setText(QStringLiteral("当前积分：") + job.loanCol(LoanCreditNum));
        w->pClearInfoPanel();
        // Element 0 is unused, so element 1 takes column LoanFirstField (35) and element 3 takes
        // column 37. The loan query must have been built from the same fields in the same order.
        for (int i = 1; i < w->m_udtRedrField.size(); ++i)
            w->m_udtRedrField[i].Value = job.loanCol(LoanFirstField + i - 1);
        w->strFormatRedrField(w->m_udtRedrField);
        controls::showPicture(w->imgReader, w->imgDefaultReader);
        w->m_strBookMarcNo = job.loanCol(LoanMarcRecNo);
        w->m_strRedrName = job.loanCol(LoanName);
        for (const char *key : {"mnuRedrInfo", "mnuRedrRule", "mnuRedrAuth"})
            if (auto *item = w->cmdBar ? w->cmdBar->item(QString::fromLatin1(key)) : nullptr)
                item->setVisible(true);
    };
    s.portraitShown = gintRedrPic == 1;
    s.portrait = [w](const QString &certId) {
        basLTFunc::GetReaderPortrait(certId, w->imgReader, w->imgDefaultReader);
    };
    s.lendFine = [w] { upcalls::Call(upcalls::Get().fines.ShowLendFine, w, upcalls::FineFrom::Transaction); };
    // Reached twice in a return with a fine dialog: after the commit with the stored debt plus the
    // new fine, and after the dialog with gdblCurDebt.
    s.debt = [w](const Money &debt) { w->pShowRedrVoltDebt(debt.toDouble(), 0); };
    s.creditRead = [w](const QString &points) { w->lblCurCredit->setText(QStringLiteral("当前积分：") + points); };
    s.remainingRead = [w](const ReturnJob &job) {
        w->lblCurLended->setText(QStringLiteral("借阅册数(当前/最大)：") + QString::number(job.remaining.recordCount())
                                 + u'/' + job.loanCol(LoanMaxLendQty));
        if (basLibCommon::gintHasLendLstAll == -1)
            basLTFunc::pShowRegionLendQty(*w->lblCurLended, job.certId(), job.loanCol(LoanRedrType));
        // reloadRemaining has added up the prices before it calls this. The label is written even
        // when moneyCeiling has hidden it, which does not make it visible.
        w->m_dblCurMoney = job.remainingPrice;
        w->lblCurMoney->setText(QStringLiteral("借阅总价(当前/最大)：") + w->m_dblCurMoney.shortText() + u'/'
                                + w->m_dblMaxMoney.shortText());
    };
    return s;
}

// Expects the loan to be locked through loanLocked and the return to be written. The loan grid is
// refilled when it holds only its heading, otherwise just the returned copy is hidden; the return
// row, item panel and history line follow in either case.
void ShowReturnOnDesk(frmCircMain *w, const ReturnJob &job)
{
    // A change of reader always empties the loan grid, but the list of returns only when gintClear
    // is 1; otherwise returns of several readers gather there.
    if (w->m_strLastRetCertId != w->m_strRetCertId) {
        if (basZE1Main::gintClear == 1)
            w->vsRet->setRows(1);
        w->vsLend->setRows(1);
        w->m_strLastRetCertId = w->m_strRetCertId;
    }
    // Also true for the same reader when the grid was empty before. If the remaining loans could
    // not be read, the grid stays empty instead of showing an earlier job's rows.
    if (w->vsLend->rows() == 1) {
        if (job.reloaded)
            refillLoans(w, job);
    } else {
        hideReturned(w);
    }
    w->vsLend->autoSizeColsBeforePaint(0, w->vsLend->cols() - 1);

    // WriteReturn sent the reads for this same record number ahead with its commit.
    const basBMFunc::MarcRecord rec = basBMFunc::ReadMarcRecord(job.loanCol(LoanMarcRecNo));
    const Titles t{basBMFunc::GetMarcTitle(rec, 0), basBMFunc::GetMarcTitle(rec, 1), basBMFunc::GetMarcTitle(rec, 2),
                   basBMFunc::GetMarcTitle(rec, 3), basBMFunc::GetMarcTitle(rec, 8)};
    const QString locaName = basCodeFunc::GetLocationName(job.loanCol(LoanLocation));
    addReturnRow(w, job, t, locaName);
    showBookPanel(w, job, t, locaName);
    addHistoryLine(w, job, ReturnHistoryLine(job, t.title, basZE1Main::gstrSeekRedrCertId));
    controls::showPicture(w->imgBook, w->imgDefaultBook);

    // Placed last because addHistoryLine opens a cell of the history grid for editing; the focus
    // has to end in an input box for the next barcode. With status 0 that is the lending box, or
    // the reader box while lending is disabled.
    if (w->m_intStatus == 4)
        w->focusInputBox(w->txtSimBarCode);
    else if (w->m_intStatus != 0)
        w->focusInputBox(w->txtRetBookBarCode);
    else if (w->txtLendBookBarCode->isEnabled())
        w->focusInputBox(w->txtLendBookBarCode);
    else
        w->focusInputBox(w->txtRedrBarCode);
}
}
