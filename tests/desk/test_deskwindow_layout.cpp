// The desk window's layout at working sizes, the grids as designed and set up at login, and the mouse
// behaviour of the book panel, the history, return and reservation grids.
#include "deskwindowfixture.h"

#include "controls/flexgrid.h"
#include "controls/spreadsheet.h"
#include "desk/upcalls.h"
#include "desk/vbval.h"
#include "runtime/basCodeFunc.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

using namespace basZE1Main;

namespace {
// Whole pixels to twips at 15 twips a pixel, so 240 px gives 3600. Results are multiples of 15,
// which is why a position worked out as a fraction is compared below with a tolerance of 15, one
// pixel.
int tw(int px) { return px * 15; }

// Visible children of one container that intersect; the splitter bar may tuck one pixel under the
// grids above and below it, as its edges are drawn.
QStringList overlaps(QWidget *container, const QStringList &skip = {})
{
    // Takes direct children only. isHidden() is true for a child hidden itself, not for one whose
    // container is hidden, so a child that would show along with its container still counts.
    QList<QWidget *> kids;
    for (QObject *o : container->children())
        if (auto *k = qobject_cast<QWidget *>(o); k && !k->isHidden() && !skip.contains(k->objectName()))
            kids << k;
    QStringList out;
    for (int i = 0; i < kids.size(); ++i)
        for (int j = i + 1; j < kids.size(); ++j) {
            // Rectangles that merely touch along an edge give an empty intersection, so neighbours
            // placed side by side are not reported.
            const QRect both = kids[i]->geometry().intersected(kids[j]->geometry());
            if (both.isEmpty())
                continue;
            // The bar can be either half of the pair, as the order follows the container's child
            // list.
            const bool bar = kids[i]->objectName() == QLatin1String("picMove") ||
                             kids[j]->objectName() == QLatin1String("picMove");
            if (bar && both.height() <= 1)
                continue;
            // Pairs come back by name, so a failed comparison with the empty list prints which
            // widgets collide.
            out << kids[i]->objectName() + u'/' + kids[j]->objectName();
        }
    return out;
}
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class DeskLayout : public DeskWindowTest
{
};

TEST_F(DeskLayout, NothingOverlapsInAnyModeAtTheWorkingSizes)
{
    for (const QSize size : {QSize(1024, 768), QSize(1920, 1080)}) {
        showWindow(size.width(), size.height());
        // The modes are entered one after another on the same window, so each layout also has to
        // cope with what the previous mode left shown, hidden or moved.
        for (auto enter : {&frmCircMain::pSetLendMode, &frmCircMain::pSetRetMode, &frmCircMain::pSetRenewMode,
                           &frmCircMain::pSetPregMode, &frmCircMain::pSetSimLendMode}) {
            (w->*enter)();
            // The item is ticked after the mode has been entered, so return mode (m_intStatus 1)
            // is entered a second time with the tick in place.
            w->cmdBar->item(QStringLiteral("mnuCloseRet"))->setChecked(true);
            if (w->m_intStatus == 1)
                w->pSetRetMode();  // with the closed-library date shown
            for (bool unfolded : {true, false}) {
                // The flag is set directly and applied by Form_Resize, because picShowBook_Click
                // would toggle whatever state the previous round left.
                w->m_blnShowBook = unfolded;
                w->Form_Resize();
                SCOPED_TRACE(QStringLiteral("%1x%2 mode %3 %4").arg(size.width()).arg(size.height())
                                 .arg(w->m_intStatus).arg(unfolded ? "unfolded" : "folded").toStdString());
                EXPECT_EQ(overlaps(w->centralWidget(), {"picInput"}), QStringList());
                EXPECT_EQ(overlaps(w->picInfo, {"shpBorder"}), QStringList());
                EXPECT_EQ(overlaps(w->picList), QStringList());
                // Checked unfolded only: the folded panel is a strip of 270 twips, 18 px wide.
                if (unfolded)
                    EXPECT_EQ(overlaps(w->picBook, {"picShowBook"}), QStringList());
                // Everything stays inside the window, the status bar at its bottom.
                for (QWidget *c : std::initializer_list<QWidget *>{w->picInfo, w->picList, w->lblCurLended, w->cmdPregCancel})
                    EXPECT_TRUE(w->centralWidget()->rect().contains(c->geometry())) << qPrintable(c->objectName());
                // QRect::bottom() is top + height - 1, so a bar flush with the lower edge ends on
                // row height - 1.
                EXPECT_EQ(w->sbStatusBar->geometry().bottom(), w->centralWidget()->height() - 1);
            }
        }
    }
}

TEST_F(DeskLayout, SplitterAndBookPanelFollowTheirRules)
{
    showWindow(1024, 768);
    // Measured once and used for both two-thirds checks, which holds as long as the window keeps
    // this size between them.
    const int listH = tw(w->picList->height());
    // No stored position: two thirds of the list panel.
    w->m_sngPicMoveTop = 0;
    w->Form_Resize();
    // Example: a panel of 6000 twips puts the bar at 4000, and 3985 to 4015 passes.
    EXPECT_NEAR(w->m_sngPicMoveTop, listH * 2 / 3.0, 15);
    // A stored position within 1600..6540 is kept (to the pixel).
    w->m_sngPicMoveTop = 3000;
    w->Form_Resize();
    // 3000 twips are exactly 200 px, so converting to pixels and back loses nothing and the
    // comparison can be exact.
    EXPECT_EQ(w->m_sngPicMoveTop, 3000.0f);
    // Just above the upper bound of 6540, so the stored position is dropped and the two-thirds
    // rule applies again.
    w->m_sngPicMoveTop = 6600;
    w->Form_Resize();
    EXPECT_NEAR(w->m_sngPicMoveTop, listH * 2 / 3.0, 15);

    // The unfolded book panel stops growing at 3600 twips; folded it is a 270-twip strip.
    showWindow(1920, 1080);
    w->m_blnShowBook = true;
    w->Form_Resize();
    EXPECT_EQ(tw(w->picBook->width()), 3600);
    w->picShowBook_Click();
    EXPECT_FALSE(w->m_blnShowBook);
    EXPECT_EQ(tw(w->picBook->width()), 270);
    // The lend grid gets what the strip leaves of the list panel, less a gap of 75 twips (5 px).
    EXPECT_NEAR(tw(w->vsLend->width()), tw(w->picList->width()) - 270 - 75, 15);
    EXPECT_EQ(w->picShowBook->height(), w->picBook->height());
    // The vertical caption shows on the folded strip and is hidden once the panel is unfolded.
    EXPECT_FALSE(w->lblShowBook->isHidden());
    w->picShowBook_Click();
    EXPECT_TRUE(w->lblShowBook->isHidden());

    // Dragging the splitter moves the bar and resizes the grids above and below it; a drag that would
    // give a grid a negative height stops there.
    w->m_sngPicMoveTop = 3000;
    w->Form_Resize();
    // Grid heights are in pixels while the splitter position and drag distance are in twips: the
    // drag of 300 below is 20 px, added to the lend and return grids and taken from the history.
    const int lendH = w->vsLend->height(), histH = w->vsHist->height();
    w->picMove_MouseMove(1, 300);
    EXPECT_EQ(w->m_sngPicMoveTop, 3300.0f);
    EXPECT_EQ(w->vsLend->height(), lendH + 20);
    EXPECT_EQ(w->vsRet->height(), lendH + 20);
    EXPECT_EQ(w->vsHist->height(), histH - 20);
    // The same movement with button 2 held leaves the bar where it was; dragging needs button 1.
    w->picMove_MouseMove(2, 300);
    EXPECT_EQ(w->m_sngPicMoveTop, 3300.0f);
    // The lend grid is now lendH + 20 px high, so going up by lendH + 100 px would leave it at
    // -80. The drag is refused as a whole and the height stays, rather than shrinking to zero.
    w->picMove_MouseMove(1, -tw(lendH + 100));
    EXPECT_EQ(w->vsLend->height(), lendH + 20);
}

TEST_F(DeskLayout, CountersStandRightAlignedAndMoveWithCreditPoints)
{
    // Parameter 50 at 1 turns credit points on, which puts the credit counter between the money
    // and the lent counters.
    setSysPara(QStringLiteral("50"), QStringLiteral("1"));
    showWindow(1024, 768);
    w->pSetLendMode();
    w->lblCurMoney->show();
    w->Form_Resize();
    EXPECT_LT(w->lblCurMoney->geometry().right(), w->lblCurCredit->x());
    EXPECT_LT(w->lblCurCredit->geometry().right(), w->lblCurLended->x());
    // The mode is not entered again after this change, so Form_Resize alone must follow the
    // parameter and close the credit counter's space.
    setSysPara(QStringLiteral("50"), QStringLiteral("0"));
    w->Form_Resize();
    // Counted from the window's right edge in twips: frame width less both counters and 720 twips
    // (48 px) of spacing, then cut to whole pixels.
    EXPECT_EQ(w->lblCurMoney->x(),
              (tw(w->frameGeometry().width()) - tw(w->lblCurLended->width()) - tw(w->lblCurMoney->width()) - 720) / 15);
}

// A counter takes the size of each text it shows, one it showed before included, and of its new
// font for a text it showed in the old one.
TEST_F(DeskLayout, CountersTakeTheSizeOfEachTextAndOfANewFont)
{
    showWindow(1024, 768);
    w->pSetLendMode();
    QLabel *l = w->lblCurLended;
    // Several rounds, since an event handled in one round may post another that finishes the
    // resizing.
    const auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };
    // The first text returns at the end, after a longer one, so a size left over from 12/100 or
    // wrongly remembered for 1/10 would show up.
    for (const char *text : {"借阅册数(当前/最大)：1/10", "借阅册数(当前/最大)：12/100", "借阅册数(当前/最大)：1/10"}) {
        l->setText(QString::fromUtf8(text));
        settle();
        EXPECT_EQ(l->size(), l->sizeHint()) << text;
    }
    const QSize before = l->size();
    QFont f = l->font();
    // Relies on the label's font being sized in points; pointSizeF() gives -1 for a font sized in
    // pixels.
    f.setPointSizeF(f.pointSizeF() * 2);
    l->setFont(f);
    settle();
    // Without this, a label whose size and hint both stayed at the old font would pass the next
    // check.
    EXPECT_NE(l->size(), before);
    EXPECT_EQ(l->size(), l->sizeHint());
}

// Parameters read as numbers take the text's leading number; the credit counter and the re-login clock
// follow that number, not the text, and so do the readers of the parameters compared with 1.
TEST_F(DeskLayout, NumericParametersReadTheirLeadingNumber)
{
    const struct {
        const char *text;
        // Comparing the number and not the text makes "01", "1.0" and "1abc" count as 1 and switch
        // credit points on, while "1.5" stays 1.5 and leaves them off. Text without a leading
        // number, or none at all, reads as 0.
        double value;
    } cases[] = {{"", 0}, {"abc", 0}, {"2小时", 2}, {" 3", 3}, {"01", 1}, {"1.0", 1}, {"1.5", 1.5}, {"1abc", 1}, {" 1 ", 1}};
    showWindow(1024, 768);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // All four codes get the same text, so every reader below is checked against one expected
        // value.
        for (const char *code : {"9", "41", "50", "72"})
            setSysPara(QString::fromLatin1(code), QString::fromUtf8(c.text));
        EXPECT_EQ(basLTMore::SysParaNumber(50), c.value);
        EXPECT_EQ(basLTMore::SysParaNumber(72), c.value);
        EXPECT_EQ(basLTMore::CreditPointsOn(), c.value == 1);
        EXPECT_EQ(basLTMore::PregOwnLocationTakes(), c.value == 1);
        EXPECT_EQ(basLTMore::FineRounding(), c.value);
        w->pSetLendMode();
        EXPECT_EQ(w->lblCurCredit->isVisible(), c.value == 1);
        // Stopped first, so that its state afterwards comes from this case's value and not from
        // the case before.
        w->tmrReLogin->stop();
        w->pInitDeskControls();
        EXPECT_EQ(gdblReLoginHours, c.value);
        EXPECT_EQ(w->tmrReLogin->isActive(), c.value > 0);
    }
    // The last case, " 1 ", leaves the clock running.
    w->tmrReLogin->stop();
}

TEST_F(DeskLayout, GridColumnsAsDesigned)
{
    struct Grid {
        controls::FlexGrid *grid;
        QStringList captions;
        QList<int> widths;
    };
    // Captions and widths (in twips) run in column order. Column 0 still carries its designed
    // caption here; the login set-up blanks it, or puts the arrow there for the history.
    const Grid grids[] = {
        {w->vsLend,
         {"借", "条码号", "题名", "索书号", "借书时间", "应还日期", "馆藏地", "状态", "责任者", "出版社", "规则号", "附件", "定价", "续借次数", "验证"},
         {400, 1200, 3000, 1500, 1900, 1200, 1500, 900, 1500, 1800, 900, 1200, 900, 900, 600}},
        {w->vsRet,
         {"还", "条码号", "题名", "索书号", "馆藏地", "借书时间", "应还日期", "超期天数", "责任者", "出版社", "规则号", "附件", "定价"},
         {400, 1200, 3000, 1500, 1500, 1900, 1200, 900, 1500, 1800, 900, 1200, 900}},
        {w->vsVolt,
         {"违", "处理状态", "处罚日期", "违章类型", "财产号", "馆藏地", "实际罚款额", "交款时间", "票据号", "停借截止时间", "经手人", "说明"},
         {400, 900, 1200, 1200, 1200, 1500, 1100, 1900, 1200, 1300, 900, 2400}},
        {w->vsPreg,
         {"预", "索书号", "馆藏地", "预约时间", "预约截止时间", "排队序号", "题名", "责任者", "出版社", "取书地", "送书地", ""},
         {400, 1500, 2490, 1500, 1500, 1155, 3195, 2430, 2430, 2490, 2490, 900}},
    };
    for (const Grid &g : grids) {
        SCOPED_TRACE(qPrintable(g.grid->objectName()));
        ASSERT_EQ(g.grid->cols(), g.captions.size());
        for (int c = 0; c < g.grid->cols(); ++c) {
            EXPECT_EQ(g.grid->text(0, c), g.captions[c]);
            EXPECT_EQ(g.grid->colWidth(c), g.widths[c]);
        }
    }
    EXPECT_EQ(w->vsHist->cols(), 2);
    EXPECT_EQ(w->vsHist->text(0, 1), QStringLiteral("操作历史"));
    const QStringList labels{"条 码 号：", "题    名：", "索 书 号：", "责 任 者：", "出版社|年：", "I S B N ：",
                             "馆 藏 地：", "定    价：", "附    件：", "续借次数：", "架 位 号："};
    // Row 0 and column 0 are hidden at login. The eleven labels fill column 1 of rows 1 to 11, and
    // the values go into column 2.
    ASSERT_EQ(w->vsBook->rows(), 12);
    ASSERT_EQ(w->vsBook->cols(), 3);
    for (int r = 1; r <= 11; ++r)
        EXPECT_EQ(w->vsBook->text(r, 1), labels[r - 1]);
}

TEST_F(DeskLayout, LoginSetUpOfTheGridsListsAndTimers)
{
    // Parameter 5 becomes the lend delay's interval in milliseconds; parameter 72 becomes the
    // re-login hours, where half an hour must survive as 0.5 and still start the clock.
    setSysPara(QStringLiteral("5"), QStringLiteral("30000"));
    setSysPara(QStringLiteral("72"), QStringLiteral("0.5"));
    basLibCommon::gstrCurLoca = basCodeFunc::gvarOperLoca.text(3, 0);
    // Leftovers of an earlier session: extra rows, a corner text and a certificate number. The
    // set-up has to clear each of them.
    w->vsLend->setRows(5);
    w->vsLend->setText(0, 0, QStringLiteral("3"));
    gstrSeekRedrCertId = QStringLiteral("X");
    // a login while a lend delay runs and the re-login clock is off
    w->tmrLendDelay->start(60000);
    w->tmrReLogin->stop();
    w->pInitDeskControls();
    for (controls::FlexGrid *g : {w->vsLend, w->vsRet, w->vsVolt, w->vsPreg, w->vsHist}) {
        SCOPED_TRACE(qPrintable(g->objectName()));
        EXPECT_EQ(g->rows(), 1);
        EXPECT_EQ(g->fixedRows(), 1);
        EXPECT_EQ(g->fixedCols(), 0);
        EXPECT_EQ(g->colWidth(0), g == w->vsHist ? 700 : 400);
        EXPECT_EQ(g->rowHeight(0), 330);
        EXPECT_EQ(g->text(0, 0), g == w->vsHist ? QStringLiteral("▼") : QString());
        EXPECT_FALSE(g->focusRect());
        EXPECT_EQ(g->highLight(), 0);
    }
    EXPECT_TRUE(w->vsLend->colHidden(7));
    EXPECT_TRUE(w->vsBook->colHidden(0));
    EXPECT_TRUE(w->vsBook->rowHidden(0));
    EXPECT_EQ(w->vsBook->fixedRows(), 12);
    EXPECT_EQ(w->tmrLendDelay->interval(), 30000);
    // The new interval is set but the timer stays stopped; a delay begun before the login must not
    // run on into it.
    EXPECT_FALSE(w->tmrLendDelay->isActive());
    EXPECT_TRUE(w->tmrReLogin->isActive());
    EXPECT_EQ(gdblReLoginHours, 0.5);
    EXPECT_TRUE(gstrSeekRedrCertId.isEmpty());
    const int locations = basCodeFunc::gvarOperLoca.recordCount();
    EXPECT_EQ(w->cboPregLoca->count(), locations);
    // With several locations entry 1 is preselected; with one or none the list has no selection.
    EXPECT_EQ(w->cboPregLoca->currentIndex(), locations > 1 ? 1 : -1);
    // A second login rebuilds both lists.
    const int kinds = w->lblCallNo->count();
    w->pInitDeskControls();
    EXPECT_EQ(w->cboPregLoca->count(), locations);
    EXPECT_EQ(w->lblCallNo->count(), kinds);
}

TEST_F(DeskLayout, BookPanelReturnsAPdaLoanOnlyWhenAllowed)
{
    int returns = 0, reloads = 0;
    QString returned;
    upcalls::Get().returning.RetBook = [&](frmCircMain *f) {
        ++returns;
        // Read inside the call, because this is the moment at which the barcode from the panel
        // must already stand in the return box.
        returned = f->txtRetBookBarCode->text();
        return 0;
    };
    upcalls::Get().readerid.ReadRedr = [&](frmCircMain *) { ++reloads; return 0; };
    struct Case {
        const char *name;
        int status;
        bool pda;
        int row, col;
        const char *barcode;
        const char *reader;
        int returns, reloads;
    };
    // The first case meets every condition. The last four each break one of them, so a failure
    // names the condition that was ignored; the second still returns the book but has no reader to
    // load again.
    const Case cases[] = {
        {"PDA loan in lend mode", 0, true, 1, 2, "B0001", "R1", 1, 1},
        {"no reader to reload", 0, true, 1, 2, "B0001", "", 1, 0},
        {"not a PDA loan", 0, false, 1, 2, "B0001", "R1", 0, 0},
        {"return mode", 1, true, 1, 2, "B0001", "R1", 0, 0},
        {"another row", 0, true, 3, 2, "B0001", "R1", 0, 0},
        {"empty barcode", 0, true, 1, 2, "", "R1", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        returns = reloads = 0;
        returned.clear();
        w->m_intStatus = c.status;
        w->m_blnPdaLend = c.pda;
        w->vsBook->setText(1, 2, QLatin1String(c.barcode));
        w->vsBook->setRow(c.row);
        w->vsBook->setCol(c.col);
        w->txtRedrBarCode->setText(QLatin1String(c.reader));
        w->txtRetBookBarCode->clear();
        // Started afresh with a minute to run, so it cannot fire meanwhile: a return must stop it,
        // and a refused double click must leave it running.
        w->tmrLendDelay->start(60000);
        w->vsBook_DblClick();
        EXPECT_EQ(returns, c.returns);
        EXPECT_EQ(reloads, c.reloads);
        if (c.returns) {
            EXPECT_EQ(returned, QLatin1String(c.barcode));
            EXPECT_FALSE(w->tmrLendDelay->isActive());
        } else {
            EXPECT_TRUE(w->tmrLendDelay->isActive());
        }
    }
    // The handlers hold references to this function's locals, so they are removed before those go
    // out of scope.
    upcalls::Reset();
}

TEST_F(DeskLayout, HistoryCornerCollapsesAndRestoresTheHistory)
{
    showWindow(1024, 768);
    w->pInitDeskControls();
    w->pSetLendMode();
    // Panel sizes in twips, taken before anything collapses; the expected heights and widths below
    // are worked out from them.
    const int W = tw(w->picList->width()), H = tw(w->picList->height()), B = tw(w->picBook->width());
    const int R = w->vsHist->rowHeight(0);
    // Another cell: only the focus comes back.
    w->vsHist->setRows(3);
    w->vsHist->setRow(2);
    w->vsHist->setCol(1);
    w->vsHist_DblClick();
    // Layout 1 is the history unfolded with ▼ in its corner, 0 the history collapsed to its header
    // row with ▲.
    EXPECT_EQ(w->m_intHistLayout, 1);
    EXPECT_TRUE(w->tmrFocus->isActive());
    w->vsHist->setRow(0);
    w->vsHist->setCol(0);
    w->vsHist_DblClick();
    EXPECT_EQ(w->m_intHistLayout, 0);
    EXPECT_EQ(w->vsHist->text(0, 0), QStringLiteral("▲"));
    EXPECT_EQ(w->vsHist->height(), R / 15);
    // The lend grid takes all but the header row and the 75-twip bar. Example: with H 7500 and R
    // 330 it gets 7095 twips, 473 px.
    EXPECT_EQ(w->vsLend->height(), (H - 75 - R) / 15);
    EXPECT_EQ(w->vsLend->width(), (W - B - 80) / 15);
    // The current cell is still the corner, so the same double click now restores.
    w->vsHist_DblClick();
    EXPECT_EQ(w->m_intHistLayout, 1);
    EXPECT_EQ(w->vsHist->text(0, 0), QStringLiteral("▼"));
    // Restoring shares the height equally and cuts the fraction: with H 7500 each half is 3712.5
    // twips, 247 px.
    EXPECT_EQ(w->vsLend->height(), static_cast<int>((H - 75) / 2.0 / 15));
}

TEST_F(DeskLayout, ReturnAndReservationGridsAnswerTheMouse)
{
    // Starts as "none" so that a window never opened can be told from one opened with an empty
    // record number.
    QString shownRecord = QStringLiteral("none");
    upcalls::Get().iteminfo.ShowBookInfo = [&](frmCircMain *, const upcalls::ItemWindowArgs &item) { shownRecord = item.marcRecNo; };
    // Needs an item in the database that has a record number; the return grid holds just the
    // barcode, and the handler has to find the record from it.
    const QString barcode = scalar(QStringLiteral("SELECT bar_code FROM item WHERE marc_rec_no IS NOT NULL LIMIT 1"));
    const QString marc = scalar(QStringLiteral("SELECT marc_rec_no FROM item WHERE bar_code = '%1'").arg(barcode));
    w->pSetLendMode();
    w->vsRet->setRows(1);
    w->vsRet_MouseMove();
    EXPECT_TRUE(w->vsRet->toolTipText().isEmpty());
    w->vsRet->setRows(2);
    w->vsRet->setText(1, 1, barcode);
    w->vsRet->setRow(1);
    w->vsRet_MouseMove();
    EXPECT_EQ(w->vsRet->toolTipText(), QStringLiteral("单击鼠标右键可查看相应图书信息"));
    // Still in lend mode, where the right button opens nothing; it takes return mode and button 2
    // together.
    w->vsRet_MouseDown(2);
    EXPECT_EQ(shownRecord, QStringLiteral("none"));
    w->m_intStatus = 1;
    w->vsRet_MouseDown(1);
    EXPECT_EQ(shownRecord, QStringLiteral("none"));
    w->vsRet_MouseDown(2);
    EXPECT_EQ(shownRecord, marc);
    upcalls::Reset();

    w->pSetPregMode();
    w->vsPreg_Click();
    EXPECT_FALSE(w->cmdPregCancel->isEnabled());
    w->vsPreg->setRows(3);
    // The button follows the selected rows, so row 2 is marked selected without being made the
    // current row.
    w->vsPreg->setRowSelected(2, true);
    w->vsPreg_Click();
    EXPECT_TRUE(w->cmdPregCancel->isEnabled());
    w->vsPreg->setRowSelected(2, false);
    w->vsPreg_Click();
    EXPECT_FALSE(w->cmdPregCancel->isEnabled());
}

TEST_F(DeskLayout, ClearingThePanelEmptiesOnlyTheValueCells)
{
    w->spdInfo->setMaxCols(7);
    w->spdInfo->setMaxRows(2);
    for (int c = 1; c <= 7; ++c)
        for (int r = 1; r <= 2; ++r)
            w->spdInfo->setText(c, r, QStringLiteral("x"));
    w->vsBook->setText(5, 2, QStringLiteral("v"));
    w->m_blnPdaLend = true;
    w->pClearInfoPanel();
    for (int r = 1; r <= 2; ++r) {
        QStringList row;
        for (int c = 1; c <= 7; ++c)
            row << w->spdInfo->text(c, r);
        // Columns 2 and 5 hold the values and are emptied; the other five keep their text.
        EXPECT_EQ(row, QStringList({"x", "", "x", "x", "", "x", "x"}));
    }
    EXPECT_TRUE(w->vsBook->text(5, 2).isEmpty());
    EXPECT_EQ(w->vsBook->text(5, 1), QStringLiteral("出版社|年："));
    // The flag must go along with the book shown, since it is what lets a double click on the
    // panel return a loan.
    EXPECT_FALSE(w->m_blnPdaLend);
}

TEST_F(DeskLayout, CaptionAndGuaranteeTooltip)
{
    EXPECT_EQ(w->windowTitle(), QStringLiteral("澄枢文献信息服务系统Tarvex%1.%2 - zovi").arg(ZOVI_VERSION_MAJOR).arg(ZOVI_VERSION_MINOR));
    // One character to a line with blank lines between, to be read downwards on the narrow folded
    // strip.
    EXPECT_EQ(w->lblShowBook->text(), QStringLiteral("\n书\n\n刊\n\n信\n\n息"));
    // The tooltip shows the limit less the current amount: 30000 - 4550 = 25450 fen, written as
    // 254.5 without the trailing zero.
    w->m_dblMaxMoney = Money::fromFen(30000);
    w->m_dblCurMoney = Money::fromFen(4550);
    w->lblCurMoney_MouseMove();
    EXPECT_EQ(w->lblCurMoney->toolTip(), QStringLiteral("剩余保障金额：254.5"));
}
