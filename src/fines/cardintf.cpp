#include "fines/cardintf.h"

#include "platform/privateprofile.h"
#include "runtime/basLibCommon.h"
#include "runtime/raisederror.h"

#include <QTcpSocket>

namespace basZE1Main {
std::unique_ptr<fines::CardIntf> gobjCardIntf;
}

namespace fines {

namespace {
constexpr long kErrAgent = 35764;
// Nothing has been sent before the connection stands, so giving up then takes no money; an agent that
// is not there must not hold the desk and the reader's locked rows.
constexpr int kConnectLimitMs = 5000;
const QString kSource = QStringLiteral("CardIntf");

// A field must not break the agent's line.
QString field(QString text)
{
    for (QChar &c : text)
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    return text;
}
}

QString CardIntfAddress()
{
    const QString file = basLibCommon::LocalPath(basLibCommon::GetSysInfo(14).toString() + QStringLiteral("LT\\CardIntf.ini"));
    QString value;
    platform::getPrivateProfileString(QStringLiteral("CardIntf"), QStringLiteral("Address"), QString(), &value, 256, file);
    return value.trimmed();
}

CardIntf::CardIntf(const QString &address) : m_address(address) {}

namespace {
// The host and port of "host:port"; port 0 when there is none.
quint16 splitAddress(const QString &address, QString *host)
{
    const qsizetype colon = address.lastIndexOf(u':');
    bool portOk = false;
    const quint16 port = colon > 0 ? address.mid(colon + 1).toUShort(&portOk) : 0;
    if (host)
        *host = address.left(colon).trimmed();
    return portOk && colon > 0 && !address.left(colon).trimmed().isEmpty() ? port : 0;
}
}

bool CardIntf::hasAddress() const
{
    return splitAddress(m_address, nullptr) != 0;
}

void CardIntf::Pay(const QString &certId, const QString &cardBarcode, double amount, qint16 acctMode,
                   const QString &payTime, const QString &remark, qint16 &result)
{
    QString host;
    const quint16 port = splitAddress(m_address, &host);
    if (port == 0)
        basLibCommon::RaiseError(kErrAgent, kSource, QStringLiteral("一卡通接口未配置地址 (CardIntf.ini)"));

    QTcpSocket socket;
    socket.connectToHost(host, port);
    if (!socket.waitForConnected(kConnectLimitMs)) {
        const QString why = socket.error() == QAbstractSocket::SocketTimeoutError
            ? QStringLiteral("%1 秒内未能连接 %2").arg(kConnectLimitMs / 1000).arg(m_address)
            : socket.errorString();
        socket.abort();
        basLibCommon::RaiseError(kErrAgent, kSource, QStringLiteral("一卡通接口连接失败: ") + why);
    }
    const QStringList fields{field(certId), field(cardBarcode), QString::number(amount, 'f', 2),
                             QString::number(acctMode), field(payTime), field(remark)};
    socket.write(fields.join(u'\t').toUtf8() + '\n');
    // No time limit: the agent may show its own dialogs and the reader may take his time.
    QByteArray line;
    while (!line.contains('\n')) {
        const bool more = socket.waitForReadyRead(-1);
        line += socket.readAll();
        if (!more && !line.contains('\n')) {
            // part of a line is no answer: the agent went before it had said whether it took the money
            basLibCommon::RaiseError(kErrAgent, kSource,
                                     (line.isEmpty() ? QStringLiteral("一卡通接口未应答: ")
                                                     : QStringLiteral("一卡通接口应答不完整: "))
                                         + socket.errorString());
        }
    }
    const AgentAnswer answer = ReadAgentAnswer(line);
    result = answer.result;
    m_lastError = answer.error;
}

AgentAnswer ReadAgentAnswer(QByteArray line)
{
    const qsizetype lf = line.indexOf('\n');
    if (lf >= 0)
        line.truncate(lf);
    const QString answer = QString::fromUtf8(line).trimmed();
    const qsizetype tab = answer.indexOf(u'\t');
    bool codeOk = false;
    const int code = (tab < 0 ? answer : answer.left(tab)).trimmed().toInt(&codeOk);
    if (!codeOk || code < -32768 || code > 32767)
        return {-1, QStringLiteral("一卡通接口应答无法识别")};
    return {qint16(code), code == 0 || tab < 0 ? QString() : answer.mid(tab + 1)};
}
}
