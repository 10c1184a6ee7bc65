/*
 * Shows local and web pages in a text browser with its own history. Navigate, GoBack and GoForward
 * set the history position and then call show, which reads a local file at once or passes a web
 * address to fetch. A fetch returns immediately; its end comes later through fetchState or the
 * time limit, and both lead to fetchEnded, which shows the page or the error. m_fetching is filled
 * only while a fetch is running, and the other methods go by it.
 */
#include "controls/webbrowser.h"

#include "platform/gbk.h"
#include "platform/inetcontrol.h"

#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextDocument>
#include <QTimer>

namespace {
// The page's text by the charset its meta tag names; GBK pages are common on the library's servers.
QString decodePage(const QByteArray &bytes)
{
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*[\"']?([A-Za-z0-9_-]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Latin-1 turns every byte into one character, so the search works before the real charset is
    // known. Only the first 2048 bytes are looked at.
    const QString head = QString::fromLatin1(bytes.left(2048));
    const QString name = charset.match(head).captured(1).toLower();
    if (name == u"gbk" || name == u"gb2312" || name == u"gb18030")
        return platform::fromGbk(bytes);
    QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
    // The decoder is invalid when the page names a charset Qt does not support; UTF-8 is then
    // tried instead.
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder.decode(bytes);
}
}

bool WebBrowser::isWebAddress(const QUrl &url) { return url.scheme() == u"http" || url.scheme() == u"https"; }

WebBrowser::WebBrowser(QWidget *parent) : QTextBrowser(parent)
{
    // The base class must not follow links itself: clicks go through Navigate, so that each one
    // followed gets a history entry.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl &link) {
        const QUrl target = QUrl(LocationURL()).resolved(link);
        if (target.scheme() == u"file" || isWebAddress(target))
            Navigate(target.toString());
    });
}

void WebBrowser::Navigate(const QString &address)
{
    // Entries ahead of the current one are dropped. At index 1 of four entries the last two go,
    // and the new address becomes index 2.
    while (m_history.size() > m_index + 1)
        m_history.removeLast();
    // The entry is made before loading, because loadResource resolves pictures against LocationURL
    // while the page is being set. A failed address stays in the history as well.
    m_history.append(address);
    m_index = int(m_history.size()) - 1;
    show(address);
}

void WebBrowser::GoBack()
{
    if (!canGoBack())
        return;
    --m_index;
    show(m_history.at(m_index));
}

void WebBrowser::GoForward()
{
    if (!canGoForward())
        return;
    ++m_index;
    show(m_history.at(m_index));
}

void WebBrowser::showError(const QString &address, const QString &reason)
{
    m_error = true;
    document()->setBaseUrl(QUrl());
    setHtml(QStringLiteral("<html><body><h3>无法显示此页</h3><p>%1</p><p>%2</p></body></html>")
                .arg(address.toHtmlEscaped(), reason.toHtmlEscaped()));
}

void WebBrowser::show(const QString &address)
{
    m_error = false;
    // A fetch still running is given up first, so its answer cannot replace the page asked for
    // now. The control and timer exist here, since fetch creates them before it fills m_fetching.
    if (!m_fetching.isEmpty()) {
        m_inet->Cancel();
        m_fetching.clear();
        m_fetchLimit->stop();
    }
    const QUrl url(address);
    QByteArray bytes;
    // Only file: addresses count as local; a bare path without the scheme ends as an unsupported
    // address.
    if (url.isLocalFile()) {
        QFile file(url.toLocalFile());
        if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
            showError(address, QStringLiteral("找不到文件。"));
        else if (file.size() > kMaxPageBytes)
            showError(address, QStringLiteral("页面太大。"));
        else
            bytes = file.readAll();
    } else if (isWebAddress(url)) {
        fetch(address, url);
        // fetch emits CommandStateChange itself.
        return;
    } else {
        showError(address, QStringLiteral("不支持的地址。"));
    }
    // Failure is told by m_error and not by empty bytes, so an empty file shows as an empty page.
    if (!m_error) {
        document()->setBaseUrl(url);
        setHtml(decodePage(bytes));
    }
    emit CommandStateChange(canGoBack(), canGoForward());
}

// A web page is fetched without holding up the window: staff keep working while a slow server answers,
// and a page asked for meanwhile replaces the one still coming.
void WebBrowser::fetch(const QString &address, const QUrl &url)
{
    if (!m_inet) {
        m_inet = new platform::InetControl(this);
        connect(m_inet, &platform::InetControl::StateChanged, this, &WebBrowser::fetchState);
        m_fetchLimit = new QTimer(this);
        m_fetchLimit->setSingleShot(true);
        connect(m_fetchLimit, &QTimer::timeout, this, [this] {
            m_inet->Cancel();
            fetchEnded(QByteArray(), QStringLiteral("请求超时。"));
        });
    }
    // Must be set before Execute, as fetchState ignores states while it is empty.
    m_fetching = address;
    document()->setBaseUrl(QUrl());
    setHtml(QStringLiteral("<html><body><p>正在打开 %1 ……</p></body></html>").arg(address.toHtmlEscaped()));
    m_inet->setRequestTimeoutSeconds(m_timeoutSeconds);
    m_inet->Execute(QString::fromLatin1(url.toEncoded()));
    // With a limit of 0 or less the timer is not started.
    if (m_timeoutSeconds > 0)
        m_fetchLimit->start(m_timeoutSeconds * 1000);
    emit CommandStateChange(canGoBack(), canGoForward());
}

void WebBrowser::fetchState(int state)
{
    if (m_fetching.isEmpty())
        return;
    if (state == platform::InetControl::icError) {
        fetchEnded(QByteArray(), QStringLiteral("无法连接到该网页。"));
    } else if (state == platform::InetControl::icResponseCompleted) {
        QByteArray bytes;
        // Reading stops once the total has passed the limit, so an oversized page is not collected
        // to its end before it is refused.
        for (QByteArray chunk; !(chunk = m_inet->GetChunk(64 * 1024)).isEmpty() && bytes.size() <= kMaxPageBytes;)
            bytes += chunk;
        fetchEnded(bytes, bytes.size() > kMaxPageBytes ? QStringLiteral("页面太大。") : QString());
    }
}

void WebBrowser::fetchEnded(const QByteArray &bytes, const QString &failure)
{
    // The address is copied before clearing, as it is needed below. With m_fetching empty,
    // loading() already answers false when PageShown goes out.
    const QString address = m_fetching;
    m_fetching.clear();
    m_fetchLimit->stop();
    if (!failure.isEmpty()) {
        showError(address, failure);
    } else {
        document()->setBaseUrl(QUrl(address));
        setHtml(decodePage(bytes));
    }
    emit PageShown();
}

QVariant WebBrowser::loadResource(int type, const QUrl &name)
{
    // Only pictures beside a local page are loaded; a page never pulls in other files or addresses.
    const QUrl page(LocationURL());
    if (type != QTextDocument::ImageResource || !page.isLocalFile())
        return {};
    const QUrl target = page.resolved(name);
    if (!target.isLocalFile())
        return {};
    // The closing slash keeps a neighbour out: for a page in /docs, /docs2/a.png does not match,
    // while /docs/img/a.png does.
    const QString folder = QFileInfo(page.toLocalFile()).absolutePath() + u'/';
    const QString path = QFileInfo(target.toLocalFile()).absoluteFilePath();
    if (!path.startsWith(folder))
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QVariant(file.readAll()) : QVariant();
}

bool WebBrowser::PrintPage(const QString &pdfPath)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!pdfPath.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfPath);
    }
    if (!printer.isValid())
        return false;
    document()->print(&printer);
    // For a PDF a non-empty file counts as success; for a printer the answer says only that the
    // printer was valid and the page was handed to it.
    return pdfPath.isEmpty() || QFileInfo(pdfPath).size() > 0;
}
