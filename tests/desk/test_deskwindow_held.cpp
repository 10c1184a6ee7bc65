// A code scanned into the desk while a window of its own stands in front of it, or while the desk
// closes: it goes into the desk's box or is refused whole with a beep, never lost unheard, and nothing
// the operator does runs inside the desk's closing.
#include "deskwindowfixture.h"
#include "platformqueue.h"

#include "dialogs/frmMaxPic.h"
#include "dialogs/frmPush.h"
#include "platform/sound.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <qpa/qwindowsysteminterface.h>

using namespace basZE1Main;

namespace {

// What the box held each time Return reached it; the Return goes no further, so nothing is looked up.
class Returns : public QObject
{
public:
    explicit Returns(QLineEdit *box)
        : m_box(box)
    {
        box->installEventFilter(this);
    }
    QStringList seen;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(e)->key() != Qt::Key_Return)
            return false;
        seen << m_box->text();
        return true;
    }

private:
    QLineEdit *m_box;
};

class DeskHeldInput : public DeskWindowTest
{
protected:
    void TearDown() override
    {
        if (frmMaxPic::exists())
            frmMaxPic::unload();
        if (frmPush::exists())
            frmPush::unload();
        DeskWindowTest::TearDown();
    }
    // The lend screen waiting for a card in its reader box.
    void waitingForACard()
    {
        showWindow();
        w->pSetLendMode();
        w->txtRedrBarCode->setEnabled(true);
        w->txtRedrBarCode->clear();
        w->txtRedrBarCode->setFocus();
        QApplication::processEvents();
    }
};

// The enlarged photo shows without taking the keyboard: a card scanned while it is up goes into the
// desk's reader box. Should a window manager hand it the keyboard all the same, the code is refused
// whole with one beep instead of vanishing into the photo.
TEST_F(DeskHeldInput, ACodeScannedWhileThePhotoShowsReachesTheDeskOrIsRefused)
{
    const struct {
        const char *name;
        bool photoTakesTheKeyboard;
        QStringList looked;
        int beeps;
    } cases[] = {
        {"the photo shown as the desk shows it", false, {QStringLiteral("R0000001")}, 0},
        {"the photo handed the keyboard", true, {}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        waitingForACard();
        const Returns returns(w->txtRedrBarCode);
        w->imgReader_DblClick();
        QApplication::processEvents();
        ASSERT_TRUE(frmMaxPic::exists() && frmMaxPic::instance()->isVisible());
        frmMaxPic *photo = frmMaxPic::instance();
        testsupport::QueuedTarget keyboard;  // whichever window has the focus
        if (c.photoTakesTheKeyboard) {
            QApplication::setActiveWindow(photo);
            keyboard = testsupport::queuedTarget(photo);
        } else {
            EXPECT_EQ(QApplication::activeWindow(), w) << "the photo took the keyboard";
        }
        const int beeps = platform::beepCount();
        testsupport::PacedKeys(10).type(keyboard, QStringLiteral("R0000001\r"));
        QTest::qWait(100);
        EXPECT_EQ(returns.seen, c.looked);
        if (c.photoTakesTheKeyboard)
            EXPECT_EQ(w->txtRedrBarCode->text(), QString());
        EXPECT_EQ(platform::beepCount(), beeps + c.beeps);
        frmMaxPic::unload();
    }
}

// The desk closed by its close box while a notice shows: the notice fades out before the program ends,
// and a card scanned meanwhile waits and is refused with one beep, instead of being looked up in the
// middle of the closing, among windows already unloaded.
TEST_F(DeskHeldInput, ClosingTheDeskByItsCloseBoxRunsNoInputInsideTheClosing)
{
    waitingForACard();
    const Returns returns(w->txtRedrBarCode);
    const QPointer<frmPush> notice = frmPush::instance();
    notice->setWindowTitle(QStringLiteral("优先借阅到书及委托申请提示"));
    notice->lblInfo->setText(QStringLiteral("请到相应功能模块查看明细信息！"));
    QApplication::setActiveWindow(w);
    const testsupport::QueuedTarget readerBox = testsupport::queuedTarget(w->txtRedrBarCode);
    const QPointer<frmCircMain> desk(w);
    platform::seam::clear();
    platform::seam::queueBoxAnswer(1);  // QCM500: leave
    const int beeps = platform::beepCount();
    QWindowSystemInterface::handleCloseEvent(w->windowHandle());
    testsupport::PacedKeys(10).type(readerBox, QStringLiteral("R0000001\r"));
    QTest::qWait(600);
    ASSERT_EQ(testsupport::boxTexts().size(), 1);
    EXPECT_FALSE(desk && desk->isVisible()) << "the desk closed";
    EXPECT_TRUE(!notice || notice->fadeSteps().size() == 25) << "the notice faded out";
    EXPECT_EQ(returns.seen, QStringList()) << "the card was looked up inside the closing";
    EXPECT_EQ(platform::beepCount(), beeps + 2) << "the question's beep and the refusal's";
    if (!desk)
        w = nullptr;
}
}
