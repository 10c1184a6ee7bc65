/*
 * Fetches queued addresses one at a time through a shared internet control and reports numbered
 * states to its listener. StartDownload leads to startItem, which either fetches the body in one
 * blocking call or sends a request that onInetState and readBody finish; success, error and
 * timeout go on to moveOn, which takes the next item or reports state 8. Init has to supply the
 * control and timers before a start. Listeners and nested event processing may stop, restart or
 * delete the queue, which is why m_running, m_run and QPointers are checked after they run.
 */
#include "extensions/news/cHttpDownload.h"

#include "extensions/news/seams.h"
#include "platform/gbk.h"
#include "platform/inetcontrol.h"
#include "platform/inputwait.h"
#include "runtime/raisederror.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QTimer>

namespace news {

namespace {
// The destination as the file system takes it: the stand-in's folders are separated by "/".
QString localPath(const QString &desUrl) { return QDir::fromNativeSeparators(QString(desUrl).replace('\\', '/')); }
}

void Wait(int ms)
{
    // the pauses come inside network replies and timer ticks as well as in the operator's handlers
    const platform::HeldInputWatch pausing;
    // Without a seam the calling thread itself sleeps, so its event loop stands still during the
    // pause.
    if (const auto &seam = Seams().Wait)
        seam(ms);
    else
        QThread::msleep(ms);
}

cHttpDownload::cHttpDownload(QObject *parent) : QObject(parent) {}

cHttpDownload::~cHttpDownload()
{
    // Stopping comes first so that a state raised by Cancel finds m_running false. The control and
    // timers were handed in through Init and are not deleted here.
    StopDownload();
    closeFile();
    for (const QMetaObject::Connection &link : m_links)
        disconnect(link);
}

void cHttpDownload::Clear() { m_items.clear(); }

void cHttpDownload::AddHttpDownload(const QString &sKey, const QString &sSrcUrl, const QString &sDesUrl, int lPort,
                                    bool Async, int lTimeout)
{
    // Keys are compared before anything is appended, so a refused item leaves the queue as it was.
    for (const Item &queued : m_items)
        if (queued.Key == sKey)
            basLibCommon::RaiseError(ErrDuplicateKey, QStringLiteral("cHttpDownload"), QStringLiteral("关键值重复"));
    Item added;
    added.Key = sKey;
    added.SrcUrl = QString(sSrcUrl).replace('\\', '/');
    // Held with backslashes: "store/7/a.htm" becomes "store\7\a.htm", and localPath turns it back
    // when the file is opened.
    added.DesUrl = QString(sDesUrl).replace('/', '\\');
    added.Port = lPort;
    added.Async = Async;
    added.Timeout = lTimeout;
    m_items.append(added);
}

void cHttpDownload::Init(platform::InetControl *inet, QTimer *tmTimeout, QTimer *tmRetry)
{
    // Init may be called again on the same queue; links kept from the last call would then handle
    // each state and tick twice.
    for (const QMetaObject::Connection &link : m_links)
        disconnect(link);
    m_links.clear();
    m_inet = inet;
    m_timeoutTimer = tmTimeout;
    m_retryTimer = tmRetry;
    if (inet)
        m_links.append(connect(inet, &platform::InetControl::StateChanged, this, &cHttpDownload::onInetState));
    // The timers may have been running for another queue that shares them, so they rest until
    // startItem sets them going.
    if (tmTimeout) {
        tmTimeout->stop();
        m_links.append(connect(tmTimeout, &QTimer::timeout, this, &cHttpDownload::OnTimeoutTick));
    }
    if (tmRetry) {
        tmRetry->stop();
        m_links.append(connect(tmRetry, &QTimer::timeout, this, &cHttpDownload::OnRetryTick));
    }
}

cHttpDownload::Item *cHttpDownload::current()
{
    // Positions count from 1, and 0 means not started yet. The pointer leads into m_items, so it
    // must not be used once the list has changed.
    if (m_position < 1 || m_position > m_items.size())
        return nullptr;
    return &m_items[m_position - 1];
}

void cHttpDownload::StartDownload()
{
    // An empty queue sends no signal at all, so a caller that waits for state 8 has to check the
    // count first.
    if (m_items.isEmpty())
        return;
    m_position = 1;
    m_running = true;
    ++m_run;
    emit StateChanged(QString(), 0, 0, 0);
    QPointer<cHttpDownload> self(this);
    QCoreApplication::processEvents();
    if (!self || !m_running)
        return;
    startItem();
}

void cHttpDownload::StopDownload()
{
    if (!m_running)
        return;
    // Cleared before Cancel, because onInetState ignores states once it is false. A stop is not
    // followed by state 8, which is sent only when the list has run out.
    m_running = false;
    ++m_run;
    if (m_inet)
        m_inet->Cancel();
    if (m_timeoutTimer)
        m_timeoutTimer->stop();
    // A stopped queue must not fetch its item again on its own.
    if (m_retryTimer)
        m_retryTimer->stop();
}

void cHttpDownload::startItem()
{
    Item *it = current();
    if (!m_inet || !it)
        return;
    // Cancels once a second until the control is idle, so the new request does not meet the
    // previous one.
    while (m_inet->StillExecuting()) {
        m_inet->Cancel();
        Wait(1000);
    }
    m_contentLength = 0;
    // -1 marks an item whose length is not known yet; retry() sets 0 instead, and OnTimeoutTick
    // picks its state by the difference.
    it->FileLength = -1;
    // A Timeout below 1 means no limit here: the control gets 0 and the timer stays stopped.
    if (it->Timeout < 1) {
        m_inet->setRequestTimeoutSeconds(0);
        if (m_timeoutTimer)
            m_timeoutTimer->stop();
    } else {
        m_timeoutTicks = 0;
        if (m_timeoutTimer) {
            m_timeoutTimer->setInterval(1000);
            m_timeoutTimer->start();
        }
        m_inet->setRequestTimeoutSeconds(it->Timeout);
    }
    if (m_retryTimer) {
        m_retryTimer->stop();
        m_retryTimer->setInterval(1000);
    }
    m_inet->setProtocol(platform::InetControl::icHTTP);
    m_inet->setRemotePort(it->Port);
    // The key is copied and the item looked up again after the signal, since a listener may stop
    // the queue or change the list.
    const QString key = it->Key;
    emit StateChanged(key, 1, 0, 0);
    it = current();
    if (!m_running || !it)
        return;
    if (it->Async) {
        AsyncHttpDownload(m_position);
        return;
    }
    m_inet->Execute(it->SrcUrl, QStringLiteral("GET"));
    if (m_retryTimer)
        m_retryTimer->start();
}

// Fetches one item with a single call that returns the whole body; onInetState skips such items. A
// body that is blank once decoded counts as failed and leaves the destination untouched.
void cHttpDownload::AsyncHttpDownload(int Index)
{
    if (!m_inet || Index < 1 || Index > m_items.size())
        return;
    const Item it = m_items.at(Index - 1);
    QPointer<cHttpDownload> self(this);
    QByteArray body;
    bool fetched = true;
    try {
        body = m_inet->OpenURLBytes(it.SrcUrl);
    } catch (const std::exception &) {
        fetched = false;
    }
    if (!self)
        return;
    if (m_timeoutTimer)
        m_timeoutTimer->stop();
    if (m_retryTimer)
        m_retryTimer->stop();
    if (!m_running)
        return;
    const QString text = platform::fromGbk(body);
    bool written = false;
    if (fetched && !text.trimmed().isEmpty()) {
        // The body goes to the file as it came, whatever its encoding.
        QFile out(localPath(it.DesUrl));
        written = out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(body) == body.size();
        if (out.isOpen())
            out.close();
        if (!written)
            out.remove();
    }
    // The size told is in characters of the decoded text, not bytes: two Chinese characters take
    // four bytes in GBK and are reported as 2.
    if (written)
        emit StateChanged(it.Key, 4, text.size(), text.size());
    else
        emit StateChanged(it.Key, 7, 0, 0);
    if (self && m_running)
        moveOn();
}

void cHttpDownload::moveOn()
{
    if (m_position < m_items.size()) {
        ++m_position;
        Wait(100);
        startItem();
        return;
    }
    // Goes false before state 8 is sent, so the listener can start this queue again from its
    // handler.
    m_running = false;
    if (m_timeoutTimer)
        m_timeoutTimer->stop();
    if (m_retryTimer)
        m_retryTimer->stop();
    // Cancelled before the end is told: the owner may start another queue on the same control.
    if (m_inet)
        m_inet->Cancel();
    emit StateChanged(QString(), 8, 0, 0);
}

void cHttpDownload::closeFile()
{
    if (!m_file)
        return;
    m_file->close();
    delete m_file;
    m_file = nullptr;
}

void cHttpDownload::onInetState(int state)
{
    Item *it = current();
    // A queue that is not running leaves the control to the queue that is.
    if (!m_running || !it || it->Async)
        return;
    // The run number is noted before events are processed: a stop followed by a new start leaves
    // m_running true, and only m_run shows that this state belongs to the old run.
    QPointer<cHttpDownload> self(this);
    const int run = m_run;
    // The retry tick must not send the request again while a completed body waits to be read.
    if (state == platform::InetControl::icResponseCompleted)
        m_reading = true;
    // The length is taken before the events run: the body can complete inside them and must be
    // reported against it.
    if (state == platform::InetControl::icResponseReceived)
        takeContentLength(*it);
    QCoreApplication::processEvents();
    if (!self)
        return;
    if (!m_running || m_run != run || current() != it) {
        m_reading = false;
        return;
    }
    switch (state) {
    case platform::InetControl::icResponseCompleted:
        readBody();
        break;
    case platform::InetControl::icError:
        closeFile();
        emit StateChanged(it->Key, 7, 0, 0);
        if (self && m_running)
            moveOn();
        break;
    default:
        break;
    }
}

void cHttpDownload::takeContentLength(Item &it)
{
    // The first positive length stands until it is reset to 0, which means unknown. A missing
    // header or one that is not a number leaves it at 0.
    if (m_contentLength != 0)
        return;
    bool ok = false;
    const qint64 length = m_inet->GetHeader(QStringLiteral("Content-Length")).trimmed().toLongLong(&ok);
    if (ok && length > 0) {
        m_contentLength = length;
        it.FileLength = length;
    }
}

void cHttpDownload::readBody()
{
    QPointer<cHttpDownload> self(this);
    const int position = m_position;
    const int run = m_run;
    const QString key = current()->Key;
    const QString path = localPath(current()->DesUrl);
    qint64 written = 0;
    bool opened = false;
    // Opening waits until the first chunk is there, because it truncates the destination. False
    // means that the file did not open or that the run ended during state 2; the callers tell
    // these apart by whether m_file is open.
    auto open = [&]() -> bool {
        m_file = new QFile(path);
        if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        opened = true;
        if (m_timeoutTimer)
            m_timeoutTimer->stop();
        emit StateChanged(key, 2, m_contentLength, 0);
        return self && m_running && m_run == run;
    };
    auto fail = [&] {
        closeFile();
        m_reading = false;
        emit StateChanged(key, 7, 0, 0);
        if (self && m_running)
            moveOn();
    };
    // The completion can be handled before the header's own state is.
    takeContentLength(*current());
    QByteArray chunk;
    do {
        QCoreApplication::processEvents();
        if (!self)
            return;
        if (!m_running || m_run != run || m_position != position || !m_inet) {
            closeFile();
            m_reading = false;
            return;
        }
        m_reading = true;
        chunk = m_inet->GetChunk(1024);
        if (chunk.isEmpty())
            break;
        if (!opened && !open()) {
            if (!self)
                return;
            // A file still open here means the run was ended from outside, which is no failure, so
            // state 7 is not sent.
            if (!m_file || !m_file->isOpen())
                return fail();
            closeFile();
            m_reading = false;
            return;
        }
        written += chunk.size();
        if (m_file->write(chunk) != chunk.size())
            return fail();
        // Chunks of 1024, 1024 and 452 bytes are reported as 1024, 2048 and 2500.
        emit StateChanged(key, 3, m_contentLength, written);
        if (!self)
            return;
        QThread::yieldCurrentThread();
    } while (true);
    // An empty body still leaves its (empty) file behind.
    if (!opened && !open()) {
        if (!self)
            return;
        if (!m_file || !m_file->isOpen())
            return fail();
    }
    // QFile buffers what is written, so a full disk may show only here, and it has to be known
    // before state 4 is sent.
    if (m_file && !m_file->flush())
        return fail();
    closeFile();
    if (!m_running || m_run != run)
        return;
    m_reading = false;
    const qint64 length = m_contentLength > 0 ? m_contentLength : written;
    emit StateChanged(key, 4, length, length);
    if (self && m_running)
        moveOn();
}

void cHttpDownload::OnTimeoutTick()
{
    Item *it = current();
    if (!m_running || !it)
        return;
    ++m_timeoutTicks;
    // Ticks come once a second: a Timeout of 30 lets 30 ticks pass and gives up on the 31st.
    // Requests sent again by retry() do not restart the count.
    if (m_timeoutTicks <= it->Timeout)
        return;
    m_timeoutTicks = 0;
    if (m_timeoutTimer)
        m_timeoutTimer->stop();
    // 5 when the request was sent again and no length has come since, otherwise 6.
    emit StateChanged(it->Key, it->FileLength == 0 ? 5 : 6, 0, 0);
    if (m_running)
        moveOn();
}

void cHttpDownload::OnRetryTick()
{
    if (!m_running || !m_inet || m_inet->StillExecuting() || m_reading || !current())
        return;
    if (m_contentLength == 0) {
        m_retryCount = 0;
        retry();
        return;
    }
    // With a length known the answer had already begun, so ten ticks are let pass; the eleventh
    // forgets the length and sends the request again.
    if (++m_retryCount > 10) {
        m_retryCount = 0;
        m_contentLength = 0;
        retry();
    }
}

void cHttpDownload::retry()
{
    Item *it = current();
    m_inet->Cancel();
    it->FileLength = 0;
    m_inet->Execute(it->SrcUrl, QStringLiteral("GET"));
}
}
