// The page layout of both print windows, read back in twips after a layout pass.
#include "printfixture.h"

#include <QLabel>
#include <QScrollBar>
#include <QTest>

using printing::TwRect;
using printing::twGeometry;
using printing::setTwGeometry;

namespace {

// The slip window's page: labels as caption boxes, its 50-twip margins.
class SlipPage : public printing::PrintPage
{
public:
    // The labels are children of Frame1, so Frame1 deletes them. They get sizes only; their
    // positions stay 0, 0 until a layout pass places them.
    SlipPage() : PrintPage(true, nullptr)
    {
        const int sizes[7][2] = {{2115, 285}, {1785, 195}, {1785, 195}, {1575, 195}, {1785, 195}, {1470, 195}, {1470, 195}};
        for (int i = 0; i < 7; ++i) {
            auto *l = new QLabel(Frame1);
            setTwGeometry(l, {0, 0, sizes[i][0], sizes[i][1]});
            boxes.append(l);
        }
        vpOrder->setMarginLeft(50);
        vpOrder->setMarginTop(50);
        vpOrder->setMarginRight(50);
        vpOrder->setMarginBottom(50);
    }
};

// Events are processed after the resize so that the inner size the tests read next is current.
// Tests take that size from the window instead of computing it from the pixels passed here.
void sizeWindow(QDialog *w, int widthPx, int heightPx)
{
    w->show();
    w->resize(widthPx, heightPx);
    QApplication::processEvents();
}

TwRect box(printing::PrintPage *w, int i) { return twGeometry(w->boxes[i]); }
}

// Centring and scrolling are the two cases. An inner width of 15000 twips leaves (15000 - 11906) /
// 2 = 1547 on the left; a width below 11906 pins the page at 0 and brings the bar.
TEST_F(PrintTest, PaperNarrowerOrWiderThanTheWindow)
{
    fillTable(3, 3);
    frmFlexPrint *w = open();
    const int PW = w->vpOrder->pageWidth();
    ASSERT_EQ(PW, 11906);
    EXPECT_EQ(w->vpOrder->pageHeight(), 16838);

    sizeWindow(w, 1000, 700);
    w->Form_Resize();
    int W = w->innerWidth(), H = w->innerHeight();
    TwRect f = twGeometry(w->Frame1);
    EXPECT_EQ(f.width, PW);
    EXPECT_EQ(f.height, H);
    EXPECT_EQ(f.left, (W - PW) / 2);
    EXPECT_FALSE(w->hsb->isVisible());
    EXPECT_FALSE(w->vsb->isVisible());
    // A pixel is 15 twips, so a left edge of 1547 falls between pixels 103 and 104; the tolerance
    // covers either rounding.
    EXPECT_NEAR(w->Frame1->x(), f.left / 15, 1);

    sizeWindow(w, 500, 700);
    w->Form_Resize();
    W = w->innerWidth();
    f = twGeometry(w->Frame1);
    const int bh = w->hsb->sizeHint().height() * 15;
    EXPECT_EQ(f.left, 0);
    EXPECT_TRUE(w->hsb->isVisible());
    // The range includes the bar's own thickness. With an inner width of 7500 and a bar of 225
    // twips the maximum is 11906 - 7500 + 225 = 4631 and a page step is 7275.
    EXPECT_EQ(w->hsb->maximum(), PW - W + bh);
    EXPECT_EQ(w->hsb->pageStep(), W - bh);
    w->hsb->setValue(300);
    EXPECT_EQ(twGeometry(w->Frame1).left, -300);

    // the print control's own preview never shows the page's bar
    w->menuPreview->trigger();
    // A layout pass during the preview must not bring the bar back; leaving the preview must show
    // it without another pass.
    w->Form_Resize();
    EXPECT_FALSE(w->hsb->isVisible());
    w->menuPreview->trigger();
    EXPECT_TRUE(w->hsb->isVisible());
}

// A pass takes the grid's top from where box 1 stood before it, then places the boxes. That order
// is why several checks here need a second pass.
TEST_F(PrintTest, GridBoxesAndGuideLineOfTheReportPage)
{
    fillTable(3, 3);
    frmFlexPrint *w = open();
    sizeWindow(w, 900, 700);
    w->Form_Resize();
    // box 1 is designed where the layout puts it, so the first pass already hangs the grid below it
    EXPECT_EQ(twGeometry(w->grdOrder).top, 300 + 825 + 225 + 495 + 200);
    w->Form_Resize();
    const int H = w->innerHeight();
    const TwRect g = twGeometry(w->grdOrder), b1 = box(w, 1);
    EXPECT_EQ(g.left, 680);
    EXPECT_EQ(g.width, 11906 - 680 - 680);
    EXPECT_EQ(g.top, 0 + b1.top + b1.height + 200);
    // The four box heights and 2000 twips of gaps come to 4640, so an inner height of 10500 leaves
    // the grid 5860.
    EXPECT_EQ(g.height, H - 825 - 495 - 660 - 660 - 2000);
    EXPECT_EQ(box(w, 0).top, 300);
    EXPECT_EQ(box(w, 0).left, (11906 - 9645) / 2);
    EXPECT_EQ(b1.top, 300 + 825 + 225);
    EXPECT_EQ(box(w, 2).left, 680 + 4920 + 225);
    EXPECT_EQ(box(w, 3).top, g.top + g.height + 200);
    EXPECT_EQ(box(w, 5).top, box(w, 3).top + 540 + 200);
    EXPECT_EQ(box(w, 6).top, box(w, 5).top + 660 + 200);
    EXPECT_EQ(w->lineScope->X1, g.right());
    EXPECT_EQ(w->lineScope->X2, g.right());
    EXPECT_EQ(w->lineScope->Y2 - w->lineScope->Y1, twGeometry(w->Frame1).height);
    EXPECT_TRUE(w->grdOrder->rowHidden(1));

    // boxes 2 and 4 go under their predecessor when they would start right of the grid
    setTwGeometry(w->boxes[1], {0, 0, 10700, 495});
    setTwGeometry(w->boxes[3], {0, 0, 10600, 540});
    w->Form_Resize();
    EXPECT_EQ(box(w, 2).left, 680);
    EXPECT_EQ(box(w, 2).top, box(w, 1).top + 495 + 100);
    EXPECT_EQ(box(w, 4).left, 680);
    EXPECT_EQ(box(w, 4).top, box(w, 3).top + 540 + 100);

    // a taller title reaches the grid only at the next pass
    w->Form_Resize();
    setTwGeometry(w->boxes[0], {0, 0, 9645, 1425});
    // This must be a settled value. Setting box 1's geometry above also put its top at 0, which
    // the following pass used for the grid; the extra pass brought the grid back below the box's
    // real place.
    const int before = twGeometry(w->grdOrder).top;
    w->Form_Resize();
    EXPECT_EQ(twGeometry(w->grdOrder).top, before);
    w->Form_Resize();
    // The title grew from 825 to 1425 twips, which is the 600 the grid moves.
    EXPECT_EQ(twGeometry(w->grdOrder).top, before + 600);
}

TEST_F(PrintTest, SlipPageLayout)
{
    gvarPrtData.resize(2, 2);
    SlipPage w;
    w.grdOrder->setRows(3);
    w.grdOrder->setCols(3);
    w.m_Cols = 2;
    sizeWindow(&w, 900, 700);
    w.Form_Resize();
    const TwRect g = twGeometry(w.grdOrder);
    EXPECT_EQ(g.left, 50);
    EXPECT_EQ(g.top, 200);
    EXPECT_EQ(g.width, 11906 - 50 - 50 - 100);
    EXPECT_EQ(g.height, w.innerHeight() - 285 - 195 - 195 - 1600);
    // Two columns share the grid's whole width of 11706, 5853 each.
    EXPECT_EQ(w.grdOrder->colWidth(1), (11906 - 200) / 2);
    // The grid ends at 50 + 11706 = 11756, so the line stands at 11856, exactly the right margin
    // of 50 in from the paper's edge.
    EXPECT_EQ(w.lineScope->X1, g.right() + 100);
    const int T1 = 300 + 285 + 225;
    EXPECT_EQ(box(&w, 3).top, T1);
    EXPECT_EQ(box(&w, 6).left, box(&w, 5).left + 1470 + 225);
    EXPECT_EQ(box(&w, 6).top, g.top + g.height + 200);
}

TEST_F(PrintTest, TinyWindowAndLongCaptionsDoNotBreakTheLayout)
{
    fillTable(5, 3);
    frmFlexPrint *w = open();
    w->lblInfo(1)->setText(QString(2000, QChar(u'长')));
    w->lblInfo(2)->setText(QStringLiteral("a\tb\x01\x02\r\n"));
    w->lblInfo(0)->setText(QStringLiteral("|"));
    sizeWindow(w, 900, 700);
    const int before = twGeometry(w->grdOrder).height;
    sizeWindow(w, 1, 1);
    w->Form_Resize();
    // a window with no inner height leaves the grid's height; one too low gives a negative height
    const int H = w->innerHeight();
    // An inner height of 15 twips, for example, gives 15 - 4640 = -4625, and the test accepts that
    // as long as the next larger size recovers.
    EXPECT_EQ(twGeometry(w->grdOrder).height, H > 0 ? H - 825 - 495 - 660 - 660 - 2000 : before);
    sizeWindow(w, 900, 700);
    w->Form_Resize();
    EXPECT_GT(twGeometry(w->grdOrder).height, 0);
    w->menuPreview->trigger();
    EXPECT_GE(w->vpOrder->pageCount(), 1);
}

TEST_F(PrintTest, DoubleClickOnThePageOpensTheEditorAtThePress)
{
    fillTable(1, 1);
    frmFlexPrint *w = open();
    sizeWindow(w, 900, 700);
    // The left margin of 680 twips is about 45 pixels wide, so x = 20 lies inside it. In twips the
    // press is at 300, 6855, where the editor must open.
    const QPoint at(20, 457);   // in the left margin, clear of the grid and the boxes
    QTest::mousePress(w->Frame1, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w->Frame1, Qt::LeftButton, {}, at);
    QTest::mouseDClick(w->Frame1, Qt::LeftButton, {}, at);
    EXPECT_EQ(w->m_iPressX, 20 * 15);
    EXPECT_EQ(w->m_iPressY, 457 * 15);
    EXPECT_TRUE(w->txtAdd->isVisible());
    EXPECT_EQ(w->txtAdd->text(), QStringLiteral("在这里插入文本"));
    const TwRect e = twGeometry(w->txtAdd);
    EXPECT_EQ(e.left, 20 * 15);
    EXPECT_EQ(e.top, 457 * 15);
    EXPECT_EQ(e.width, 2000);
    EXPECT_EQ(e.height, 255);
    EXPECT_EQ(w->m_iLabelSel, -1);
}
