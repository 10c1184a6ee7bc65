// The desk window's layout: every panel and control placed from the window's size, in twips.
#include "desk/frmCircMain.h"

#include "controls/commandbar.h"
#include "controls/flexgrid.h"
#include "controls/legacycontrol.h"
#include "controls/spreadsheet.h"
#include "desk/vbval.h"
#include "runtime/basLibCommon.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QStatusBar>
#include <cmath>

using controls::twipsToPx;

namespace {
// Places the desk window's bars, input row, list panel and grids by arithmetic in twips, 15 to the
// pixel, on sizes read back from the widgets. A resize runs Form_Resize, whose order matters
// because later steps read the geometry left by earlier ones; it ends with the cell sizes in
// LayoutReaderInfo. Dragging the splitter or calling placeHistoryGrids divides the list panel
// afresh without a full pass, and m_sngPicMoveTop carries the splitter's position from one pass to
// the next.
int L(const QWidget *w) { return w->x() * 15; }
int T(const QWidget *w) { return w->y() * 15; }
int Wd(const QWidget *w) { return w->width() * 15; }
int Ht(const QWidget *w) { return w->height() * 15; }

// A control refuses a negative size; the step is skipped and the next one runs.
void place(QWidget *w, double left, double top, double width, double height)
{
    if (width < 0 || height < 0)
        return;
    w->setGeometry(twipsToPx(left), twipsToPx(top), twipsToPx(width), twipsToPx(height));
}

void moveTo(QWidget *w, double left, double top) { w->move(twipsToPx(left), twipsToPx(top)); }

long roundHalfEven(double v) { return std::lrint(v); }
}

void frmCircMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void frmCircMain::Form_Resize()
{
    // A call that arrives while a pass is running returns at once, so the geometry does not change
    // under the steps still to come.
    if (m_inLayout)
        return;
    m_inLayout = true;
    const double W = ScaleWidth(), H = ScaleHeight();
    const double Wout = frameGeometry().width() * 15;

    // The bars dock themselves: the menu bar and the toolbar at the top, the status bar at the bottom.
    cmdBar->setGeometry(0, 0, m_client->width(), cmdBar->sizeHint().height());
    tbToolBar->setGeometry(0, cmdBar->height(), m_client->width(), tbToolBar->sizeHint().height());
    sbStatusBar->setGeometry(0, m_client->height() - sbStatusBar->sizeHint().height(), m_client->width(),
                             sbStatusBar->sizeHint().height());

    // Information band.
    moveTo(picInput, 45, Ht(cmdBar) + Ht(tbToolBar) + 30);
    place(picInfo, 45, T(picInput), W - 105, Ht(picInput));
    place(vsInfo, 60, 60, Wd(picInfo) - Wd(imgReader) - 175, Ht(picInfo) - 105);
    try {
        // Columns 2 and 4 share the rest, with column 3 counted as wide as column 1. For a grid of
        // 9000, column 0 at 200 and column 1 at 1000, each gets (9000 - 200 - 2000) / 2 - 200 =
        // 3200.
        const double value = std::lrint((Wd(vsInfo) - vsInfo->colWidth(0) - 2.0 * vsInfo->colWidth(1)) / 2 - 200);
        if (value >= 0) {
            vsInfo->setColWidth(2, static_cast<int>(value));
            vsInfo->setColWidth(4, vsInfo->colWidth(2));
        }
    } catch (const controls::ControlError &) {
    }
    place(spdInfo, 60, 60, Wd(picInfo) - Wd(imgReader) - 150, Ht(picInfo) - 90);
    place(shpBorder, 45, 45, Wd(vsInfo) + 45, Ht(vsInfo) + 45);
    moveTo(imgReader, Wd(picInfo) - Wd(imgReader) - 60, 45);

    // Input row.
    const double B = T(picInput) + Ht(picInput);
    moveTo(lblRedr, 45, B + 120);
    moveTo(txtRedrBarCode, L(lblRedr) + Wd(lblRedr) + 60, B + 60);
    moveTo(lblBook, L(txtRedrBarCode) + Wd(txtRedrBarCode) + 120, B + 120);
    moveTo(txtLendBookBarCode, L(lblBook) + Wd(lblBook) + 60, B + 60);
    moveTo(txtSimBarCode, 45, B + 60);
    moveTo(imgLend, L(txtLendBookBarCode) + Wd(txtLendBookBarCode) + 135, T(txtLendBookBarCode));
    moveTo(imgRenew, L(txtLendBookBarCode) + Wd(txtLendBookBarCode) + 135, T(txtLendBookBarCode));
    moveTo(lblSimLend, Wd(txtLendBookBarCode) + 135, T(txtLendBookBarCode));
    moveTo(lblSimRet, Wd(txtLendBookBarCode) + 135, T(txtLendBookBarCode));
    moveTo(txtRetBookBarCode, 45, B + 60);
    moveTo(imgRet, Wd(txtRetBookBarCode) + 135, T(txtRetBookBarCode));
    moveTo(fraCloseRet, L(imgRet) + Wd(imgRet) + 165, T(txtLendBookBarCode));
    // The counters follow their captions, as labels that size themselves.
    for (QLabel *l : {lblCurLended, lblCurCredit, lblCurMoney})
        l->adjustSize();
    // Counters are placed back from the right edge by their widths, so adjustSize must come first.
    // With Wout 15000 and widths of 1500, 1200 and 1800 for lended, credit and money, they start
    // at 13080, 11580 and 9500; without credit points money starts at 10980.
    moveTo(lblCurLended, Wout - Wd(lblCurLended) - 420, B + 100);
    const bool credit = basLTMore::CreditPointsOn();
    if (credit) {
        moveTo(lblCurCredit, Wout - Wd(lblCurLended) - Wd(lblCurCredit) - 720, B + 100);
        moveTo(lblCurMoney, Wout - Wd(lblCurLended) - Wd(lblCurMoney) - Wd(lblCurCredit) - 1000, B + 100);
    } else {
        moveTo(lblCurMoney, Wout - Wd(lblCurLended) - Wd(lblCurMoney) - 720, B + 100);
    }
    moveTo(lblCallNo, L(txtRedrBarCode) + Wd(txtRedrBarCode) + 120, B + 60);
    moveTo(txtPregBookCallNo, L(lblCallNo) + Wd(lblCallNo) + 60, B + 60);
    moveTo(imgPreg, L(txtPregBookCallNo) + Wd(txtPregBookCallNo) + 135, T(txtPregBookCallNo));
    moveTo(cmdPregCancel, W - Wd(cmdPregCancel) - 45, T(txtPregBookCallNo));
    moveTo(cmdSeekBook, L(cmdPregCancel) - Wd(cmdSeekBook) - 15, T(txtPregBookCallNo));

    // List panel.
    place(picList, 45, B + Ht(txtRetBookBarCode) + 120, W - 105,
          H - Ht(sbStatusBar) - (T(txtRetBookBarCode) + Ht(txtRetBookBarCode)) - 120);
    // The book panel's width: open, a quarter of the list panel less 105, at most 3600; closed, a
    // strip of 270. A list panel of 12000 gives 2895, one of 18000 gives 3600.
    double P;
    if (m_blnShowBook) {
        P = std::min<double>(roundHalfEven(Wd(picList) / 4.0 - 105), 3600);
        picShowBook->setPixmap(ilsSB[1]);
    } else {
        P = 270;
        picShowBook->setPixmap(ilsSB[0]);
    }
    place(picBook, Wd(picList) - P, 30, P, Ht(picList) - 30);
    place(lblBook2, 0, 30, Wd(picBook), Ht(lblBook2));
    if (m_blnShowBook)
        place(picShowBook, Wd(picBook) - 300, 5, 270, Ht(lblBook2));
    else
        place(picShowBook, 0, 5, 270, Ht(picBook));
    place(lblShowBook, 15, 300, 300, Ht(picShowBook) - 500);
    // place refuses a negative height and would leave the caption at its old size, so it is hidden
    // when no height remains.
    lblShowBook->setVisible(Ht(picShowBook) - 500 > 0);
    moveTo(imgBook, (Wd(picBook) - Wd(imgBook)) / 2.0, T(lblBook2) + Ht(lblBook2) + 60);
    place(vsBook, 30, T(imgBook) + Ht(imgBook) + 120, Wd(picBook) - 60, Ht(picBook) - T(imgBook) - Ht(imgBook) - 100);
    // A bar position outside 1600 to 6540 is replaced by two thirds of the list panel's height. A
    // panel of 12000 gives 8000, itself out of range, so in tall windows the bar is worked out
    // anew at each pass.
    if (m_sngPicMoveTop > 6540 || m_sngPicMoveTop < 1600)
        m_sngPicMoveTop = static_cast<float>(Ht(picList) / 3.0 * 2);
    place(picMove, 45, m_sngPicMoveTop, Wd(picList) - Wd(picBook) - 120, 75);
    m_sngPicMoveTop = static_cast<float>(T(picMove));
    place(vsLend, 30, 30, Wd(picList) - Wd(picBook) - 75, T(picMove) - 15);
    place(vsHist, 30, T(picMove) + Ht(picMove) - 15, Wd(vsLend), Ht(picList) - Ht(vsLend) - 75);
    // These three take the same rectangle as vsLend, so vsLend has to be sized before them.
    for (QWidget *grid : std::initializer_list<QWidget *>{vsRet, vsVolt, vsPreg})
        place(grid, 30, 30, Wd(vsLend), Ht(vsLend));
    picShowBook->raise();

    // An error from the cell sizes has to end here, or m_inLayout would stay set and later passes
    // would return at the top.
    try {
        LayoutReaderInfo();
    } catch (const controls::ControlError &) {
    }
    update();
    m_inLayout = false;
}

// Sizes the cells of spdInfo, vsBook and vsHist from the sizes those grids have now. The sheet
// repeats three columns per field, a gap, a fixed column and a stretching one, and closes with a
// gap.
void frmCircMain::LayoutReaderInfo()
{
    const double W = spdInfo->width() * 15, H = spdInfo->height() * 15;
    const int C = m_udtRedrField.value(0).Col;
    const int R = m_udtRedrField.value(0).Row;
    spdInfo->setEnabled(true);
    spdInfo->setUnit(controls::SpreadSheet::UnitTwips);
    spdInfo->setRowHeight(0, 60);
    // The panel build sizes the sheet to the fields; until it has run the sheet may be smaller.
    const int lastCol = std::min(3 * C, spdInfo->maxCols()), lastRow = std::min(2 * R + 1, spdInfo->maxRows());
    for (int c = 0; c <= lastCol; c += 3) {
        spdInfo->setColWidth(c, 130);
        // At c = 3 * C only the closing gap is left. With C at 0 neither test passes, so the
        // division by C is not reached.
        if (c + 1 < 3 * C && c + 1 <= lastCol)
            spdInfo->setColWidth(c + 1, 1650);
        // The stretching columns share the rest: W 12000 and C 3 give (12000 - 4800 - 400 - 230) /
        // 3 = 2190.
        if (c + 2 < 3 * C && c + 2 <= lastCol)
            spdInfo->setColWidth(c + 2, (W - 1600.0 * C - 100.0 * (C + 1) - 230) / C);
    }
    // The height of the even rows, between gap rows of 60: H 1560 and R 2 give 1500 / 5 * 2 - 60 =
    // 540.
    const double h = static_cast<double>(std::lrint((H - 60) / (2 * R + 1) * 2 - 60));
    for (int r = 1; r <= lastRow; ++r)
        spdInfo->setRowHeight(r, r == 2 * R + 1 ? 90 : (r % 2 == 0 ? h : 60));

    const double bookW = vsBook->width() * 15, bookH = vsBook->height() * 15;
    vsBook->setColWidth(1, 1150);
    vsBook->setColWidth(2, static_cast<int>(std::lrint(bookW - vsBook->colWidth(0) - 150)));
    for (int r = 0; r < vsBook->rows(); ++r)
        vsBook->setRowHeight(r, static_cast<int>(std::lrint(bookH / 11 - 12)));
    vsHist->setColWidth(0, 800);
    vsHist->setColWidth(1, static_cast<int>(std::lrint(vsHist->width() * 15.0 - 800 - 100)));
}

// ---- splitter and history grid -------------------------------------------------------------------------

void frmCircMain::picMove_MouseMove(int button, int yTwips)
{
    if (button != 1)
        return;
    // The division truncates toward zero, so 40 twips move the bar 2 pixels and 14 move it none.
    const int dy = yTwips / 15;
    picMove->move(picMove->x(), picMove->y() + dy);
    m_sngPicMoveTop = static_cast<float>(T(picMove));
    for (QWidget *grid : std::initializer_list<QWidget *>{vsLend, vsRet, vsPreg, vsVolt}) {
        if (grid->height() + dy < 0)
            return;
        grid->resize(grid->width(), grid->height() + dy);
    }
    vsHist->move(vsHist->x(), twipsToPx(T(picMove) + Ht(picMove) - 15));
    if (vsHist->height() - dy < 0)
        return;
    vsHist->resize(vsHist->width(), vsHist->height() - dy);
}

// Divides the list panel evenly, or collapsed with the history grid one row high; either way it
// ends 15 twips above the bottom. With H 6075 and R 300 the history grid starts at 3060 and is
// 3000 high, or starts at 5760 and is 300 high. m_sngPicMoveTop is left alone, so the next
// Form_Resize divides by the bar again.
void frmCircMain::placeHistoryGrids(bool collapsed)
{
    const double W = Wd(picList), H = Ht(picList), B = Wd(picBook);
    const double R = vsHist->rowHeight(0);
    const double upper = collapsed ? H - 75 - R : (H - 75) / 2;
    for (QWidget *grid : std::initializer_list<QWidget *>{vsLend, vsRet, vsVolt, vsPreg})
        place(grid, 30, 30, W - B - 80, upper);
    place(vsHist, 30, 30 + upper + 30, W - B - 80, collapsed ? R : H - (H - 75) / 2 - 75);
}
