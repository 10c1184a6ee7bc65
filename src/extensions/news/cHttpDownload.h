#pragma once
// A queue of HTTP GET downloads fetched one after another through one internet control: each body is
// written to its destination file and every step is reported through StateChanged.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>
#include <functional>

class QFile;
class QTimer;
namespace platform { class InetControl; }

namespace news {

// The blocking waits of the queue (cancel steps, the pause between items) go through here; tests
// shorten them through news::Seams().Wait.
void Wait(int ms);

class cHttpDownload : public QObject
{
    Q_OBJECT
public:
    explicit cHttpDownload(QObject *parent = nullptr);
    ~cHttpDownload() override;

    static constexpr long ErrDuplicateKey = 11000;

    int CompletedCount() const { return m_position; }
    int DownloadListCount() const { return int(m_items.size()); }
    bool StillExecuting() const { return m_running; }

    void Clear();
    // Throws basLibCommon::RaisedError 11000 "关键值重复" when the key is queued already.
    void AddHttpDownload(const QString &sKey, const QString &sSrcUrl, const QString &sDesUrl, int lPort, bool Async,
                         int lTimeout);
    void Init(platform::InetControl *inet, QTimer *tmTimeout, QTimer *tmRetry);
    void StopDownload();
    void StartDownload();
    void AsyncHttpDownload(int Index);

    // The timers' tick handlers (the timers call them; tests call them directly).
    void OnTimeoutTick();
    void OnRetryTick();

    struct Item {
        QString Key;
        QString SrcUrl;
        QString DesUrl;
        int Port = 80;
        int Timeout = 0;
        qint64 FileLength = -1;
        bool Async = false;
    };
    const Item &item(int position) const { return m_items.at(position - 1); }

signals:
    void StateChanged(const QString &key, int State, qint64 FileLength, qint64 DownloadLength);

private:
    void startItem();
    void moveOn();
    void retry();
    void onInetState(int state);
    void takeContentLength(Item &it);
    void readBody();
    void closeFile();
    Item *current();

    QVector<Item> m_items;
    int m_position = 0;
    // Counts starts and stops, so a handler that let events run can tell that its run is over.
    int m_run = 0;
    bool m_running = false;
    qint64 m_contentLength = 0;
    bool m_reading = false;
    int m_retryCount = 0;
    int m_timeoutTicks = 0;
    QFile *m_file = nullptr;
    QPointer<platform::InetControl> m_inet;
    QPointer<QTimer> m_timeoutTimer;
    QPointer<QTimer> m_retryTimer;
    QVector<QMetaObject::Connection> m_links;
};
}
