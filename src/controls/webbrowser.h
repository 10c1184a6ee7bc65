#pragma once
// A web browser pane for plain HTML pages: file: addresses are read from disk, http(s): addresses are
// fetched through the internet control with a time-out, in the background (the window takes input
// meanwhile), and anything that cannot be shown gets a short error page. Scripts are never run. Keeps
// its own history for back and forward.
#include <QStringList>
#include <QTextBrowser>
#include <QUrl>

class QTimer;
namespace platform { class InetControl; }

class WebBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    explicit WebBrowser(QWidget *parent = nullptr);

    // Whether the pane fetches the address from the web (http or https) rather than from disk.
    static bool isWebAddress(const QUrl &url);
    // Shows the address and makes it the newest history entry.
    void Navigate(const QString &address);
    void GoBack();
    void GoForward();
    bool canGoBack() const { return m_index > 0; }
    bool canGoForward() const { return m_index + 1 < m_history.size(); }
    // The address shown ("" before the first navigation).
    QString LocationURL() const { return m_index >= 0 ? m_history.at(m_index) : QString(); }
    // Whether the page shown is the error page of a failed navigation.
    bool showsError() const { return m_error; }
    // Whether a web page is still being fetched.
    bool loading() const { return !m_fetching.isEmpty(); }

    // Prints the page through the default printer, or into a PDF file when pdfPath is given.
    bool PrintPage(const QString &pdfPath = QString());

    // Seconds an http(s) page may take (15 unless set).
    void setTimeoutSeconds(int seconds) { m_timeoutSeconds = seconds; }
    // Bigger pages are refused with the error page.
    static constexpr qint64 kMaxPageBytes = 8 * 1024 * 1024;

signals:
    // Whether back and forward are possible now (after every navigation).
    void CommandStateChange(bool backEnabled, bool forwardEnabled);
    // A fetched web page, or the error page of a failed fetch, is shown.
    void PageShown();

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    void show(const QString &address);
    void showError(const QString &address, const QString &reason);
    void fetch(const QString &address, const QUrl &url);
    void fetchState(int state);
    void fetchEnded(const QByteArray &bytes, const QString &failure);

    QStringList m_history;
    int m_index = -1;
    bool m_error = false;
    int m_timeoutSeconds = 15;
    platform::InetControl *m_inet = nullptr;
    QTimer *m_fetchLimit = nullptr;
    QString m_fetching;  // the web address being fetched
};
