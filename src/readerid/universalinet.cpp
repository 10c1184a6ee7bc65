#include "readerid/universalinet.h"

#include "platform/gbk.h"
#include "runtime/raisederror.h"

#include <QApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace basLTFunc {

namespace {
int g_defaultTimeoutMs = 30000;

// Keeps the hourglass up for the life of a request, whatever way it ends.
struct WaitCursor {
    WaitCursor()
    {
        if (qobject_cast<QApplication *>(QCoreApplication::instance()))
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (qobject_cast<QApplication *>(QCoreApplication::instance()))
            QApplication::restoreOverrideCursor();
    }
};

struct BusyFlag {
    explicit BusyFlag(bool &flag) : m_flag(flag) { m_flag = true; }
    ~BusyFlag() { m_flag = false; }
    bool &m_flag;
};
}

void InetControl::ReportError(const std::exception &error)
{
    using namespace basLibCommon;
    ClearDbError();
    if (const auto *raised = dynamic_cast<const RaisedError *>(&error))
        gErr = raised->error();
    else
        RaiseRuntimeError(ErrTransport, QString::fromUtf8(error.what()), QStringLiteral("InetControl"));
    gudtDbError.ErrDesc = gErr.Description;
    gudtDbError.ErrSource = gErr.Source;
    ShowDbError();
}

void InetControl::setDefaultRequestTimeout(int ms) { g_defaultTimeoutMs = ms; }
int InetControl::defaultRequestTimeout() { return g_defaultTimeoutMs; }

InetControl::InetControl(QObject *parent) : QObject(parent), m_timeoutMs(g_defaultTimeoutMs) {}

QString InetControl::OpenURL(const QString &url)
{
    if (!m_net)
        m_net = new QNetworkAccessManager(this);
    // The address is already percent-encoded: take it as it stands.
    QNetworkRequest request(QUrl::fromEncoded(url.toLatin1(), QUrl::StrictMode));
    request.setTransferTimeout(0);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);

    BusyFlag busy(m_busy);
    WaitCursor hourglass;
    QNetworkReply *reply = m_net->get(request);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
        loop.quit();
    });
    if (m_timeoutMs > 0)
        timer.start(m_timeoutMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    const QByteArray body = reply->readAll();
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    reply->deleteLater();
    if (timedOut)
        basLibCommon::RaiseError(ErrTimeout, QStringLiteral("InetControl"), QStringLiteral("请求超时: ") + url);
    if (error != QNetworkReply::NoError)
        basLibCommon::RaiseError(ErrTransport, QStringLiteral("InetControl"), errorText);
    return platform::fromGbk(body);
}

InetControl::PostAnswer InetControl::PostForm(const QString &url, const QByteArray &body)
{
    if (!m_net)
        m_net = new QNetworkAccessManager(this);
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(0);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);

    BusyFlag busy(m_busy);
    WaitCursor hourglass;
    QNetworkReply *reply = m_net->post(request, body);
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    PostAnswer answer;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    answer.body = reply->readAll();
    const QString errorText = reply->errorString();
    reply->deleteLater();
    // An HTTP error status is an answer; only a request that got none is a failure of the transport.
    if (!status.isValid())
        basLibCommon::RaiseError(ErrTransport, QStringLiteral("InetControl"), errorText);
    answer.status = status.toInt();
    return answer;
}
}
