// The one-card agent's answer to a payment, through a real loopback connection: a stand-in agent
// takes the payment line and sends the bytes back as its answer (with a line end when they have none,
// as the component waits for one). Only "0" may pay, and a refusal comes with the agent's own text.
#include "fuzzsupport.h"

#include "fines/cardintf.h"
#include "runtime/raisederror.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <thread>

namespace {

// The agent: one connection at a time on its own thread, the answer for the next one set beforehand.
class Agent
{
public:
    Agent()
    {
        std::thread([this] {
            QTcpServer server;
            if (!server.listen(QHostAddress::LocalHost))
                std::abort();
            m_port.store(server.serverPort());
            for (;;) {
                if (!server.waitForNewConnection(-1))
                    continue;
                QTcpSocket *s = server.nextPendingConnection();
                while (!s->canReadLine() && s->waitForReadyRead(5000)) {
                }
                s->readAll();
                s->write(m_answer.load()->constData(), m_answer.load()->size());
                s->waitForBytesWritten(5000);
                s->disconnectFromHost();
                if (s->state() != QAbstractSocket::UnconnectedState)
                    s->waitForDisconnected(5000);
                delete s;
            }
        }).detach();
        while (m_port.load() == 0)
            std::this_thread::yield();
    }
    quint16 port() const { return m_port.load(); }
    void answer(const QByteArray *bytes) { m_answer.store(bytes); }

private:
    std::atomic<quint16> m_port{0};
    std::atomic<const QByteArray *> m_answer{nullptr};
};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzing::setUp();
    static Agent agent;
    QByteArray input = fuzzing::bytes(data, size);
    const fines::AgentAnswer parsed = fines::ReadAgentAnswer(input);
    if (parsed.result == 0)
        FUZZ_CHECK(parsed.error.isEmpty());

    // Over the connection, as a payment is answered.
    if (!input.contains('\n'))
        input += '\n';
    agent.answer(&input);
    fines::CardIntf card(QStringLiteral("127.0.0.1:%1").arg(agent.port()));
    qint16 result = 99;
    try {
        card.Pay(QStringLiteral("C001"), QStringLiteral("B001"), 1.5, 0, QStringLiteral("2026-12-1310:00:00"),
                 QStringLiteral("超期罚款"), result);
    } catch (const basLibCommon::RaisedError &) {
        std::abort();  // the agent answered: the component has not failed
    }
    FUZZ_CHECK(result == parsed.result);
    FUZZ_CHECK(card.LastErrorText() == parsed.error);
    fuzzing::forgetBoxes();
    return 0;
}
