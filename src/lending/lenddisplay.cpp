/*
 * Brings the desk window up to date with a loan that is already stored. ShowLendOnDesk drives it:
 * it refreshes the credit points in m_varCert, then either rewrites the row of a collected fetched
 * copy or appends a new one, and goes on to the book panel, the history line, the focus and the
 * slip. The helpers take all loan data from the finished LendJob and write to the window's grids.
 * The loan grid and its corner cell share m_intLendSeq, which goes up by one for each loan shown.
 */
#include "lending/lenddisplay.h"

#include "controls/flexgrid.h"
#include "controls/labelpicture.h"
#include "desk/deskglobals.h"
#include "desk/frmCircMain.h"
#include "desk/itempanel.h"
#include "desk/upcalls.h"
#include "lending/lendjob.h"
#include "printing/printwindows.h"
#include "readerid/readerloans.h"
#include "readerid/readerrecord.h"
#include "readerid/regional.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLTMoreCodes.h"
#include "runtime/basLibCommon.h"

#include <QLabel>
#include <QLineEdit>

namespace lending {

using namespace basLibCommon;
using controls::FlexGrid;

namespace {
// Colour values hold blue in the high byte and red in the low one, so 0xFF0000 is blue and
// 0xE1E1FF a light red.
constexpr controls::VbColor kBlue = 0xFF0000;
constexpr controls::VbColor kWhite = 0xFFFFFF;
constexpr controls::VbColor kPaleBlue = 0xFFFBF0;
constexpr controls::VbColor kFetchedBack = 0xE1E1FF;

// The text colour starts at column 1, so the row number in column 0 keeps its own; the font size
// covers column 0 too.
void setRowLook(FlexGrid *g, int row, controls::VbColor fore, double fontSize, int height)
{
    const int last = g->cols() - 1;
    g->setCell(FlexGrid::CellForeColor, row, 1, row, last, fore);
    g->setCell(FlexGrid::CellFontSize, row, 0, row, last, fontSize);
    g->setRowHeight(row, height);
}

// The box that gets the focus back for the next scan: the single box in status 4, otherwise the
// lend box.
QLineEdit *scanBox(frmCircMain *w)
{
    return w->m_intStatus == 4 ? w->txtSimBarCode : w->txtLendBookBarCode;
}

// The collected fetched copy is in the loan grid as its hand-over loan when the reader was loaded after
// the hand-over: it now shows the reader's own loan. False when the grid does not hold it.
bool showCollectedCopy(frmCircMain *w, const LendJob &job)
{
    FlexGrid *g = w->vsLend;
    for (int row = 1; row < g->rows(); ++row) {
        if (g->text(row, 1) != job.item.barCode)
            continue;
        // Only the lend time and the due date change; the row's other cells stay as the hand-over
        // loan filled them.
        g->setText(row, 4, job.lendTime);
        g->setText(row, 5, job.dueDate);
        setRowLook(g, row, kBlue, g->fontSize() + 3, g->rowHeight(0) + 60);
        g->select(row, 1);
        g->update();
        w->m_intLendSeq += 1;
        g->setText(0, 0, QString::number(w->m_intLendSeq));
        return true;
    }
    return false;
}

void addLoanRow(frmCircMain *w, const LendJob &job)
{
    FlexGrid *g = w->vsLend;
    const int last = g->cols() - 1;
    // Must run before the grid grows: it works on the bottom row, which after setRows would be the
    // new, still empty one.
    PlainLastRow(*g, 30);
    g->setRows(g->rows() + 1);
    const int row = g->rows() - 1;
    w->m_intLendSeq += 1;
    g->setText(0, 0, QString::number(w->m_intLendSeq));

    // Row 0 is the header, so the row index is also the loan's running number: the first loan
    // lands in row 1 and shows 1.
    g->setText(row, 0, QString::number(row));
    g->setText(row, 1, job.item.barCode);
    g->setText(row, 3, job.item.callNo);
    g->setText(row, 4, readerid::GridDateTime(job.lendTime));
    g->setText(row, 5, job.dueDate);
    g->setText(row, 6, job.locationName);
    g->setText(row, 7, basCodeFunc::GetBookStatName(job.item.bookStatCode));
    g->setText(row, 10, job.ruleNo);
    g->setText(row, 11, job.attachment);
    g->setText(row, 12, job.item.price);
    g->setText(row, 13, QStringLiteral("0"));
    g->setText(row, 2, job.title);
    g->setText(row, 8, job.author);
    g->setText(row, 9, job.publisher + u'|' + job.pubYear);

    // Cells already in the kFetchedBack colour keep it; the others from column 1 on turn pale
    // blue.
    for (int c = 1; c <= last; ++c)
        if (g->cell(FlexGrid::CellBackColor, row, c).toLongLong() != kFetchedBack)
            g->setCell(FlexGrid::CellBackColor, row, c, row, c, kPaleBlue);
    setRowLook(g, row, kBlue, g->fontSize() + 1, g->rowHeight(0) + 150);
    g->autoSizeColsBeforePaint(0, last);
    g->select(row, 1);
    g->update();
}

void showBookPanel(frmCircMain *w, const LendJob &job)
{
    // The panel no longer shows the handheld loan that a double click would return.
    w->m_blnPdaLend = false;
    // The values go in by position, so their order matters. The price here is the leading number
    // of its text, while the loan grid shows the text as read.
    basLTMore::ShowItemPanel(*w->vsBook, {job.item.barCode, job.title, job.item.callNo, job.author,
                                          job.publisher + u'|' + job.pubYear, job.isbn, job.locationName,
                                          job.item.priceValue().text(), job.attachment,
                                          QStringLiteral("0"), job.item.shelfNo});
}

// New lines go in at row 1, so the newest is on top. The number is the count of lines after the
// insert: with three lines present, the new one gets 4.
void addHistoryLine(frmCircMain *w, const QString &line)
{
    FlexGrid *g = w->vsHist;
    g->addItem(QString(), 1, g->rowHeight(0) + 150);
    g->setText(1, 0, QString::number(g->rows() - 1));
    g->setText(1, 1, line);
    g->setCell(FlexGrid::CellForeColor, 1, 1, 1, g->cols() - 1, kBlue);
    g->select(1, 1);
    g->update();
}
}

void PlainLastRow(FlexGrid &grid, int extraHeight)
{
    // With only the header there is no earlier loan to plain, and the header must not be restyled.
    if (grid.rows() <= 1)
        return;
    const int last = grid.cols() - 1;
    const int prev = grid.rows() - 1;
    grid.setCell(FlexGrid::CellFontSize, prev, 0, prev, last, grid.fontSize());
    grid.setRowHeight(prev, grid.rowHeight(0) + extraHeight);
    grid.setCell(FlexGrid::CellBackColor, prev, 0, prev, 0, kWhite);
    grid.setCell(FlexGrid::CellBackColor, prev, 1, prev, last, kWhite);
}

QString LendHistoryLine(const LendJob &job, const QString &readerName, const QString &cardBarcode)
{
    return QStringLiteral("【借】") + job.item.barCode + QStringLiteral("：") + job.locationName + QStringLiteral("  ")
        + job.item.callNo + u' ' + job.title + QStringLiteral(" <") + job.dueDate + QStringLiteral("还> / ")
        + readerName + QStringLiteral("：") + cardBarcode;
}

PrtTable LendSlipTable(const LendJob &job, const QString &worker)
{
    using namespace printing::LendCol;
    PrtTable table;
    // Kind serves as the column count, so it has to remain the highest column of LendCol.
    table.resize(1, Kind);
    table.setRow(1, {{Dept, job.reader.dept}, {Name, job.reader.name},   {CertId, job.reader.certId},
                     {CallNo, job.item.callNo}, {Barcode, job.item.barCode}, {Title, job.title},
                     {Author, job.author},    {LendDate, job.lendTime},  {DueDate, job.dueDate},
                     {Attachment, job.attachment}, {Worker, worker},     {Kind, printing::SlipKind::Lend}});
    return table;
}

void ShowLendOnDesk(frmCircMain *w, const LendJob &job)
{
    using readerid::ColCreditNum;
    using readerid::kRecordRow;
    QueryResult points;
    if (DbSelect(basLTMore::ReaderCreditNumSql(job.reader.certId), points)
        < 0) {
        // The loan is committed by now, so a failed read is cleared without a message and the
        // points are worked out from the number held. The cost is added with its own sign: 120 and
        // -20 give 100.
        ClearDbError();
        w->m_varCert.set(kRecordRow, ColCreditNum,
                         variantText(w->m_varCert.number(kRecordRow, ColCreditNum) + double(job.lngCreditCost)));
    } else {
        // Data rows start at 2; a reader without a points record gets an empty text.
        w->m_varCert.set(kRecordRow, ColCreditNum, points.recordCount() > 0 ? points.text(2, 0) : QString());
    }
    w->lblCurCredit->setText(QStringLiteral("当前积分：") + w->m_varCert.text(kRecordRow, ColCreditNum));

    // The grid is searched only for a fetched copy. When its row is found, no row is added and the
    // loan count stays the same, so the labels are left alone.
    if (!job.blnReleLend || !showCollectedCopy(w, job)) {
        addLoanRow(w, job);
        // The header row is taken off: a grid of four rows shows three loans.
        w->lblCurLended->setText(QStringLiteral("借阅册数(当前/最大)：") + QString::number(w->vsLend->rows() - 1)
                                 + u'/' + w->m_varCert.text(kRecordRow, readerid::ColMaxLendQty));
        // Has to follow the setText above, which would replace whatever this call puts in the
        // label.
        if (gintHasLendLstAll == -1)
            basLTFunc::pShowRegionLendQty(*w->lblCurLended, job.reader.certId, job.reader.redrType);
        w->lblCurMoney->setText(QStringLiteral("借阅总价(当前/最大)：") + w->m_dblCurMoney.shortText() + u'/'
                                + w->m_dblMaxMoney.shortText());
    }

    showBookPanel(w, job);
    addHistoryLine(w, LendHistoryLine(job, w->m_varCert.text(kRecordRow, readerid::ColName),
                                      basZE1Main::gstrSeekRedrCertId));
    controls::showPicture(w->imgBook, w->imgDefaultBook);
    w->focusInputBox(scanBox(w));

    // The slip comes last, when the grids, the panel and the focus already show the loan.
    if (basZE1Main::gintPrtLend == 1)
        printing::ShowSlip(LendSlipTable(job, gstrWkrNo), QStringLiteral("读者借阅单"));
}
}
