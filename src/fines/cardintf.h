#pragma once
// The campus one-card component: pays from a reader's campus card through the card agent that runs on
// this machine. The agent listens on a loopback address named in CFG\LT\CardIntf.ini
// ([CardIntf] Address=127.0.0.1:port; a new site ships it empty) and takes one payment a line: cert_id,
// card barcode, amount, account mode, payment time and remark, tab-separated UTF-8. It answers "0" when
// paid, or its code, a tab and an error text.
#include <QString>
#include <memory>

namespace fines {

class CardIntf
{
public:
    explicit CardIntf(const QString &address);

    // The agent's text for the last payment that was not made.
    QString LastErrorText() const { return m_lastError; }

    // One payment; result 0 is paid. No agent, a broken connection or no address configured raise a
    // run-time error (basLibCommon::RaisedError): the component has failed, not refused. An agent that
    // takes no connection within a few seconds has failed too; once the payment is sent the answer is
    // waited for as long as it takes, as the agent may be taking the money.
    void Pay(const QString &certId, const QString &cardBarcode, double amount, qint16 acctMode,
             const QString &payTime, const QString &remark, qint16 &result);

    QString address() const { return m_address; }
    // The address names a host and a port: payments can be sent.
    bool hasAddress() const;

private:
    QString m_address;
    QString m_lastError;
};

// The agent's answer, its bytes up to the first LF (or all of them): result 0 is paid; another code
// comes with the agent's text after the tab; an answer that is no 16-bit code is result -1 with
// "一卡通接口应答无法识别".
struct AgentAnswer {
    qint16 result = -1;
    QString error;
};
AgentAnswer ReadAgentAnswer(QByteArray line);

// The address the ini file names; "" when the file, its section or its key is missing.
QString CardIntfAddress();
}

namespace basZE1Main {
// The component of this desk, made at login when the Card setting is 1; null otherwise.
extern std::unique_ptr<fines::CardIntf> gobjCardIntf;
}
