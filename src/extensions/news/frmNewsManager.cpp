/*
 * Shows the stored news in a list with a reading pane and fetches new ones from the configured
 * channels. A check runs in two stages: CheckNews queues one request per channel, and when that
 * queue ends OnDownloadsDone parses the answers, stores and lists the news, and starts a second
 * queue for the web pages they name. Both queues use the same control and timers, so they must run
 * one after the other. LoadSettings supplies the timeout and the last news time and is not called
 * by the constructor. The list and m_news are separate: deleting an entry leaves its record in
 * memory.
 */
#include "extensions/news/frmNewsManager.h"

#include "controls/legacycontrol.h"
#include "dialogs/keptchoice.h"
#include "dialogs/keyedtoolbar.h"
#include "controls/webbrowser.h"
#include "platform/inetcontrol.h"
#include "platform/modal.h"
#include "runtime/basLibCommon.h"
#include "runtime/cProfile.h"
#include "runtime/fileutil.h"
#include "runtime/raisederror.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

using news::NewsRecord;

namespace {
// Becomes null by itself when the window is deleted on closing, so the next instance() builds a
// new one.
QPointer<frmNewsManager> g_instance;

// Holds "K" followed by the news ID; readers drop the letter with mid(1), so "K12" gives "12".
constexpr int KeyRole = Qt::UserRole;
constexpr int IconRole = Qt::UserRole + 1;  // "Readed" or "UnReaded"

// Besides the browser's own test a host is required, so an address that names no server is
// refused.
bool isWebAddress(const QString &text)
{
    const QUrl url(text.trimmed());
    return url.isValid() && WebBrowser::isWebAddress(url) && !url.host().isEmpty();
}

// A link news names its page as staff write it: "www.x.cn/a" is the web page "http://www.x.cn/a".
QString linkAddress(const QString &content)
{
    // Text that contains "://" keeps its scheme whatever it is, so the result still has to pass
    // isWebAddress before it is opened.
    const QString text = content.trimmed();
    return text.contains(QStringLiteral("://")) ? text : QStringLiteral("http://") + text;
}

void reportError(long number, const QString &description)
{
    basLibCommon::ClearDbError();
    basLibCommon::RaiseRuntimeError(number, description, QStringLiteral("frmNewsManager"));
    // The description and source are copied from gErr to gudtDbError before ShowDbError is called.
    basLibCommon::gudtDbError.ErrDesc = basLibCommon::gErr.Description;
    basLibCommon::gudtDbError.ErrSource = basLibCommon::gErr.Source;
    basLibCommon::ShowDbError();
}

// The header's select-all picture: a check box, ticked for "Checked".
QIcon checkPicture(bool checked)
{
    QStyle *style = QApplication::style();
    const int side = style->pixelMetric(QStyle::PM_IndicatorWidth);
    QPixmap picture(side, side);
    // A new pixmap starts with undefined contents, so it is cleared before the style draws on it.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    QStyleOptionButton box;
    box.rect = picture.rect();
    box.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter);
    return QIcon(picture);
}

// Sets the state and its picture together, because lvTree_ItemClick reads the state back to decide
// whether the news is still unread. A state other than "Readed" gets the file picture.
void setIcon(QTreeWidgetItem *entry, const QString &state)
{
    entry->setData(0, IconRole, state);
    entry->setIcon(0, QApplication::style()->standardIcon(state == u"Readed" ? QStyle::SP_DialogOpenButton
                                                                             : QStyle::SP_FileIcon));
}
}

frmNewsManager *frmNewsManager::instance(QWidget *owner)
{
    // The owner counts only when the window is created; later calls return the existing window and
    // ignore it.
    if (!g_instance)
        g_instance = new frmNewsManager(owner);
    return g_instance;
}

frmNewsManager *frmNewsManager::existing() { return g_instance; }

void frmNewsManager::unload()
{
    // Deleting the window directly sends no close event, so nothing is asked and the queues have
    // to be stopped here.
    if (g_instance) {
        g_instance->m_CheckNews->StopDownload();
        g_instance->m_HttpDownload->StopDownload();
    }
    delete g_instance.data();
}

frmNewsManager::frmNewsManager(QWidget *owner) : QMainWindow(owner, Qt::Window)
{
    setObjectName(QStringLiteral("frmNewsManager"));
    setWindowTitle(QStringLiteral("消息管理器"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(760, 520);

    tbStandard = addToolBar(QStringLiteral("tbStandard"));
    tbStandard->setMovable(false);
    tbStandard->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const struct { const char *caption, *key; QStyle::StandardPixmap icon; } buttons[] = {
        {"删除消息", "Delete", QStyle::SP_TrashIcon},
        {"检查更新", "Check", QStyle::SP_BrowserReload},
        {"消息选项", "Option", QStyle::SP_DialogApplyButton}};
    // buttons, not actions: Tab reaches them and Return presses the one with the focus
    for (const auto &b : buttons)
        dialogs::addKeyedButton(tbStandard, {b.key, b.caption, ""}, [this](const QString &key) { tbStandard_ButtonClick(key); })
            ->setIcon(style()->standardIcon(b.icon));
    picProcess = new QWidget;
    picProcess->setFixedSize(120, 16);
    imgProcess = new QLabel(picProcess);
    imgProcess->setFixedSize(14, 12);
    imgProcess->setStyleSheet(QStringLiteral("background: #3a7bd5;"));
    // A widget in a toolbar is shown and hidden through the action that addWidget returns, so the
    // action is kept for ShowProgress and HideProgress.
    picProcessAction = tbStandard->addWidget(picProcess);

    auto *splitter = new QSplitter;
    lvTree = new QTreeWidget;
    lvTree->setObjectName(QStringLiteral("lvTree"));
    lvTree->setColumnCount(1);
    lvTree->setHeaderLabels({QStringLiteral("消息列表")});
    lvTree->setRootIsDecorated(false);
    // Without this the header sends no sectionClicked, and the select-all picture would not react.
    lvTree->header()->setSectionsClickable(true);
    connect(lvTree->header(), &QHeaderView::sectionClicked, this, [this] { lvTree_ColumnClick(); });
    // a click and the arrow keys show the news they choose, once: a link page is fetched once a click
    dialogs::onChoice(lvTree, [this](const QModelIndex &index) { lvTree_ItemClick(lvTree->itemFromIndex(index)); });
    splitter->addWidget(lvTree);

    auto *right = new QWidget;
    auto *rightLayout = new QVBoxLayout(right);
    auto *picInfo = new QWidget;
    auto *info = new QVBoxLayout(picInfo);
    auto addLine = [&](const QString &caption, QLabel *&value) {
        auto *line = new QHBoxLayout;
        line->addWidget(new QLabel(caption));
        value = new QLabel;
        // Channel text is shown literally, so markup in a subject or sender is not interpreted.
        value->setTextFormat(Qt::PlainText);
        line->addWidget(value, 1);
        info->addLayout(line);
    };
    addLine(QStringLiteral("发布："), lblIssue);
    addLine(QStringLiteral("时间："), lblTime);
    addLine(QStringLiteral("主题："), lblSubject);
    rightLayout->addWidget(picInfo);
    m_content = new QStackedWidget;
    txtNews = new QTextEdit;
    txtNews->setReadOnly(true);
    txtNews->setAcceptRichText(false);
    wbNews = new WebBrowser;
    m_content->addWidget(txtNews);
    m_content->addWidget(wbNews);
    controls::nameControls({{tbStandard, "tbStandard"}, {lblIssue, "lblIssue"}, {lblTime, "lblTime"},
                            {lblSubject, "lblSubject"}, {txtNews, "txtNews"}, {wbNews, "wbNews"},
                            {picProcess, "picProcess"}, {imgProcess, "imgProcess"}});
    rightLayout->addWidget(m_content, 1);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    setCentralWidget(splitter);
    // what went wrong in the last check, until the next one
    lblResult = new QLabel;
    lblResult->setObjectName(QStringLiteral("lblResult"));
    lblResult->setTextFormat(Qt::PlainText);
    lblResult->setWordWrap(true);
    lblResult->setStyleSheet(QStringLiteral("color: #C00000;"));
    statusBar()->addWidget(lblResult, 1);

    // One control and one pair of timers serve both queues; each Init call ties them to the queue
    // about to start.
    inetNews = new platform::InetControl(this);
    tmTimeout = new QTimer(this);
    tmRetry = new QTimer(this);
    tmProcess = new QTimer(this);
    tmProcess->setInterval(50);
    connect(tmProcess, &QTimer::timeout, this, &frmNewsManager::tmProcess_Timer);
    tmProcess->start();
    tmReaded = new QTimer(this);
    // The news on show counts as read after two seconds. The timer repeats by nature, so its
    // handler stops it after one tick.
    tmReaded->setInterval(2000);
    connect(tmReaded, &QTimer::timeout, this, &frmNewsManager::tmReaded_Timer);
    tmReaded->start();

    // Loading: an empty list, both queues, the strip hidden, empty labels, then the store.
    m_news.clear();
    m_CheckNews = new news::cHttpDownload(this);
    m_HttpDownload = new news::cHttpDownload(this);
    // State 4 notes a channel as answered, and state 8 arrives once at the end of the list.
    // StopDownload sends no state 8, so an aborted check is not parsed.
    connect(m_CheckNews, &news::cHttpDownload::StateChanged, this, [this](const QString &key, int state, qint64, qint64) {
        if (state == 4)
            m_answered << key;
        else if (state == 8)
            OnDownloadsDone();
    });
    connect(m_HttpDownload, &news::cHttpDownload::StateChanged, this, [this](const QString &, int state, qint64, qint64) {
        if (state == 8)
            HideProgress();
    });
    picProcessAction->setVisible(false);
    imgProcess->setVisible(false);
    // Comes last because showing the first entry already uses the labels, the content pages and
    // the read timer made above.
    LoadNewsList();
}

QWidget *frmNewsManager::contentInFront() const { return m_content->currentWidget(); }
bool frmNewsManager::progressVisible() const { return picProcessAction->isVisible(); }

void frmNewsManager::tbStandard_ButtonClick(const QString &key)
{
    if (key == u"Delete")
        DeleteSelectedNews();
    else if (key == u"Check")
        CheckNews();
    else if (key == u"Option")
        ShowOption();
}

// Returns false only after reporting a value that is not a number. A settings file that cannot be
// read is no error: the members keep the values they had. Values are taken over one by one, so a
// bad Timeout leaves the new CheckCycle in place.
bool frmNewsManager::LoadSettings()
{
    const QString file = news::InfoCenterFolder() + QStringLiteral("setting.ini");
    cProfile profile;
    news::LoadNewsChannels(file);
    if (!profile.ReadFile(file))
        return true;
    const QString section = QStringLiteral("NewsChannel");
    bool ok = false;
    const int cycle = profile.GetValues(section, QStringLiteral("CheckCycle"), QString()).trimmed().toInt(&ok);
    // An absent key falls back to empty text, which toInt refuses just as it refuses letters.
    if (!ok) {
        reportError(13, QStringLiteral("类型不匹配"));
        return false;
    }
    m_checkCycle = cycle;
    const int timeout = profile.GetValues(section, QStringLiteral("Timeout"), QString()).trimmed().toInt(&ok);
    if (!ok) {
        reportError(13, QStringLiteral("类型不匹配"));
        return false;
    }
    m_timeout = timeout;
    // Without a stored time the present moment is taken. Year first and fixed width make such
    // texts sort in order of time, which ParseNewsAnswer relies on.
    m_lastNewsTime = profile.GetValues(section, QStringLiteral("LastNewsTime"),
                                       basLibCommon::ClientNow().toString(QStringLiteral("yyyy-MM-dd hh:mm")));
    return true;
}

void frmNewsManager::SaveLastNewsTime()
{
    const QString file = news::InfoCenterFolder() + QStringLiteral("setting.ini");
    cProfile profile;
    // Only a file that could be read is changed, so a missing setting.ini is not created here.
    // ParseNewsAnswer moves the time in memory only; this call is what puts it in the file.
    if (profile.ReadFile(file))
        profile.SetValue(QStringLiteral("NewsChannel"), QStringLiteral("LastNewsTime"), m_lastNewsTime);
}

void frmNewsManager::CheckNews()
{
    // Both queues share one control: pages still being fetched would take the new answers as theirs.
    m_HttpDownload->StopDownload();
    m_CheckNews->Clear();
    m_CheckNews->Init(inetNews, tmTimeout, tmRetry);
    // Answers of an earlier check must not count for this one, or a channel silent now would go
    // unreported.
    m_answered.clear();
    lblResult->clear();
    const QueryResult &channels = news::gvarNewsChannels;
    if (channels.isEmpty() || channels.recordCount() == 0) {
        platform::MessageBoxRequest box;
        box.title = QStringLiteral("提示");
        box.text = QStringLiteral("没有设定消息频道！");
        box.icon = platform::BoxIcon::Warning;
        platform::messageBox(box);
        return;
    }
    // The answers land in the store's folder, which a first check may have to make.
    mUtility::CreateFolderTree(news::NewsFolder());
    // The queue takes a timeout below 1 as no limit at all, so an unset or negative value is
    // replaced by the default.
    const int timeout = m_timeout > 0 ? m_timeout : kDefaultTimeoutSeconds;
    // Record i is read from row i + 1: three channels are taken from rows 2, 3 and 4. Column 0
    // gives the key and column 2 the address.
    for (int i = 1; i <= channels.recordCount(); ++i) {
        const QString key = channels.text(i + 1, 0);
        // A channel with key "A1" answers into "tmpA1.tmp". OnDownloadsDone builds the same name
        // to find the file, so the two must change together.
        const QString tmp = news::NewsFolder() + QStringLiteral("tmp") + key + QStringLiteral(".tmp");
        m_CheckNews->AddHttpDownload(key, news::CheckAddress(channels.text(i + 1, 2), m_lastNewsTime), tmp, 80, false,
                                     timeout);
    }
    // shown first: a check whose channels all end inside the start hides the strip there
    ShowProgress();
    m_CheckNews->StartDownload();
}

// Runs inside state 8 of the check queue, which by then has stopped and released the shared
// control, so the page queue can be started on it from here.
void frmNewsManager::OnDownloadsDone()
{
    m_HttpDownload->Clear();
    m_unsaved.clear();
    QStringList silent;
    const QueryResult &channels = news::gvarNewsChannels;
    for (int i = 1; !channels.isEmpty() && i <= channels.recordCount(); ++i) {
        const QString key = channels.text(i + 1, 0);
        const QString tmp = news::NewsFolder() + QStringLiteral("tmp") + key + QStringLiteral(".tmp");
        // Only state 4 puts a key into m_answered, so channels that failed or timed out are the
        // ones named as silent.
        if (!m_answered.contains(key))
            silent << key;
        ParseNewsAnswer(tmp);
        mUtility::DeleteFile(tmp);
    }
    // An empty queue would start without sending any state, and state 8 is what hides the strip,
    // so with no pages to fetch it is hidden directly.
    if (m_HttpDownload->DownloadListCount() > 0) {
        m_HttpDownload->Init(inetNews, tmTimeout, tmRetry);
        m_HttpDownload->StartDownload();
    } else {
        HideProgress();
    }
    // Told in the window, not in a box: the check ends while staff work in another window, and a box
    // raised over it would take the next code scanned there.
    QStringList result;
    if (!silent.isEmpty())
        result << QStringLiteral("消息频道 ") + silent.join(QStringLiteral("、")) + QStringLiteral(" 没有应答！");
    if (!m_unsaved.isEmpty())
        result << QStringLiteral("消息 ") + m_unsaved.join(QStringLiteral("、")) + QStringLiteral(" 无法保存：") + m_unsavedWhy;
    // With nothing to tell the text is empty, which clears the label.
    lblResult->setText(result.join(u'\n'));
}

void frmNewsManager::queuePage(const NewsRecord &record)
{
    // A channel must not make the desk copy a local file into the store: pages come from the web only.
    if (!isWebAddress(record.LinkUrl))
        return;
    const int timeout = m_timeout > 0 ? m_timeout : kDefaultTimeoutSeconds;
    try {
        // The news ID serves as the key, and the page is saved as index.htm in the folder of the
        // news, the same path lvTree_ItemClick opens for type "W".
        m_HttpDownload->AddHttpDownload(record.NewsID, record.LinkUrl.trimmed(),
                                        news::NewsItemFolder(record.NewsID) + QStringLiteral("/index.htm"), 80, false,
                                        timeout);
    } catch (const basLibCommon::RaisedError &) {
        // the page of a news repeated in this check is queued already
    }
}

// Takes over each news of one channel's answer: store it, keep it in m_news, list it, and queue
// its page where it has one. Storing goes first, because its result decides whether the page is
// fetched.
void frmNewsManager::ParseNewsAnswer(const QString &file)
{
    const QVector<NewsRecord> rows = news::ReadNewsAnswer(file);
    for (NewsRecord record : rows) {
        // The ID becomes the name of a folder in the store, so one that fails the test is dropped
        // before a path is built from it.
        if (!news::IsSafeNewsId(record.NewsID))
            continue;
        record.Readed = false;
        // Compared as text: with equal dates "09:30" comes before "10:05". The latest time found
        // becomes the starting point of the next check.
        if (record.IssueTime > m_lastNewsTime)
            m_lastNewsTime = record.IssueTime;
        const bool stored = SaveNewsXml(record);
        // A news already in memory is replaced, not added a second time, since FindNews returns
        // the first match and would go on showing the old text.
        auto known = std::find_if(m_news.begin(), m_news.end(),
                                  [&](const NewsRecord &r) { return r.NewsID == record.NewsID; });
        if (known == m_news.end())
            m_news.append(record);
        else
            *known = record;
        // listed is what the list shows: a news deleted from it and sent again comes back; one sent
        // twice is listed as last sent, as it is stored
        if (QTreeWidgetItem *entry = entryOf(record.NewsID))
            entry->setText(0, record.Subject);
        else
            AddNewsItem(record);
        // The page belongs in the folder of the stored news, so a news that could not be written
        // gets none.
        if (record.NewsType == u"W" && stored)
            queuePage(record);
    }
}

// Failures are collected for the message at the end of the check: every ID is kept, but only the
// reason of the first one.
bool frmNewsManager::SaveNewsXml(const NewsRecord &record)
{
    QString why;
    if (news::WriteNewsXml(record, &why))
        return true;
    // listed all the same for this opening; said once the check has ended
    if (m_unsaved.isEmpty())
        m_unsavedWhy = why;
    m_unsaved << record.NewsID;
    return false;
}

// Draws the header from m_headerState, so this has to be called after each change of that member.
void frmNewsManager::showHeaderState()
{
    QTreeWidgetItem *header = lvTree->headerItem();
    header->setIcon(0, checkPicture(m_headerState == u"Checked"));
    header->setData(0, IconRole, m_headerState);
}

// Fills the list from the store, one entry for each folder that holds a news.xml. It appends to
// m_news without emptying it, which the constructor has done beforehand.
void frmNewsManager::LoadNewsList()
{
    m_headerState = QStringLiteral("UnChecked");
    showHeaderState();
    lvTree->clear();
    const QDir store(news::NewsFolder());
    const QStringList folders = store.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    {
        // The list's own signals and repainting are held back while entries are added, since each
        // addition moves the current entry.
        QSignalBlocker quiet(lvTree);
        lvTree->setUpdatesEnabled(false);
        for (const QString &folder : folders) {
            const QString file = store.filePath(folder) + QStringLiteral("/news.xml");
            if (!QFile::exists(file))
                continue;
            // a file that cannot be read is listed with empty fields, so it can be seen and deleted
            NewsRecord record;
            news::ReadNewsXml(file, record);
            // The entry stands for its folder, whatever the file inside says.
            record.NewsID = folder;
            // What is already in the store counts as read; unread marks go only to news that
            // arrive while the window is open.
            record.Readed = true;
            m_news.append(record);
            AddNewsItem(record);
        }
        lvTree->setUpdatesEnabled(true);
    }
    showFirstEntry();
}

void frmNewsManager::AddNewsItem(const NewsRecord &record)
{
    auto *entry = new QTreeWidgetItem(lvTree);
    entry->setText(0, record.Subject);
    entry->setData(0, KeyRole, QStringLiteral("K") + record.NewsID);
    // A tree entry shows a check box only once a check state is set, so the unticked state is set
    // explicitly.
    entry->setCheckState(0, Qt::Unchecked);
    setIcon(entry, record.Readed ? QStringLiteral("Readed") : QStringLiteral("UnReaded"));
    // the highlight moves to the new entry; what the panel shows stays until staff move to it
    QSignalBlocker quiet(lvTree);
    lvTree->setCurrentItem(entry);
}

// Searches the list itself and not m_news, so a deleted news gives null even though its record is
// still in memory.
QTreeWidgetItem *frmNewsManager::entryOf(const QString &newsId) const
{
    for (int i = 0; i < lvTree->topLevelItemCount(); ++i)
        if (lvTree->topLevelItem(i)->data(0, KeyRole).toString() == QStringLiteral("K") + newsId)
            return lvTree->topLevelItem(i);
    return nullptr;
}

NewsRecord frmNewsManager::FindNews(const QString &newsId) const
{
    for (const NewsRecord &r : m_news)
        if (r.NewsID == newsId)
            return r;
    // An unknown ID gives an empty record, which leaves the labels blank and matches none of the
    // content types.
    return {};
}

void frmNewsManager::showFirstEntry()
{
    if (lvTree->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem *first = lvTree->topLevelItem(0);
    // Adding entries leaves the last one current. With a single entry that is already the first,
    // so setting it again would change nothing and its news has to be shown directly.
    if (lvTree->currentItem() == first)
        lvTree_ItemClick(first);
    else
        lvTree->setCurrentItem(first);  // shown through the change of entry
    lvTree->setFocus();
}

// Shows the news of an entry by its type: "T" as plain text, "L" as a link to a web page, "W" as
// the page saved in the store. With another type the labels change but the content pane stays as
// it was.
void frmNewsManager::lvTree_ItemClick(QTreeWidgetItem *entry)
{
    if (!entry)
        return;
    // the read mark goes to the news shown, once it was shown long enough
    m_shownId = entry->data(0, KeyRole).toString().mid(1);
    // Starting a running timer begins its two seconds anew, so a news left sooner stays unread and
    // the next one gets the full time.
    if (entry->data(0, IconRole).toString() == u"UnReaded")
        tmReaded->start();
    else
        tmReaded->stop();
    const NewsRecord record = FindNews(m_shownId);
    lblIssue->setText(record.IssueOrgName);
    lblTime->setText(record.IssueTime);
    lblSubject->setText(record.Subject);
    if (record.NewsType == u"T") {
        txtNews->setPlainText(record.Content);
        m_content->setCurrentWidget(txtNews);
    } else if (record.NewsType == u"L") {
        if (const QString address = linkAddress(record.Content); isWebAddress(address)) {
            wbNews->Navigate(address);
            m_content->setCurrentWidget(wbNews);
        } else {
            // Only web addresses are opened: a channel must not make the desk show a local file. The
            // address is shown as text, so staff see what the news names.
            txtNews->setPlainText(record.Content);
            m_content->setCurrentWidget(txtNews);
        }
    } else if (record.NewsType == u"W") {
        wbNews->Navigate(QUrl::fromLocalFile(news::NewsItemFolder(record.NewsID) + QStringLiteral("/index.htm")).toString());
        m_content->setCurrentWidget(wbNews);
    }
}

void frmNewsManager::tmReaded_Timer()
{
    // The entry is looked up by ID because it may have been deleted since the timer was started.
    if (QTreeWidgetItem *entry = entryOf(m_shownId))
        setIcon(entry, QStringLiteral("Readed"));
    tmReaded->stop();
}

void frmNewsManager::lvTree_ColumnClick()
{
    // The header's own state decides, not the ticks: if it is "UnChecked", one click ticks all
    // entries, even when some were ticked by hand.
    const bool check = m_headerState == u"UnChecked";
    m_headerState = check ? QStringLiteral("Checked") : QStringLiteral("UnChecked");
    showHeaderState();
    for (int i = 0; i < lvTree->topLevelItemCount(); ++i)
        lvTree->topLevelItem(i)->setCheckState(0, check ? Qt::Checked : Qt::Unchecked);
}

void frmNewsManager::DeleteSelectedNews()
{
    platform::MessageBoxRequest box;
    box.title = QStringLiteral("删除消息");
    box.text = QStringLiteral("是否确定删除您所选择的消息？");
    box.icon = platform::BoxIcon::Question;
    box.okCancel = true;
    if (platform::messageBox(box) != 1)
        return;
    // Goes from the end because deleting shifts the entries behind: with entry 2 gone, the old
    // entry 3 takes its place, and it has been visited already.
    for (int i = lvTree->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem *entry = lvTree->topLevelItem(i);
        if (entry->checkState(0) != Qt::Checked)
            continue;
        const QString id = entry->data(0, KeyRole).toString().mid(1);
        // An ID that fails the test loses its entry in the list, but its folder is left alone.
        if (news::IsSafeNewsId(id))
            mUtility::DeleteFolder(news::NewsItemFolder(id), true);
        // Deleting a tree item also takes it out of its tree. The record stays in m_news.
        delete entry;
    }
    // With no entry left there is none to show, so the panel is emptied by hand and the text page
    // brought to the front, which also hides a web page still on display.
    if (lvTree->topLevelItemCount() == 0) {
        lblIssue->clear();
        lblTime->clear();
        lblSubject->clear();
        txtNews->clear();
        m_content->setCurrentWidget(txtNews);
    } else {
        showFirstEntry();
    }
}

void frmNewsManager::ShowProgress()
{
    picProcessAction->setVisible(true);
    imgProcess->setVisible(true);
    // Faster than the 50 ms set at loading: the bar moves one pixel every 20 ms.
    tmProcess->setInterval(20);
    tmProcess->start();
}

void frmNewsManager::HideProgress()
{
    picProcessAction->setVisible(false);
    imgProcess->setVisible(false);
    tmProcess->stop();
}

void frmNewsManager::tmProcess_Timer()
{
    // The strip is 120 wide and the bar 14. The bar moves on while x is at most 113, reaches 114,
    // and then jumps to -13, where one pixel shows at the left edge. A full round takes 128 ticks,
    // about 2.6 seconds.
    if (imgProcess->x() <= picProcess->width() - 7)
        imgProcess->move(imgProcess->x() + 1, imgProcess->y());
    else
        imgProcess->move(-13, imgProcess->y());
}

void frmNewsManager::closeEvent(QCloseEvent *event)
{
    // Asks only while a queue is running. Refusing ignores the event, so the window stays and the
    // downloads go on.
    if (m_CheckNews->StillExecuting() || m_HttpDownload->StillExecuting()) {
        platform::MessageBoxRequest box;
        box.title = QStringLiteral("提示");
        box.text = QStringLiteral("关闭此窗体将中止正在进行的操作，您是否确定关闭此窗口？");
        box.icon = platform::BoxIcon::Question;
        box.okCancel = true;
        if (platform::messageBox(box) != 1) {
            event->ignore();
            return;
        }
    }
    // Stopped before the event is accepted, since closing deletes the window with its queues and
    // control. A queue that is not running returns from the call at once.
    m_CheckNews->StopDownload();
    m_HttpDownload->StopDownload();
    m_news.clear();
    event->accept();
}
