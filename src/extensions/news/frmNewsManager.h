#pragma once
// The news centre "消息管理器": the stored news with check boxes, the chosen item's issuer, time,
// subject and content, deleting the checked items, and checks of the channels for new news.
#include "extensions/news/cHttpDownload.h"
#include "extensions/news/newsstore.h"

#include <QMainWindow>
#include <QSet>
#include <QStringList>
#include <QVector>

class QAction;
class QLabel;
class QStackedWidget;
class QTextEdit;
class QTimer;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class WebBrowser;
namespace platform { class InetControl; }

class frmNewsManager : public QMainWindow
{
    Q_OBJECT
public:
    // The shared window, loaded (its store read) on first use.
    static frmNewsManager *instance(QWidget *owner = nullptr);
    static frmNewsManager *existing();
    static void unload();

    // Seconds a check or page download may wait for its answer when setting.ini gives no Timeout.
    static constexpr int kDefaultTimeoutSeconds = 30;

    void ShowOption() {}
    bool LoadSettings();
    void CheckNews();
    void OnDownloadsDone();
    void ParseNewsAnswer(const QString &file);
    bool SaveNewsXml(const news::NewsRecord &record);
    void LoadNewsList();
    news::NewsRecord FindNews(const QString &newsId) const;
    void SaveLastNewsTime();
    void AddNewsItem(const news::NewsRecord &record);
    void DeleteSelectedNews();
    void ShowProgress();
    void HideProgress();

    void tbStandard_ButtonClick(const QString &key);
    void lvTree_ItemClick(QTreeWidgetItem *entry);
    void lvTree_ColumnClick();
    void tmReaded_Timer();
    // The list's entry of a news, nullptr when the list shows none.
    QTreeWidgetItem *entryOf(const QString &newsId) const;
    void tmProcess_Timer();

    int CheckCycle() const { return m_checkCycle; }
    int Timeout() const { return m_timeout; }
    QString LastNewsTime() const { return m_lastNewsTime; }
    const QVector<news::NewsRecord> &newsList() const { return m_news; }
    QString headerState() const { return m_headerState; }
    // The content area in front: txtNews or wbNews.
    QWidget *contentInFront() const;
    bool progressVisible() const;

    QToolBar *tbStandard;
    QTreeWidget *lvTree;
    QLabel *lblIssue, *lblTime, *lblSubject;
    QLabel *lblResult;  // the channels that did not answer and the news not stored, at a check's end
    QTextEdit *txtNews;
    WebBrowser *wbNews;
    QWidget *picProcess;
    QAction *picProcessAction = nullptr;  // the strip's place in the bar, which shows or hides it
    QLabel *imgProcess;
    platform::InetControl *inetNews;
    QTimer *tmTimeout, *tmRetry, *tmProcess, *tmReaded;
    news::cHttpDownload *m_CheckNews;
    news::cHttpDownload *m_HttpDownload;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    explicit frmNewsManager(QWidget *owner);
    void showFirstEntry();
    void showHeaderState();
    void queuePage(const news::NewsRecord &record);

    QStackedWidget *m_content;
    QVector<news::NewsRecord> m_news;
    QString m_headerState = QStringLiteral("UnChecked");
    QString m_shownId;  // the news the panel shows
    int m_checkCycle = 0;
    int m_timeout = 0;
    QString m_lastNewsTime;
    QSet<QString> m_answered;  // the channels whose answer came in this check
    QStringList m_unsaved;     // the news of this check that could not be stored, and why the first not
    QString m_unsavedWhy;
};
