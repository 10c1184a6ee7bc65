#pragma once
// The internet transfer control of a window: blocking GET and POST calls, and one asynchronous GET
// at a time whose progress comes as state notifications. While a blocking request runs the window's
// events keep flowing (the wait loop), so the control answers StillExecuting() for a second request
// made meanwhile, and the pointer shows the hourglass.
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <string>

class QNetworkAccessManager;
class QNetworkReply;

namespace platform {

// A transport failure of a blocking call, as the control raises it unless a subclass raises otherwise.
class InetError : public std::exception {
public:
    InetError(long number, QString description);
    long number() const { return m_number; }
    const QString &description() const { return m_description; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    long m_number;
    QString m_description;
    std::string m_what;
};

class InetControl : public QObject
{
    Q_OBJECT
public:
    explicit InetControl(QObject *parent = nullptr);
    ~InetControl() override;

    // States of the asynchronous request, as StateChanged reports them.
    static constexpr int icResponseReceived = 8;
    static constexpr int icError = 11;
    static constexpr int icResponseCompleted = 12;
    static constexpr int icHTTP = 4;

    // True while a request of this control runs (blocking or asynchronous).
    bool StillExecuting() const;

    // GETs the address (already percent-encoded; an escaped unreserved character such as %5F may go
    // out as the character itself, which names the same address) and answers the response body read
    // as GBK. A transport failure raises (see raiseError) with one of the numbers below: ErrTimeout
    // (no answer within the time-out), ErrHttpStatus (the server answered with an HTTP error status,
    // 400 or above), ErrTransport (no connection, or the connection dropped).
    QString OpenURL(const QString &url);
    // The same fetch, answering the body's bytes unchanged.
    QByteArray OpenURLBytes(const QString &url);

    // POSTs a body that is already form-encoded, with the one header
    // "Content-Type: application/x-www-form-urlencoded", and waits for the answer without a time limit
    // (the window takes no input meanwhile). Answers the HTTP status and the raw body. A transport
    // failure (no connection, the connection dropped before an answer) raises as OpenURL does.
    struct PostAnswer {
        int status = 0;
        QByteArray body;
    };
    PostAnswer PostForm(const QString &url, const QByteArray &body);

    // Starts an asynchronous request (only "GET" is known; anything else reports state 11). A request
    // still running is cancelled first. Progress comes through StateChanged: 8 once the response
    // headers are in, then 12 when the whole response is in (GetChunk hands it out) or 11 on failure
    // (no connection, an HTTP error status, a redirect loop, the request time-out).
    void Execute(const QString &url, const QString &operation = QStringLiteral("GET"));
    // The next part of the completed response's body, at most size bytes; empty when nothing is left.
    QByteArray GetChunk(int size);
    // A header of the current response; "" when it has none or no response is in.
    QString GetHeader(const QString &name) const;
    // Drops the request in progress without a notification.
    void Cancel();

    // Milliseconds a blocking request may take; 0 or less waits without a limit.
    int RequestTimeout() const { return m_timeoutMs; }
    void setRequestTimeout(int ms) { m_timeoutMs = ms; }
    // The same time-out in whole seconds, as the asynchronous request takes it (0 = none).
    int requestTimeoutSeconds() const { return m_timeoutMs > 0 ? (m_timeoutMs + 999) / 1000 : 0; }
    void setRequestTimeoutSeconds(int seconds) { m_timeoutMs = seconds > 0 ? seconds * 1000 : 0; }
    // The time-out given to controls made from now on (30 s unless changed).
    static void setDefaultRequestTimeout(int ms);
    static int defaultRequestTimeout();

    // The port used for an address that names none (80 unless set).
    int RemotePort() const { return m_remotePort; }
    void setRemotePort(int port) { m_remotePort = port; }
    int Protocol() const { return m_protocol; }
    void setProtocol(int protocol) { m_protocol = protocol; }

    // Marks the control busy as if a request of its own were running (a request that another handler
    // of the same window started and that has not finished).
    void setStillExecuting(bool on) { m_busy = on; }

    static constexpr long ErrTimeout = 35761;
    static constexpr long ErrTransport = 35764;
    static constexpr long ErrHttpStatus = 35765;

signals:
    void StateChanged(int state);

protected:
    // Raises a failure of a blocking call; must not return. A subclass raises it the way its callers
    // expect (the desk's run-time errors).
    [[noreturn]] virtual void raiseError(long number, const QString &description);

private:
    QNetworkAccessManager *net();
    QUrl addressOf(const QString &url) const;
    void dropReply();

    QNetworkAccessManager *m_net = nullptr;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    qsizetype m_bodyRead = 0;
    bool m_busy = false;
    int m_timeoutMs;
    int m_remotePort = 80;
    int m_protocol = icHTTP;
};
}
