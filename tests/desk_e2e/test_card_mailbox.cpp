// The virtual-card mailbox of a logged-in desk while its decoder (tools/vcard_decoder.py) comes and
// goes: however often either side starts again, both stay on one mailbox and a card is decoded.
#include "barclick.h"
#include "programfixture.h"
#include "zovi_testpaths.h"

#include "desk/deskglobals.h"
#include "desk/upcalls.h"
#include "readerid/cardmailbox.h"
#include "readerid/seams.h"
#include "runtime/CSharedString.h"
#include "runtime/MessageCom.h"

#include <QProcess>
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
}
