// The virtual-card mailbox of a logged-in desk while its decoder (tools/vcard_decoder.py) comes and
// goes: however often either side starts again, both stay on one mailbox and a card is decoded. And
// what the operator does while the desk waits for the decoder does nothing after the wait.
#include "barclick.h"
#include "platformqueue.h"
#include "programfixture.h"
#include "zovi_testpaths.h"

#include "controls/flexgrid.h"
#include "desk/deskglobals.h"
#include "desk/upcalls.h"
#include "platform/sound.h"
#include "readerid/cardmailbox.h"
#include "readerid/seams.h"
#include "runtime/CSharedString.h"
#include "runtime/MessageCom.h"

#include <QProcess>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <unistd.h>

namespace {

const QString kCardText = QStringLiteral("VCARD0123456789ABCDEF");  // 21 characters: goes to the decoder

// The stand-in decoder answering kCardText with the card of reader D0012.
class Decoder
{
public:
    explicit Decoder(const QString &name) : m_name(name) {}
    ~Decoder() { stop(); }
    bool start()
    {
        m_process.setProgram(QStringLiteral("python3"));
        m_process.setArguments({QStringLiteral(ZOVI_SOURCE_DIR "/tools/vcard_decoder.py"), QStringLiteral("--name"),
                                m_name, QStringLiteral("--card"), kCardText + QStringLiteral("=R0000012")});
        m_process.start();
        if (!m_process.waitForStarted(30000))
            return false;
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(30000))
                return false;
        return m_process.readLine().trimmed() == "ready";
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();  // it closes its mailbox as it ends
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

private:
    QString m_name;
    QProcess m_process;
};

class CardMailboxDesk : public ProgramEndToEnd
{
protected:
    void TearDown() override
    {
        MessageCom::gobjCardMailbox.Create(QStringLiteral("zovi_test_%1_none").arg(::getpid()));
        ProgramEndToEnd::TearDown();
    }
    // Starts the program as start() does, its mailbox under the test's own name so that tests running
    // side by side do not share one.
    void startWithMailbox(const QString &name)
    {
        app::RegisterAll();
        upcalls::Get().readerid.OpenCardMailbox = [name] {
            readerid::OpenCardMailbox(MessageCom::gobjCardMailbox, name);
        };
        basZE1Main::Main(QStringLiteral("0001/1111"));
        ASSERT_TRUE(frmCircMain::exists()) << shown();
        w = frmCircMain::instance();
        QApplication::setActiveWindow(w);
        QApplication::processEvents();
    }
    // The virtual card shown at the reader box on the empty lend screen.
    void scanCard()
    {
        ASSERT_TRUE(testsupport::clickCommand(w->tbToolBar, QStringLiteral("Lend")));
        platform::seam::clear();
        scan(box("txtRedrBarCode"), kCardText);
    }
};

TEST_F(CardMailboxDesk, TheDecoderRestartedUnderALoggedInDeskDecodesTheNextCard)
{
    deskSetting("Card", QStringLiteral("1"));
    exec("update sys_comm_para set sys_para_value = '2' where sys_para_code = 'QR_TYPE'");
    exec("update sys_comm_para set sys_para_value = 'NEWCAP' where sys_para_code = 'QR_ADDR'");
    readerid::Seams().CardMailboxWait = [] { QThread::msleep(50); };
    const QString name = QStringLiteral("RedrCardFineE%1").arg(::getpid());

    // The decoder runs before the desk starts, as at a workstation that starts it with the session.
    Decoder decoder(name);
    ASSERT_TRUE(decoder.start());
    startWithMailbox(name);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(MessageCom::gobjCardMailbox.isOpen());

    const struct {
        const char *step;
        std::function<void()> before;
    } steps[] = {
        {"the decoder restarted", [&] {
             decoder.stop();
             ASSERT_TRUE(decoder.start());
         }},
        {"the desk reconnects its card services (重新连接一卡通)", [&] {
             ASSERT_TRUE(testsupport::clickCommand(w->cmdBar, QStringLiteral("menuReconn")));
         }},
        {"the decoder restarted again", [&] {
             decoder.stop();
             ASSERT_TRUE(decoder.start());
         }},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.step);
        s.before();
        if (HasFatalFailure())
            return;
        basZE1Main::gstrCurCertId.clear();
        scanCard();
        EXPECT_EQ(basZE1Main::gstrCurCertId, QStringLiteral("D0012")) << shown();
        for (const QString &text : testsupport::boxTexts())
            EXPECT_FALSE(text.contains(QStringLiteral("虚拟卡解码失败"))) << qPrintable(text);
    }
}

// The decoder is slow to answer: while the desk waits, the operator scans another card and double-clicks
// the loan list. The decoded card's reader is loaded, and neither the other card nor the double click
// acts once he is on screen.
TEST_F(CardMailboxDesk, InputMadeWhileTheDeskWaitsForTheDecoderDoesNothingAfterIt)
{
    deskSetting("Card", QStringLiteral("1"));
    exec("update sys_comm_para set sys_para_value = '2' where sys_para_code = 'QR_TYPE'");
    exec("update sys_comm_para set sys_para_value = 'NEWCAP' where sys_para_code = 'QR_ADDR'");
    lendBySql(QStringLiteral("10000101"), QStringLiteral("D0012"), -3, 20, QStringLiteral("0000000001"));
    startWithMailbox(QStringLiteral("RedrCardFineH%1").arg(::getpid()));
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(testsupport::clickCommand(w->tbToolBar, QStringLiteral("Lend")));
    // the loan list's first row and the reader box, as they stand while the decoder is asked
    const testsupport::QueuedTarget onList = testsupport::queuedTarget(w->vsLend->view()->viewport(), QPoint(40, 30));
    const testsupport::QueuedTarget onBox = testsupport::queuedTarget(box("txtRedrBarCode"));
    int waits = 0;
    readerid::Seams().CardMailboxWait = [&] {
        if (++waits == 1) {
            testsupport::queuedScan(onBox, QStringLiteral("R0000001"));
            testsupport::queuedDoubleClick(onList);
            QThread::msleep(200);
            return;
        }
        MessageCom::gobjCardMailbox.setItem(QStringLiteral("CS801R0000012"));
    };
    platform::seam::clear();
    const int beeps = platform::beepCount();
    const QString loans = scalar("select count(*) from lend_lst where cert_id = 'D0012'");
    scan(box("txtRedrBarCode"), kCardText);
    QTest::qWait(400);

    EXPECT_GE(waits, 2);
    EXPECT_EQ(basZE1Main::gstrCurCertId, QStringLiteral("D0012")) << shown();
    EXPECT_TRUE(testsupport::boxTexts().isEmpty()) << shown();
    // his overdue debt opens the fine dialog; the temporary extension stays shut
    EXPECT_FALSE(platform::seam::shownDialogs().contains(QStringLiteral("frmSimDelay")))
        << qPrintable(platform::seam::shownDialogs().join(u','));
    EXPECT_GT(platform::beepCount(), beeps);
    EXPECT_EQ(scalar("select count(*) from lend_lst where cert_id = 'D0012'"), loans);
}
}
