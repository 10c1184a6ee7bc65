// What the desk paints after a scan: the window once, and on screen exactly what it shows when
// painted afresh (nothing left of the screen before the scan).
#include "barclick.h"
#include "keyentry.h"
#include "modalscript.h"
#include "paintcount.h"
#include "pixels.h"
#include "wireddesk.h"

#include "controls/flexgrid.h"
#include "desk/frmCircMain.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

namespace {

void settle()
{
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
}

QAbstractScrollArea *area(controls::FlexGrid *g) { return g->findChild<QAbstractScrollArea *>(); }
}

class DeskPaints : public testsupport::WiredDesk<>
{
protected:
    void SetUp() override
    {
        m_timeOfDay = QStringLiteral("10:30:00");
        m_caches = CodeTables | CreditTypes | Campus | OperLocations;
        // a blinking cursor would add passes of its own
        m_flashTime = QApplication::cursorFlashTime();
        QApplication::setCursorFlashTime(0);
        WiredDesk::SetUp();
    }
    void TearDown() override
    {
        WiredDesk::TearDown();
        QApplication::setCursorFlashTime(m_flashTime);
    }
    int m_flashTime = 0;
};

TEST_F(DeskPaints, EachLendAndReturnIsPaintedInOnePassAsAFreshPaintShowsIt)
{
    testsupport::PaintCounter paints(w);
    QScrollBar *lendAcross = area(w->vsLend)->horizontalScrollBar();
    QScrollBar *histAcross = area(w->vsHist)->horizontalScrollBar();
    QScrollBar *histDown = area(w->vsHist)->verticalScrollBar();
    for (QWidget *bar : {lendAcross, histAcross, histDown})
        paints.watch(bar);

    ASSERT_TRUE(testsupport::clickCommand(w->tbToolBar, QStringLiteral("Lend")));
    settle();
    testsupport::scan(w->txtRedrBarCode, QStringLiteral("R0000113"));
    settle();
    EXPECT_EQ(testsupport::stalePixels(*w), 0) << "reader loaded";
    ASSERT_TRUE(w->txtLendBookBarCode->isEnabled()) << boxes();
    ASSERT_FALSE(lendAcross->isVisible());

    // the code typed, then its Return counted alone
    const auto scanCounted = [&](QLineEdit *box, const QString &code) {
        QTest::keyClicks(box, code);
        settle();
        paints.reset();
        QTest::keyClick(box, Qt::Key_Return);
        settle();
    };
    const QStringList copies{QStringLiteral("10000101"), QStringLiteral("10000102"), QStringLiteral("10000106")};
    for (const QString &copy : copies) {
        scanCounted(w->txtLendBookBarCode, copy);
        EXPECT_EQ(paints.passes(), 1) << "lend " << copy.toStdString();
        EXPECT_LE(paints[lendAcross], 1) << "lend " << copy.toStdString();
        // the first loan's row is wider than the grid: its bar comes with it, in the same pass
        if (copy == copies.first()) {
            EXPECT_TRUE(lendAcross->isVisible());
            EXPECT_EQ(paints[lendAcross], 1);
        }
        EXPECT_EQ(testsupport::stalePixels(*w), 0) << "lend " << copy.toStdString();
    }
    EXPECT_EQ(w->vsLend->rows(), 4) << boxes();

    ASSERT_TRUE(testsupport::clickCommand(w->tbToolBar, QStringLiteral("Ret")));
    settle();
    for (const QString &copy : copies) {
        scanCounted(w->txtRetBookBarCode, copy);
        EXPECT_EQ(paints.passes(), 1) << "return " << copy.toStdString();
        EXPECT_LE(paints[histAcross], 1) << "return " << copy.toStdString();
        EXPECT_LE(paints[histDown], 1) << "return " << copy.toStdString();
        EXPECT_EQ(testsupport::stalePixels(*w), 0) << "return " << copy.toStdString();
    }
    EXPECT_TRUE(testsupport::boxTexts().isEmpty()) << boxes();
}

// The window's paint request can be queued before the scan's Return: the typed code's own. Qt sorts
// a new event ahead of it only while it is not delivering posted events and has not delivered those
// of one kind alone since: so neither after the deferred deletes were flushed, nor for a Return that
// comes through the posted events. What the scan changes is still painted in that one pass.
enum class QueuedBefore { DeletesFlushed, ReturnPosted };

class DeskPaintsBehindARequest : public DeskPaints, public ::testing::WithParamInterface<QueuedBefore>
{
};

TEST_P(DeskPaintsBehindARequest, TheScanIsPaintedWholeInOnePass)
{
    testsupport::PaintCounter paints(w);
    ASSERT_TRUE(testsupport::clickCommand(w->tbToolBar, QStringLiteral("Lend")));
    settle();
    const auto scanned = [&](QLineEdit *box, const QString &code, const std::string &what) {
        SCOPED_TRACE(what);
        box->setFocus();
        settle();
        QTest::keyClicks(box, code);
        paints.reset();
        if (GetParam() == QueuedBefore::DeletesFlushed) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QTest::keyClick(box, Qt::Key_Return);
            QApplication::processEvents();
            EXPECT_EQ(paints.passes(), 1);
            EXPECT_EQ(testsupport::stalePixels(*w), 0);
        } else {
            for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
                QCoreApplication::postEvent(box, new QKeyEvent(type, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")));
        }
        settle();
        EXPECT_EQ(paints.passes(), 1);
        EXPECT_EQ(testsupport::stalePixels(*w), 0);
    };
    scanned(w->txtRedrBarCode, QStringLiteral("R0000113"), "reader");
    ASSERT_TRUE(w->txtLendBookBarCode->isEnabled()) << boxes();
    scanned(w->txtLendBookBarCode, QStringLiteral("10000101"), "first lend");
    scanned(w->txtLendBookBarCode, QStringLiteral("10000102"), "second lend");
    EXPECT_EQ(w->vsLend->rows(), 3) << boxes();
    ASSERT_TRUE(testsupport::clickCommand(w->tbToolBar, QStringLiteral("Ret")));
    settle();
    scanned(w->txtRetBookBarCode, QStringLiteral("10000101"), "return");
    EXPECT_TRUE(testsupport::boxTexts().isEmpty()) << boxes();
}

INSTANTIATE_TEST_SUITE_P(, DeskPaintsBehindARequest,
                         ::testing::Values(QueuedBefore::DeletesFlushed, QueuedBefore::ReturnPosted),
                         [](const auto &info) {
                             return info.param == QueuedBefore::DeletesFlushed ? "DeletesFlushed" : "ReturnPosted";
                         });
