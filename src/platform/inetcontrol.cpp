/*
 * Runs HTTP requests over one lazily made network manager, in two ways. The blocking calls spin a
 * local event loop until the reply finishes, with user input held back, and report failure by
 * throwing through raiseError. Execute returns at once, keeps its reply in m_reply and reports
 * through StateChanged. A successful reply and its body stay for GetHeader and GetChunk until the
 * next Execute, Cancel or destruction.
 */
#include "platform/inetcontrol.h"

#include "platform/busycursor.h"
#include "platform/gbk.h"
#include "platform/inputwait.h"

#include <QApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace platform {

namespace {
int g_defaultTimeoutMs = 30000;

// Lowers the flag on every way out of a blocking call, also when raiseError throws.
struct BusyFlag {
    explicit BusyFlag(bool &flag) : m_flag(flag) { m_flag = true; }
    ~BusyFlag() { m_flag = false; }
    bool &m_flag;
};
}

// m_what is built from the member, not the moved-from parameter, which relies on m_description
// being declared before it.
InetError::InetError(long number, QString description)
    : m_number(number), m_description(std::move(description)), m_what(m_description.toStdString())
{
}

void InetControl::setDefaultRequestTimeout(int ms) { g_defaultTimeoutMs = ms; }
int InetControl::defaultRequestTimeout() { return g_defaultTimeoutMs; }

InetControl::InetControl(QObject *parent) : QObject(parent), m_timeoutMs(g_defaultTimeoutMs) {}

InetControl::~InetControl() { dropReply(); }

void InetControl::raiseError(long number, const QString &description) { throw InetError(number, description); }

QNetworkAccessManager *InetControl::net()
{
    if (!m_net)
        m_net = new QNetworkAccessManager(this);
    return m_net;
}

QUrl InetControl::addressOf(const QString &url) const
{
    // The address is already percent-encoded: take it as it stands.
    QUrl address = QUrl::fromEncoded(url.toLatin1(), QUrl::StrictMode);
    if (address.port() < 0 && m_remotePort > 0 && m_remotePort != 80 && address.scheme() == QLatin1String("http"))
        address.setPort(m_remotePort);
    return address;
}

bool InetControl::StillExecuting() const { return m_busy || (m_reply && !m_reply->isFinished()); }

QString InetControl::OpenURL(const QString &url) { return platform::fromGbk(OpenURLBytes(url)); }

QByteArray InetControl::OpenURLBytes(const QString &url)
{
    QNetworkRequest request(addressOf(url));
    // Qt's own time-out counts silence only; it is off here because the timer below limits the
    // whole request.
    request.setTransferTimeout(0);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);

    BusyFlag busy(m_busy);
    platform::BusyCursor hourglass;
    QNetworkReply *reply = net()->get(request);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    connect(&timer, &QTimer::timeout, &loop, [&] {
        // Set before abort(), which makes the reply finish with a cancellation error: the flag is
        // what tells a time-out from a lost connection.
        timedOut = true;
        reply->abort();
        loop.quit();
    });
    if (m_timeoutMs > 0)
        timer.start(m_timeoutMs);
    // A reply that has already finished will not signal again, and the loop would then wait for
    // nothing.
    if (!reply->isFinished()) {
        const InputWait held;
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    timer.stop();

    const QByteArray body = reply->readAll();
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Everything needed is read and the reply handed to deletion before the checks below, since
    // each of them may throw.
    reply->deleteLater();
    if (timedOut)
        raiseError(ErrTimeout, QStringLiteral("请求超时: ") + url);
    // Tested before the network error, because Qt reports a status such as 404 as an error too and
    // it would otherwise count as ErrTransport.
    if (status.isValid() && status.toInt() >= 400)
        raiseError(ErrHttpStatus, errorText);
    if (error != QNetworkReply::NoError)
        raiseError(ErrTransport, errorText);
    return body;
}

InetControl::PostAnswer InetControl::PostForm(const QString &url, const QByteArray &body)
{
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(0);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);

    BusyFlag busy(m_busy);
    platform::BusyCursor hourglass;
    QNetworkReply *reply = net()->post(request, body);
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) {
        const InputWait held;
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

    PostAnswer answer;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    answer.body = reply->readAll();
    const QString errorText = reply->errorString();
    reply->deleteLater();
    // An HTTP error status is an answer; only a request that got none is a failure of the transport.
    if (!status.isValid())
        raiseError(ErrTransport, errorText);
    answer.status = status.toInt();
    return answer;
}

void InetControl::dropReply()
{
    if (!m_reply)
        return;
    // Forgotten and disconnected before abort(), which emits finished at once: the Execute
    // handlers would otherwise report icError for a request dropped on purpose.
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    if (!reply->isFinished())
        reply->abort();
    reply->deleteLater();
}

void InetControl::Cancel()
{
    dropReply();
    m_body.clear();
    m_bodyRead = 0;
}

void InetControl::Execute(const QString &url, const QString &operation)
{
    Cancel();
    if (operation.compare(QLatin1String("GET"), Qt::CaseInsensitive) != 0) {
        // Deferred to the event loop so that the state arrives after Execute has returned, as it
        // does for a real request.
        QTimer::singleShot(0, this, [this] { emit StateChanged(icError); });
        return;
    }
    QNetworkRequest request(addressOf(url));
    // The time-out ends a request that stays silent that long; the caller's own timer covers a slow one.
    request.setTransferTimeout(m_timeoutMs > 0 ? m_timeoutMs : 0);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(10);
    QNetworkReply *reply = net()->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        if (reply == m_reply && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            emit StateChanged(icResponseReceived);
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (reply != m_reply)
            return;
        if (reply->error() != QNetworkReply::NoError) {
            // Cleared before the signal, so a listener finds the control idle and may call Execute
            // again from its handler.
            m_reply = nullptr;
            reply->deleteLater();
            emit StateChanged(icError);
            return;
        }
        // The body is stored before the signal so that a listener can call GetChunk straight away;
        // m_reply stays set for GetHeader, and being finished it no longer counts as executing.
        m_body = reply->readAll();
        m_bodyRead = 0;
        emit StateChanged(icResponseCompleted);
    });
}

QByteArray InetControl::GetChunk(int size)
{
    if (size <= 0 || m_bodyRead >= m_body.size())
        return {};
    // mid() shortens the last part: a 10-byte body read with size 4 gives 4, 4 and 2 bytes, then
    // empty.
    const QByteArray chunk = m_body.mid(m_bodyRead, size);
    m_bodyRead += chunk.size();
    return chunk;
}

QString InetControl::GetHeader(const QString &name) const
{
    if (!m_reply)
        return {};
    return QString::fromLatin1(m_reply->rawHeader(name.toLatin1()));
}
}
