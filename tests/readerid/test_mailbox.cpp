// The virtual-card mailbox against the stand-in decoder (tools/vcard_decoder.py). Each test has a
// mailbox name of its own, so tests run side by side; the one-second waits are cut short.
#include "modalscript.h"
#include "readerid_peers.h"
#include "resetseams.h"

#include "runtime/CSharedString.h"
#include "runtime/raisederror.h"

#include <QThread>
#include <unistd.h>

using readerid::CardExchange;

namespace {
// Process id plus a running count: the second call in process 4711 gives RedrCardFineT4711_2. Test
// processes running at the same time, and cases run one after another in one process, thus get
// different mailboxes.
QString uniqueName()
{
    static int n = 0;
    return QStringLiteral("RedrCardFineT%1_%2").arg(::getpid()).arg(++n);
}
const QString kCardText = QStringLiteral("VCARD0123456789ABCDEF");  // 21 characters
}

// Gives each case an opened mailbox and, where the case calls startDecoder, a separate decoder
// process that finds the mailbox by the same name. Cases without it write the answer themselves or
// test what needs no decoder. The wait between two reads of the mailbox is a seam, so waits counts
// how often the exchange had to wait.
class MailboxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testsupport::ResetSeams();
        platform::seam::clear();
        name = uniqueName();
        // Opened before a case starts its decoder, and under the name that startDecoder passes on;
        // with differing names the two sides would never meet.
        readerid::OpenCardMailbox(mailbox, name);
        // Long enough for the decoder to see a request, short enough for a fast test.
        readerid::Seams().CardMailboxWait = [this] {
            ++waits;
            QThread::msleep(20);
        };
    }
    // The waits capture this fixture or a case's locals.
    void TearDown() override { testsupport::ResetSeams(); }
    // Puts the --name pair before the case's own arguments. The cases assert that the result is
    // "ready" before they run an exchange, so a decoder that failed to start ends the case there
    // instead of looking like a timeout.
    QString startDecoder(const QStringList &args)
    {
        return decoder.start(QStringLiteral("vcard_decoder.py"), QStringList{QStringLiteral("--name"), name} + args);
    }

    readeridtest::IdentSettings settings;
    QString name;
    CSharedString mailbox;
    readeridtest::Peer decoder;
    int waits = 0;
};

// A new mailbox is given the idle text CS999. A second handle opened under the same name finds
// text already there and must leave it, or an answer not yet read would be lost.
TEST_F(MailboxTest, OpeningAnEmptyMailboxWritesIdleAndKeepsAnyText)
{
    EXPECT_EQ(mailbox.item(), QStringLiteral("CS999"));
    mailbox.setItem(QStringLiteral("CS801R0000001"));
    CSharedString again;
    readerid::OpenCardMailbox(again, name);
    EXPECT_EQ(again.item(), QStringLiteral("CS801R0000001"));
}

TEST_F(MailboxTest, DecodedCardComesBackFromTheDecoder)
{
    ASSERT_EQ(startDecoder({QStringLiteral("--card"), kCardText + QStringLiteral("=R0000001")}), QStringLiteral("ready"));
    const CardExchange r = readerid::RunCardExchange(mailbox, kCardText);
    EXPECT_EQ(r.outcome, CardExchange::Card);
    EXPECT_EQ(r.card, QStringLiteral("R0000001"));
    // Fewer reads than the limit proves that an answer ended the loop, not the timeout.
    EXPECT_LT(r.reads, readerid::CardMailboxPolls);
    EXPECT_TRUE(platform::seam::shownBoxes().isEmpty());
}

TEST_F(MailboxTest, AnswerWrittenDuringAWaitIsTakenAtTheNextRead)
{
    // A second handle on the same name plays the decoder inside this process, so the moment of the
    // answer is fixed and does not hang on process timing.
    CSharedString decoderSide;
    decoderSide.Create(name);
    readerid::Seams().CardMailboxWait = [&] {
        ++waits;
        decoderSide.setItem(QStringLiteral("CS801R0000002"));
    };
    const CardExchange r = readerid::RunCardExchange(mailbox, kCardText);
    EXPECT_EQ(r.card, QStringLiteral("R0000002"));
    // The first read finds no answer, the one wait writes it, the second read takes it: two reads,
    // one wait. The lead CS801 is cut off and the rest, R0000002, is the card.
    EXPECT_EQ(r.reads, 2);
    EXPECT_EQ(waits, 1);
}

TEST_F(MailboxTest, SlowDecoderIsWaitedFor)
{
    // The 300 ms delay must stay below what the loop allows: forty reads with the fixture's 20 ms
    // waits last about 800 ms.
    ASSERT_EQ(startDecoder({QStringLiteral("--mode"), QStringLiteral("slow"), QStringLiteral("--delay-ms"),
                            QStringLiteral("300"), QStringLiteral("--card"), kCardText + QStringLiteral("=R0000003")}),
              QStringLiteral("ready"));
    const CardExchange r = readerid::RunCardExchange(mailbox, kCardText);
    EXPECT_EQ(r.outcome, CardExchange::Card);
    EXPECT_EQ(r.card, QStringLiteral("R0000003"));
    EXPECT_GT(r.reads, 1);
}

TEST_F(MailboxTest, DecoderRefusalShowsItsReasonAndFails)
{
    ASSERT_EQ(startDecoder({QStringLiteral("--mode"), QStringLiteral("fail"), QStringLiteral("--reason"),
                            QStringLiteral("卡已过期")}),
              QStringLiteral("ready"));
    const CardExchange r = readerid::RunCardExchange(mailbox, kCardText);
    EXPECT_EQ(r.outcome, CardExchange::Failed);
    EXPECT_EQ(testsupport::boxTexts(), QStringList{QStringLiteral("虚拟卡解码失败：卡已过期")});
}

TEST_F(MailboxTest, EndCodesEndWithoutResultOrMessage)
{
    for (const QString &code : {QStringLiteral("CS000"), QStringLiteral("CS001")}) {
        // A decoder per code, as the end code is a start argument.
        readeridtest::Peer endDecoder;
        ASSERT_EQ(endDecoder.start(QStringLiteral("vcard_decoder.py"),
                                   {QStringLiteral("--name"), name, QStringLiteral("--mode"), QStringLiteral("end"),
                                    QStringLiteral("--end-code"), code}),
                  QStringLiteral("ready"));
        const CardExchange r = readerid::RunCardExchange(mailbox, kCardText);
        EXPECT_EQ(r.outcome, CardExchange::NoResult) << qPrintable(code);
        EXPECT_TRUE(r.card.isEmpty());
    }
    EXPECT_TRUE(platform::seam::shownBoxes().isEmpty());
}

TEST_F(MailboxTest, SilentDecoderTimesOutAfterFortyReadsAndTheDeskWritesCS804)
{
    ASSERT_EQ(startDecoder({QStringLiteral("--mode"), QStringLiteral("silent")}), QStringLiteral("ready"));
    // Replaces the sleeping wait by a bare count, so that forty waits take no time.
    readerid::Seams().CardMailboxWait = [this] { ++waits; };
    const CardExchange r = readerid::RunCardExchange(mailbox, kCardText);
    EXPECT_EQ(r.outcome, CardExchange::NoResult);
    EXPECT_EQ(r.reads, 40);
    // The last read is followed by a wait too, so reads and waits are equal here, while an
    // answered exchange has one read more than waits.
    EXPECT_EQ(waits, 40);
    EXPECT_EQ(mailbox.item(), QStringLiteral("CS804"));
    EXPECT_EQ(testsupport::boxTexts(), QStringList{QStringLiteral("虚拟卡解码失败：超时")});
}

// The rows after the first vary one condition at a time, so a wrong result points at that
// condition. The length limit lies between 16 and 17 characters, and the address is compared
// without regard to letter case.
TEST_F(MailboxTest, OnlyLongTextsUnderTheNewcapSettingGoToTheDecoder)
{
    struct Case {
        const char *name, *type, *addr;
        int card;
        int length;
        bool applies;
    } cases[] = {
        {"17 characters", "2", "NEWCAP", 1, 17, true},
        {"16 characters", "2", "NEWCAP", 1, 16, false},
        {"address in lower case", "2", "newcap", 1, 17, true},
        {"other address", "2", "http://x/", 1, 17, false},
        {"card interface off", "2", "NEWCAP", 0, 17, false},
        {"e-card type", "3", "NEWCAP", 1, 17, false},
    };
    for (const Case &c : cases) {
        basZE1Main::gstrQrType = QString::fromLatin1(c.type);
        basZE1Main::gstrQrAddr = QString::fromLatin1(c.addr);
        basZE1Main::gintCard = c.card;
        EXPECT_EQ(readerid::CardMailboxApplies(QString(c.length, u'7')), c.applies) << c.name;
    }
}

TEST_F(MailboxTest, MailboxNeverOpenedRaisesForTheCaller)
{
    // Without Create the handle has no mailbox behind it. The error must leave RunCardExchange as
    // an exception and not come back as an outcome.
    CSharedString closed;
    EXPECT_THROW(readerid::RunCardExchange(closed, kCardText), basLibCommon::RaisedError);
}
