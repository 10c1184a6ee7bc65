// The find dialog over the desk, with its end box a real window: the desk's focus goes back to its input
// box after a click on a list and after the command, so the current list is the one left last; neither
// the deactivations right after the opening nor the end box lose it, and the search starts again there
// after the end.
#include "keyentry.h"
#include "modalscript.h"
#include "shownchoice.h"
#include "wireddesk.h"

#include "controls/flexgrid.h"
#include "controls/spreadsheet.h"
#include "dialogs/frmFindText.h"
#include "platform/modal.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

class FindTextOnTheDesk : public testsupport::CodeTablesDesk
{
};

TEST_F(FindTextOnTheDesk, SearchesTheListLeftLastThroughDeactivationsAndStartsAgainAfterTheEnd)
{
    // a click on the loan list: the desk's focus goes back to its reader box at once after
    w->activateWindow();
    w->vsLend->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    w->txtRedrBarCode->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), w->txtRedrBarCode);
    w->cmdBar_ItemClick(QStringLiteral("mnuFindText"));
    QApplication::processEvents();
    frmFindText *f = frmFindText::instance();
    ASSERT_TRUE(f->isVisible());
    EXPECT_EQ(f->parentWidget(), w) << "owned by the desk, it stays above it when the desk takes the keys";
    ASSERT_EQ(f->grids(), QList<QWidget *>{w->vsLend});
    ASSERT_FALSE(w->vsLend->isAncestorOf(w->focusWidget())) << "the command gives the focus back to the desk's box";
    // the window manager activates the dialog just shown (the offscreen platform has none), and the
    // menu closing hands the desk the activation once more before the dialog gets it back
    QApplication::setActiveWindow(f);
    QApplication::processEvents();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
    QApplication::setActiveWindow(f);
    QApplication::processEvents();
    ASSERT_EQ(f->grids(), QList<QWidget *>{w->vsLend}) << "a deactivation with the desk's focus in its box keeps the list";
    f->cmbValue->setEditText(QStringLiteral("条码号"));

    // Each box is a real window: activated as a window manager does, then answered.
    QStringList boxes;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (QApplication::activeWindow() != box) {
            QApplication::setActiveWindow(box);
            return;
        }
        boxes << box->text();
        box->done(QMessageBox::Ok);
    });
    const testsupport::RealBoxes realBoxes;
    poll.start();
    QStringList seen;
    for (int press = 0; press < 3; ++press) {
        const qsizetype before = boxes.size();
        f->cmdFind->click();
        QApplication::processEvents();
        seen << (boxes.size() > before ? boxes.last()
                                       : QStringLiteral("%1,%2").arg(w->vsLend->row()).arg(w->vsLend->col()));
    }
    poll.stop();
    const int col = w->vsLend->col();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("0,%1").arg(col), QStringLiteral("已搜索指定区域！"),
                                  QStringLiteral("0,%1").arg(col)}));
    EXPECT_TRUE(f->isActiveWindow()) << "the dialog takes the keys back after its box";
    EXPECT_EQ(f->grids(), QList<QWidget *>{w->vsLend});

    // the operator goes to another list of the desk: the next deactivation follows it there, and
    // going on to the input box again keeps that list
    QWidget *box = w->focusWidget();
    w->spdInfo->setFocus();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
    EXPECT_EQ(f->grids(), QList<QWidget *>{static_cast<QWidget *>(w->spdInfo)});
    QApplication::setActiveWindow(f);
    QApplication::processEvents();
    box->setFocus();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
    EXPECT_EQ(f->grids(), QList<QWidget *>{static_cast<QWidget *>(w->spdInfo)});
    f->cmdCancel_Click();
}

// The desk's loan list draws no chosen row of its own: while the dialog searches it, the found loan is
// drawn chosen, and only it; closing the dialog gives the list its look back.
class FindTextOnTheLoanList : public testsupport::CodeTablesDesk
{
protected:
    void SetUp() override
    {
        m_itemBoxes = true;
        CodeTablesDesk::SetUp();
    }
};

TEST_F(FindTextOnTheLoanList, TheFoundLoanIsDrawnChosenUntilTheDialogCloses)
{
    w->tbToolBar_ButtonClick(QStringLiteral("Lend"));
    testsupport::scan(w->txtRedrBarCode, QStringLiteral("R0000001"));
    testsupport::scan(w->txtLendBookBarCode, QStringLiteral("10000001"));
    testsupport::scan(w->txtLendBookBarCode, QStringLiteral("10000101"));
    controls::FlexGrid *g = w->vsLend;
    int row = -1;
    for (int r = 1; r < g->rows(); ++r)
        if (g->text(r, 1) == QLatin1String("10000101"))
            row = r;
    ASSERT_GE(row, 1);
    ASSERT_GE(g->rows(), 3);
    QApplication::processEvents();
    EXPECT_TRUE(testsupport::shownChosenRows(*g).isEmpty()) << "the list shows no choice of its own";

    // the loan list is the list left last: the desk takes its focus back to the box at once
    g->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    w->txtLendBookBarCode->setFocus();
    QApplication::processEvents();
    w->cmdBar_ItemClick(QStringLiteral("mnuFindText"));
    QApplication::processEvents();
    frmFindText *f = frmFindText::instance();
    ASSERT_EQ(f->grids(), QList<QWidget *>{g});
    f->cmbValue->setEditText(QStringLiteral("10000101"));
    f->cmdFind->click();
    QApplication::processEvents();
    ASSERT_TRUE(f->searching()) << testsupport::lastBoxText().toStdString();
    EXPECT_EQ(g->row(), row);
    EXPECT_EQ(testsupport::shownChosenRows(*g), QList<int>{row});

    f->cmdCancel_Click();
    QApplication::processEvents();
    EXPECT_TRUE(testsupport::shownChosenRows(*g).isEmpty());
}
