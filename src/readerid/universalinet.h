#pragma once
// The internet control of a window that talks to the universal-card server: one synchronous HTTP GET
// at a time. While a request runs the window's events keep flowing (the wait loop), so the control
// answers StillExecuting() for a second request made meanwhile, and the pointer shows the hourglass.
#include <QObject>
#include <QString>
#include <exception>

class QNetworkAccessManager;

namespace basLTFunc {

class InetControl : public QObject
{
    Q_OBJECT
public:
    explicit InetControl(QObject *parent = nullptr);

    // True while a request of this control runs.
    bool StillExecuting() const { return m_busy; }

    // GETs the address (already percent-encoded; an escaped unreserved character such as %5F may go
    // out as the character itself, which names the same address) and answers the response body read
    // as GBK. A transport failure (no
    // connection, an HTTP error status, no answer within the time-out) raises a run-time error
    // (basLibCommon::RaisedError) with one of the numbers below; the caller's error handling reports it.
    QString OpenURL(const QString &url);

    // POSTs a body that is already form-encoded, with the one header
    // "Content-Type: application/x-www-form-urlencoded", and waits for the answer without a time limit
    // (the window takes no input meanwhile). Answers the HTTP status and the raw body. A transport
    // failure (no connection, the connection dropped before an answer) raises as OpenURL does.
    struct PostAnswer {
        int status = 0;
        QByteArray body;
    };
    PostAnswer PostForm(const QString &url, const QByteArray &body);

    // Milliseconds a request may take; 0 or less waits without a limit.
    int RequestTimeout() const { return m_timeoutMs; }
    void setRequestTimeout(int ms) { m_timeoutMs = ms; }
    // The time-out given to controls made from now on (30 s unless changed).
    static void setDefaultRequestTimeout(int ms);
    static int defaultRequestTimeout();

    // Marks the control busy as if a request of its own were running (a request that another handler
    // of the same window started and that has not finished).
    void setStillExecuting(bool on) { m_busy = on; }

    static constexpr long ErrTimeout = 35761;
    static constexpr long ErrTransport = 35764;

    // Reports a failure raised by OpenURL the way a window's error handler reports a run-time error.
    static void ReportError(const std::exception &error);

private:
    QNetworkAccessManager *m_net = nullptr;
    bool m_busy = false;
    int m_timeoutMs;
};
}
