// Input made in a window on top of the desk while a handler there waits, or a scan that closes such a
// window: the program as main() starts it, the input put into the platform's queue as the keyboard,
// the scanner and the mouse put it.
#include "platformqueue.h"
#include "programfixture.h"
#include "unicardserver.h"

#include "desk/deskglobals.h"
#include "desk/upcalls.h"
#include "platform/sound.h"
#include "readerid/frmUpLend.h"
#include "readerid/universalcard.h"
#include "readerinfo/frmRedrDetail.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

class HeldInputWindows : public ProgramEndToEnd
{
protected:
    void TearDown() override
    {
        if (frmUpLend::exists())
            frmUpLend::unload();
        basLTFunc::InetControl::setDefaultRequestTimeout(30000);
        ProgramEndToEnd::TearDown();
    }
};

// The reader's details open over the desk, and a card scanned: its first key closes the window (any
// character does), and the rest of the code ends with it instead of going into the desk's box.
TEST_F(HeldInputWindows, AScanThatClosesTheReaderDetailsEndsWithIt)
{
    start();
    if (HasFatalFailure())
        return;
    const QStringList cards = plainReaderCards(1);
    ASSERT_EQ(cards.size(), 1);
    scan(box("txtRedrBarCode"), cards.first());
    ASSERT_FALSE(basZE1Main::gstrCurCertId.isEmpty()) << shown();
    const QString reader = basZE1Main::gstrCurCertId;
    auto *deskBox = qobject_cast<QLineEdit *>(w->focusWidget());
    ASSERT_NE(deskBox, nullptr) << "a box of the desk has the focus";
    const QString before = deskBox->text();
    const testsupport::QueuedTarget onDesk = testsupport::queuedTarget(deskBox);
    platform::seam::clear();
    const int beeps = platform::beepCount();
    bool closed = false;
    platform::seam::queueDialog([&](QDialog *d) {
        auto *details = qobject_cast<readerinfo::frmRedrDetail *>(d);
        ASSERT_NE(details, nullptr);
        QApplication::setActiveWindow(details);
        details->txtRedrField[0]->setFocus();
        QApplication::processEvents();
        // the scanner's keys go to the window that has the focus: the details, then the desk once they
        // are closed
        testsupport::PacedKeys scanner(10);
        scanner.type(testsupport::queuedTarget(details->txtRedrField[0]), QStringLiteral("R"));
        scanner.type(onDesk, QStringLiteral("0000001\r"));
        // one turn takes all the keys; the next would also delete the closed window under the script
        const QPointer<QDialog> open(d);
        QApplication::processEvents();
        closed = !open || !open->isVisible();
    });
    upcalls::Get().commands.value(QStringLiteral("mnuRedrInfo"))(nullptr);
    QTest::qWait(300);
    EXPECT_TRUE(closed);
    EXPECT_EQ(deskBox->text(), before);
    EXPECT_EQ(testsupport::boxTexts(), QStringList()) << "nothing looked up";
    EXPECT_EQ(basZE1Main::gstrCurCertId, reader);
    EXPECT_EQ(platform::beepCount(), beeps);
}

// A login from the command line that offers the upload of refused universal-card rows: 退出 clicked
// while a row is sent is refused in the upload window as at any other login, so the window stays.
TEST_F(HeldInputWindows, AClickWhileARowIsSentAtACommandLineLoginIsRefused)
{
    testsupport::UnicardServer server(QStringLiteral("accept"), {}, {QStringLiteral("--delay"), QStringLiteral("1")});
    ASSERT_TRUE(server.running());
    basLTFunc::InetControl::setDefaultRequestTimeout(30000);
    exec("insert into sys_comm_para (sys_para_code, sys_para_value) values ('25', '" + server.baseUrl()
         + "') on conflict (sys_para_code) do update set sys_para_value = excluded.sys_para_value");
    exec("insert into lt_up_error (error_id, error_string, error_date) values ('1', "
         + basLibCommon::SqlStr(basLTFunc::GeneralMsg({"P0000001", "G1", "LIB01"})) + ", '2024-05-0110:00:00')");
    const int beeps = platform::beepCount();
    bool offered = false, stayed = false, clickedWhileSent = false;
    platform::seam::queueBoxAnswer(1);  // the login's offer: upload
    platform::seam::queueBoxAnswer(1);  // the window's own question before it sends
    platform::seam::queueDialog([&](QDialog *d) {
        auto *up = qobject_cast<frmUpLend *>(d);
        ASSERT_NE(up, nullptr);
        offered = true;
        // modal over the login, as the program runs it
        up->hide();
        up->setWindowModality(Qt::ApplicationModal);
        up->show();
        QApplication::setActiveWindow(up);
        QApplication::processEvents();
        const testsupport::QueuedTarget onExit = testsupport::queuedTarget(up->cmdExit);
        {
            const testsupport::WhileBlocked operatorClicks([&server] { return !server.requests().isEmpty(); },
                                                           [onExit] { testsupport::queuedClick(onExit); });
            QTest::mouseClick(up->cmdUp, Qt::LeftButton);
            clickedWhileSent = operatorClicks.fired();
        }
        QTest::qWait(300);
        stayed = frmUpLend::exists() && up->isVisible();
    });
    app::RegisterAll();
    basZE1Main::Main(QStringLiteral("0001/1111"));
    ASSERT_TRUE(frmCircMain::exists()) << shown();
    w = frmCircMain::instance();
    EXPECT_TRUE(offered) << shown();
    EXPECT_TRUE(clickedWhileSent);
    EXPECT_TRUE(stayed) << "退出 did not act";
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_GT(platform::beepCount(), beeps);
}
}
