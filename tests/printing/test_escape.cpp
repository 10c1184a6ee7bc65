// Escape on the two print pages: it takes back the edit under way (a caption box, a heading being
// renamed, the inline editor) and never closes the page, which only its close box does.
#include "dbfixture.h"
#include "dialogsteps.h"
#include "printfixture.h"
#include "slipfixture.h"

#include "printing/frmPrtABF.h"
#include "printing/gridcommands.h"
#include "printing/slips.h"

#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QTest>

using controls::FlexGrid;
using printing::twGeometry;

namespace {

// Right press on a heading, then 重命名 chosen from the menu it opened.
void renameBy(frmFlexPrint *w, int col)
{
    FlexGrid *g = w->grdOrder;
    const QPoint at = g->view()->visualRect(g->view()->model()->index(0, col)).center();
    QTest::mousePress(g->view()->viewport(), Qt::RightButton, {}, at);
    QTest::mouseRelease(g->view()->viewport(), Qt::RightButton, {}, at);
    QApplication::processEvents();
    QMenu *menu = w->gridCommands->menuGrid;
    ASSERT_TRUE(menu->isVisible());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(w->gridCommands->menuRename).center());
    QApplication::processEvents();
}

bool stillOpen(QWidget *w)
{
    QApplication::processEvents();
    return w->isVisible();
}

}

TEST_F(PrintTest, EscapeInTheReportPreviewTakesBackTheEditAndNeverClosesIt)
{
    fillTable(3, 3);
    frmFlexPrint *w = open();
    w->show();
    w->activateWindow();
    QApplication::processEvents();
    FlexGrid *g = w->grdOrder;

    // on the grid
    QTest::mouseClick(g->view()->viewport(), Qt::LeftButton, {},
                      g->view()->visualRect(g->view()->model()->index(3, 2)).center());
    QTest::keyClick(g->view(), Qt::Key_Escape);
    EXPECT_TRUE(stillOpen(w));

    // in a caption box: the text it had when the operator came into it
    QLineEdit *box = w->lblInfo(1);
    box->setText(QStringLiteral("证件号：D0001"));
    QTest::mouseClick(box, Qt::LeftButton);
    testsupport::typeText(box, QStringLiteral("改了"));
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(box->text(), QStringLiteral("证件号：D0001"));
    EXPECT_TRUE(stillOpen(w));
    // an edit left by Tab stays; Escape in the next box touches only that box
    testsupport::typeText(box, QStringLiteral("甲"));
    QTest::keyClick(box, Qt::Key_Tab);
    QWidget *next = QApplication::focusWidget();
    QTest::keyClick(next, Qt::Key_Escape);
    EXPECT_TRUE(box->text().contains(QStringLiteral("甲")));
    EXPECT_TRUE(stillOpen(w));

    // 重命名: Escape puts the heading back, Return keeps the new one
    renameBy(w, 2);
    ASSERT_TRUE(g->isEditing());
    testsupport::typeText(QApplication::focusWidget(), QStringLiteral("半截"));
    EXPECT_NE(g->text(0, 2), QStringLiteral("列2"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);   // the closed editor goes
    EXPECT_FALSE(g->isEditing());
    EXPECT_EQ(g->text(0, 2), QStringLiteral("列2"));
    EXPECT_TRUE(stillOpen(w));
    w->menuPreview->trigger();   // and it is the old heading that prints
    bool printedOld = false;
    for (const auto &item : w->vpOrder->pages().value(0).items)
        printedOld = printedOld || item.text == QStringLiteral("列2");
    EXPECT_TRUE(printedOld);
    w->menuPreview->trigger();
    renameBy(w, 2);
    ASSERT_TRUE(g->isEditing());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    testsupport::typeText(QApplication::focusWidget(), QStringLiteral("新名"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(g->text(0, 2), QStringLiteral("新名"));

    // the inline editor: Escape closes it and adds nothing
    const QPoint empty(20, 457);
    QTest::mouseDClick(w->Frame1, Qt::LeftButton, {}, empty);
    ASSERT_TRUE(w->txtAdd->isVisible());
    testsupport::typeText(w->txtAdd, QStringLiteral("说明"));
    QTest::keyClick(w->txtAdd, Qt::Key_Escape);
    EXPECT_FALSE(w->txtAdd->isVisible());
    EXPECT_EQ(w->boxes.size(), 7);
    EXPECT_EQ(w->m_iLabelMax, 0);
    EXPECT_TRUE(stillOpen(w));
    // it opens again as before, and Return still adds the text
    QTest::mouseDClick(w->Frame1, Qt::LeftButton, {}, empty);
    ASSERT_TRUE(w->txtAdd->isVisible());
    QTest::keyClick(w->txtAdd, Qt::Key_A, Qt::ControlModifier);
    testsupport::typeText(w->txtAdd, QStringLiteral("附注"));
    QTest::keyClick(w->txtAdd, Qt::Key_Return);
    EXPECT_EQ(w->boxText(7), QStringLiteral("附注"));

    // the close box still closes it
    w->close();
    QApplication::processEvents();
    EXPECT_FALSE(frmFlexPrint::exists());
}

namespace {

class SlipEscapeTest : public SlipWindowFixture
{
};

}

TEST_F(SlipEscapeTest, TheSlipsStartBelowTheCaptionLabelsAndEscapeNeitherClosesTheWindowNorLeavesAnEditor)
{
    using namespace printing;
    gvarPrtData.resize(2, LendCol::Kind);
    for (int r = 1; r <= 2; ++r) {
        gvarPrtData.set(r, LendCol::Barcode, QStringLiteral("B%1").arg(r));
        gvarPrtData.set(r, LendCol::Kind, SlipKind::Lend);
    }
    frmPrtABF *s = frmPrtABF::instance();
    frmPrtABF::m_iAddOrder = 1;
    s->Form_Load();
    s->show();
    s->activateWindow();
    QApplication::processEvents();
    s->Form_Resize();
    FlexGrid *g = s->grdOrder;

    // every label of the lines above the grid ends above it
    const TwRect grid = twGeometry(g);
    for (int i = 0; i <= 4; ++i)
        EXPECT_LE(twGeometry(s->boxes[i]).bottom(), grid.top) << i;
    // the top of the first slip, under each label of those lines, is the slip's: a press there
    // reaches the grid and opens no editor
    const QRect first = g->view()->visualRect(g->view()->model()->index(2, 1));
    ASSERT_TRUE(first.isValid());
    const int top = g->view()->viewport()->mapTo(s->Frame1, first.topLeft()).y();
    const int bottom = top + first.height();
    for (int i = 0; i <= 4; ++i)
        for (int dy : {3, 12, 24, 36}) {
            const QPoint at(s->boxes[i]->geometry().center().x(), top + dy);
            if (at.y() >= bottom)
                continue;
            QWidget *hit = s->Frame1->childAt(at);
            EXPECT_TRUE(hit && g->isAncestorOf(hit)) << "label " << i << ", " << dy << " px into the slip";
        }
    const QPoint underTitle(s->boxes[0]->geometry().center().x(), top + 12);
    QWidget *hit = s->Frame1->childAt(underTitle);
    ASSERT_NE(hit, nullptr);
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(s->Frame1, underTitle));
    EXPECT_FALSE(s->txtAdd->isVisible());

    QTest::keyClick(g->view(), Qt::Key_Escape);
    EXPECT_TRUE(stillOpen(s));

    // the title's editor, opened by a press on the title, goes with Escape and leaves the title
    s->lblInfo(0)->setText(QStringLiteral("借书单"));
    QTest::mouseClick(s->lblInfo(0), Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_TRUE(s->txtAdd->isVisible());
    testsupport::typeText(s->txtAdd, QStringLiteral("还"));
    QTest::keyClick(s->txtAdd, Qt::Key_Escape);
    EXPECT_FALSE(s->txtAdd->isVisible());
    EXPECT_EQ(s->lblInfo(0)->text(), QStringLiteral("借书单"));
    EXPECT_EQ(s->m_iLabelSel, -1);
    EXPECT_TRUE(stillOpen(s));

    s->close();
    QApplication::processEvents();
    EXPECT_FALSE(frmPrtABF::exists());
}
