// News checks, the store on disk and the news centre window, against the stand-in news server.
#include "membernames.h"
#include "newsfixture.h"

#include "controls/webbrowser.h"
#include "extensions/news/frmNewsManager.h"
#include "extensions/news/seams.h"
#include "modalscript.h"
#include "platform/gbk.h"
#include "platform/modal.h"
#include "resetseams.h"
#include "runtime/basLibCommon.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QElapsedTimer>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

using namespace newstest;
using news::NewsRecord;

namespace {

QJsonObject row(const QString &id, const QString &type, const QString &content, const QString &time,
                const QString &link = QString())
{
    return QJsonObject{{"NEWS_ID", id},     {"SUBJECT", "主题" + id.trimmed()}, {"CONTENT", content},
                       {"LINKURL", link},   {"NEWS_TYPE", type},                {"ISSUE_TIME", time},
                       {"ISSUE_ORGNAME", "图书馆"}};
}

class NewsCentre : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testsupport::ResetSeams();
        news::Seams().Wait = [](int) {};
        savedPath = basLibCommon::gstrPath[0];
        basLibCommon::gstrPath[0] = program.path() + u'/';
        QDir().mkpath(news::NewsFolder());
        platform::seam::clear();
    }
    void TearDown() override
    {
        frmNewsManager::unload();
        news::gvarNewsChannels = QueryResult();
        basLibCommon::gstrPath[0] = savedPath;
        testsupport::ResetSeams();
    }
    // setting.ini in GBK with the channels given and the NewsChannel values.
    void writeSettings(const QStringList &channels, const QString &newsChannel)
    {
        QFile f(news::InfoCenterFolder() + "setting.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(platform::toGbk("[NewsChannel]\r\n" + newsChannel + "\r\n[Channels]\r\n" + channels.join("\r\n") + "\r\n"));
    }
    void serveChannel(const QJsonObject &answers, const QString &newsChannel = "CheckCycle=60\r\nTimeout=0\r\nLastNewsTime=2025-03-01 10:00")
    {
        ASSERT_TRUE(server.start(answers));
        writeSettings({"lib=" + server.base + "/ch/"}, newsChannel);
    }
    frmNewsManager *openWindow()
    {
        frmNewsManager *w = frmNewsManager::instance();
        EXPECT_TRUE(w->LoadSettings());
        w->show();
        return w;
    }
    // Runs a check to its end (the progress strip hidden again).
    void check(frmNewsManager *w)
    {
        w->tbStandard_ButtonClick("Check");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w->m_CheckNews->StillExecuting() && !w->m_HttpDownload->StillExecuting()
                                                  && !w->progressVisible(); }, 10000));
    }
    static QStringList entries(const frmNewsManager *w)
    {
        QStringList out;
        for (int i = 0; i < w->lvTree->topLevelItemCount(); ++i)
            out << w->lvTree->topLevelItem(i)->text(0);
        return out;
    }
    static QStringList storeFolders()
    {
        return QDir(news::NewsFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }
    void storeNews(const NewsRecord &r) { ASSERT_TRUE(news::WriteNewsXml(r)); }

    QTemporaryDir program;
    QString savedPath;
    NewsServer server;
};

namespace {
QString readState(const QTreeWidgetItem *entry) { return entry->data(0, Qt::UserRole + 1).toString(); }
QTreeWidgetItem *entryNamed(const frmNewsManager *w, const QString &subject)
{
    for (int i = 0; i < w->lvTree->topLevelItemCount(); ++i)
        if (w->lvTree->topLevelItem(i)->text(0) == subject)
            return w->lvTree->topLevelItem(i);
    return nullptr;
}
void clickEntry(frmNewsManager *w, QTreeWidgetItem *entry)
{
    QTest::mouseClick(w->lvTree->viewport(), Qt::LeftButton, {}, w->lvTree->visualItemRect(entry).center());
}
}

TEST_F(NewsCentre, CheckAddressCarriesTheDatePart)
{
    const struct { const char *last; const char *query; } cases[] = {
        {"2025-03-01 10:00", "lasttime=2025-03-01"},
        {"", "lasttime="},
        // a channel's own way of writing its times moves the last-news time too: the check still asks by date
        {"2025/3/2 8:00:00", "lasttime=2025-03-02"},
        {"2025-3-2", "lasttime=2025-03-02"},
        {"2025.03.02T08:00", "lasttime=2025-03-02"},
        // what reads as no date goes out encoded, never as a broken address
        {"昨天 8:00", "lasttime=%E6%98%A8%E5%A4%A9"},
        {"a&b=c", "lasttime=a%26b%3Dc"},
        {"2025-02-30", "lasttime=2025-02-30"}};
    for (const auto &c : cases)
        EXPECT_EQ(news::CheckAddress("http://h/ch/", QString::fromUtf8(c.last)),
                  QStringLiteral("http://h/ch/CheckLastNews.aspx?") + QLatin1String(c.query))
            << c.last;

    // Without setting.ini nothing is read, and the request ends in "lasttime=".
    ASSERT_TRUE(server.start({}));
    frmNewsManager *w = openWindow();
    EXPECT_EQ(w->LastNewsTime(), QString());
    EXPECT_EQ(w->Timeout(), 0);
    news::LoadNewsChannels(QString());
    QueryResult one(1, 3);
    one.set(2, 0, QStringLiteral("lib"));
    one.set(2, 2, server.base + "/ch/");
    news::gvarNewsChannels = one;
    check(w);
    EXPECT_EQ(server.requests(), QStringList({"/ch/CheckLastNews.aspx?lasttime="}));
}

TEST_F(NewsCentre, SettingsAndChannels)
{
    writeSettings({"lib=http://127.0.0.1:1/a/", "bad key=http://h/", "../x=http://h/", "noslash=http://h/b", "b-2=http://h/c/"},
                  "CheckCycle=5\r\nTimeout=7");
    frmNewsManager *w = frmNewsManager::instance();
    ASSERT_TRUE(w->LoadSettings());
    EXPECT_EQ(w->CheckCycle(), 5);
    EXPECT_EQ(w->Timeout(), 7);
    // No LastNewsTime: the present minute.
    EXPECT_EQ(w->LastNewsTime(), basLibCommon::ClientNow().toString("yyyy-MM-dd hh:mm"));
    ASSERT_EQ(news::gvarNewsChannels.recordCount(), 2);
    EXPECT_EQ(news::gvarNewsChannels.text(2, 0), "lib");
    EXPECT_EQ(news::gvarNewsChannels.text(3, 0), "b-2");
    EXPECT_EQ(news::gvarNewsChannels.text(3, 2), "http://h/c/");

    // A Timeout that is no number is reported and the keys after it keep their values.
    writeSettings({}, "CheckCycle=9\r\nTimeout=abc\r\nLastNewsTime=2020-01-01 00:00");
    EXPECT_FALSE(w->LoadSettings());
    EXPECT_EQ(w->CheckCycle(), 9);
    EXPECT_EQ(w->Timeout(), 7);
    EXPECT_NE(w->LastNewsTime(), "2020-01-01 00:00");
    EXPECT_EQ(platform::seam::shownBoxes().size(), 1);

    // No channel: the warning, and nothing fetched.
    platform::seam::clear();
    w->tbStandard_ButtonClick("Check");
    ASSERT_EQ(platform::seam::shownBoxes().size(), 1);
    EXPECT_EQ(platform::seam::shownBoxes()[0].text, "没有设定消息频道！");
    EXPECT_EQ(platform::seam::shownBoxes()[0].title, "提示");
    EXPECT_FALSE(w->m_CheckNews->StillExecuting());
}

TEST_F(NewsCentre, AnswerRowsAreStoredListedAndPagesFetched)
{
    // Element names in any case, blanks around the id, unsafe ids skipped, a repeated id rewritten
    // with the reading going on, and the pages of "W" news fetched into index.htm.
    const QString answer =
        "<?xml version=\"1.0\" encoding=\"GB2312\"?><NewDataSet>"
        "<table><News_Id> 17 </News_Id><subject>开馆通知</subject><Content>周日开馆</Content><NEWS_TYPE>T</NEWS_TYPE>"
        "<issue_time>2025-03-02 08:00</issue_time><ISSUE_ORGNAME>馆办</ISSUE_ORGNAME></table>"
        "<Table><NEWS_ID>..</NEWS_ID><NEWS_TYPE>T</NEWS_TYPE></Table>"
        "<Table><NEWS_ID>a/b</NEWS_ID><NEWS_TYPE>T</NEWS_TYPE></Table>"
        "<Table><NEWS_ID> </NEWS_ID><NEWS_TYPE>T</NEWS_TYPE></Table>"
        "<Table><NEWS_ID>c:x</NEWS_ID><NEWS_TYPE>T</NEWS_TYPE></Table>"
        "<Table><NEWS_ID>17</NEWS_ID><SUBJECT>开馆通知（更正）</SUBJECT><NEWS_TYPE>T</NEWS_TYPE>"
        "<ISSUE_TIME>2025-03-01 09:00</ISSUE_TIME></Table>"
        "<Table><NEWS_ID>18</NEWS_ID><SUBJECT>页面</SUBJECT><NEWS_TYPE>W</NEWS_TYPE><LINKURL>{base}/p/18.htm</LINKURL></Table>"
        "<Table><NEWS_ID>19</NEWS_ID><SUBJECT>本地页</SUBJECT><NEWS_TYPE>W</NEWS_TYPE><LINKURL>file:///etc/hostname</LINKURL></Table>"
        "<Table><NEWS_ID>20</NEWS_ID><SUBJECT>又一页</SUBJECT><NEWS_TYPE>W</NEWS_TYPE><LINKURL>{base}/p/20.htm</LINKURL></Table>"
        "</NewDataSet>";
    serveChannel({{"/ch/CheckLastNews.aspx", answer},
                  {"/p/18.htm", QJsonObject{{"body", "<html><body><p>页面正文</p></body></html>"}, {"encoding", "utf-8"}}},
                  {"/p/20.htm", "<html><body>二</body></html>"}});
    frmNewsManager *w = openWindow();
    check(w);
    EXPECT_EQ(server.requests(), QStringList({"/ch/CheckLastNews.aspx?lasttime=2025-03-01", "/p/18.htm", "/p/20.htm"}));
    EXPECT_EQ(storeFolders(), QStringList({"17", "18", "19", "20"}));
    // The repeat is listed as it is stored and shown: by its later subject.
    EXPECT_EQ(entries(w), QStringList({"开馆通知（更正）", "页面", "本地页", "又一页"}));
    clickEntry(w, w->lvTree->topLevelItem(0));
    EXPECT_EQ(w->lblSubject->text(), "开馆通知（更正）");
    // The later issue time moved LastNewsTime; the repeat's earlier one did not.
    EXPECT_EQ(w->LastNewsTime(), "2025-03-02 08:00");
    NewsRecord stored;
    ASSERT_TRUE(news::ReadNewsXml(news::NewsItemFolder("17") + "/news.xml", stored));
    EXPECT_EQ(stored.Subject, "开馆通知（更正）");
    EXPECT_EQ(w->FindNews("17").Subject, "开馆通知（更正）");
    EXPECT_EQ(readAll(news::NewsItemFolder("18") + "/index.htm"), QString("<html><body><p>页面正文</p></body></html>").toUtf8());
    EXPECT_EQ(readAll(news::NewsItemFolder("20") + "/index.htm"), platform::toGbk("<html><body>二</body></html>"));
    EXPECT_FALSE(QFile::exists(news::NewsItemFolder("19") + "/index.htm"));
    // Nothing outside the store, and the answer file is gone.
    EXPECT_EQ(QDir(news::NewsFolder()).entryList(QDir::Files), QStringList());
    EXPECT_EQ(QDir(program.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"InfoCenter"}));

    // news.xml: UTF-8, no declaration, the seven fields in order.
    const QByteArray xml = readAll(news::NewsItemFolder("18") + "/news.xml");
    EXPECT_EQ(QString::fromUtf8(xml),
              "<News><NewsID>18</NewsID><Subject>页面</Subject><Content></Content><LinkUrl>" + server.base +
                  "/p/18.htm</LinkUrl><NewsType>W</NewsType><IssueTime></IssueTime><IssueOrgName></IssueOrgName></News>");

    // Reopened, the store is read back: every entry counts as read.
    frmNewsManager::unload();
    frmNewsManager *again = openWindow();
    EXPECT_EQ(entries(again), QStringList({"开馆通知（更正）", "页面", "本地页", "又一页"}));
    for (const NewsRecord &r : again->newsList())
        EXPECT_TRUE(r.Readed);
}

TEST_F(NewsCentre, BadAnswersStoreNothingAndTheCheckEnds)
{
    // Not XML, an unknown encoding, a channel that closes, one that never answers in time, a redirect loop.
    ASSERT_TRUE(server.start({{"/a/CheckLastNews.aspx", "this is no xml <items>"},
                              {"/b/CheckLastNews.aspx", "<?xml version=\"1.0\" encoding=\"x-klingon\"?><R><Table><NEWS_ID>1</NEWS_ID></Table></R>"},
                              {"/c/CheckLastNews.aspx", QJsonObject{{"close", true}}},
                              {"/d/CheckLastNews.aspx", QJsonObject{{"delay", 30}}},
                              {"/e/CheckLastNews.aspx", QJsonObject{{"redirect", "/e/CheckLastNews.aspx"}}}}));
    writeSettings({"a=" + server.base + "/a/", "b=" + server.base + "/b/", "c=" + server.base + "/c/",
                   "d=" + server.base + "/d/", "e=" + server.base + "/e/"},
                  "CheckCycle=1\r\nTimeout=1\r\nLastNewsTime=2025-03-01 10:00");
    frmNewsManager *w = openWindow();
    QStringList states;
    QObject::connect(w->m_CheckNews, &news::cHttpDownload::StateChanged,
                     [&](const QString &key, int state, qint64, qint64) { states << key + ':' + QString::number(state); });
    w->tbStandard_ButtonClick("Check");
    EXPECT_TRUE(w->progressVisible());
    // "d" never answers: its time-out ends it on the tick after its second.
    ASSERT_TRUE(QTest::qWaitFor([&] { return states.contains("d:1"); }, 10000));
    w->m_CheckNews->OnTimeoutTick();
    w->m_CheckNews->OnTimeoutTick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->progressVisible(); }, 10000));
    // (the control's own request time-out may end it first, as an error)
    EXPECT_TRUE(states.contains("d:6") || states.contains("d:7")) << qPrintable(states.join(' '));
    EXPECT_TRUE(states.contains("c:7"));
    EXPECT_TRUE(states.contains("e:7"));
    // the channels that gave no answer are named in the window, not in a box over whatever window is in
    // front; those that answered something unreadable are not
    EXPECT_EQ(w->lblResult->text(), "消息频道 c、d、e 没有应答！");
    EXPECT_TRUE(w->lblResult->isVisible());
    EXPECT_EQ(testsupport::boxTexts(), QStringList());
    EXPECT_TRUE(storeFolders().isEmpty());
    EXPECT_EQ(w->lvTree->topLevelItemCount(), 0);
    EXPECT_EQ(QDir(news::NewsFolder()).entryList(QDir::Files), QStringList());
}

// The progress strip sits in the tool bar: once a check has ended it stays hidden however the bar is
// laid out again (a resize of the window), and it shows again for the next check.
TEST_F(NewsCentre, TheProgressStripStaysHiddenAfterACheckWhenTheBarIsLaidOutAgain)
{
    serveChannel({{"/ch/CheckLastNews.aspx", "<?xml version=\"1.0\" encoding=\"GB2312\"?><R></R>"}});
    frmNewsManager *w = openWindow();
    check(w);
    const QWidget *strip = w->picProcess;
    // the bar shows and hides its widgets when it is next laid out
    auto stripShown = [&] {
        QTest::qWait(50);
        return strip->isVisibleTo(w->tbStandard);
    };
    EXPECT_FALSE(stripShown());
    for (const int width : {w->width() + 80, w->width() - 40}) {
        w->resize(width, w->height());
        EXPECT_FALSE(stripShown()) << "at width " << width;
    }
    w->tbStandard_ButtonClick("Check");
    EXPECT_TRUE(w->progressVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->progressVisible(); }, 10000));
    EXPECT_FALSE(stripShown());
}

TEST_F(NewsCentre, ACheckWhilePagesAreFetchedStopsThemFirst)
{
    // The pages' queue shares the control with the check: it must not read the new answer as its page.
    serveChannel({{"/ch/CheckLastNews.aspx",
                   "<?xml version=\"1.0\" encoding=\"GB2312\"?><R><Table><NEWS_ID>18</NEWS_ID><SUBJECT>页面</SUBJECT><NEWS_TYPE>W</NEWS_TYPE>"
                   "<LINKURL>{base}/p/18.htm</LINKURL></Table></R>"},
                  {"/p/18.htm", QJsonObject{{"delay", 2}, {"body", "<html>page</html>"}}}});
    frmNewsManager *w = openWindow();
    w->tbStandard_ButtonClick("Check");
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->m_HttpDownload->StillExecuting() && server.requests().size() == 2; }, 10000));
    check(w);
    EXPECT_FALSE(w->m_HttpDownload->StillExecuting());
    EXPECT_EQ(readAll(news::NewsItemFolder("18") + "/index.htm"), QByteArray("<html>page</html>"));
}

TEST_F(NewsCentre, WindowShowsMarksChecksAndDeletes)
{
    const QString page = news::NewsItemFolder("3") + "/index.htm";
    storeNews({"1", "文字", "正文一行", "", "2025-01-01 08:00", "馆办", "T"});
    storeNews({"2", "链接", "file:///etc/hostname", "", "", "", "L"});
    storeNews({"3", "页面", "", "http://x/", "", "", "W"});
    storeNews({"4", "其他", "不显示", "", "", "", "Q"});
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html><body><p>saved page</p><script>alert('x')</script></body></html>");
    f.close();
    // A folder whose news.xml is no XML is listed with empty fields, under its folder's name.
    QDir().mkpath(news::NewsItemFolder("5"));
    QFile broken(news::NewsItemFolder("5") + "/news.xml");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("<News><NewsID>../..");
    broken.close();

    frmNewsManager *w = openWindow();
    testsupport::expectMembersNamed(
        w, {{w->tbStandard, "tbStandard"}, {w->lvTree, "lvTree"},   {w->lblIssue, "lblIssue"},
            {w->lblTime, "lblTime"},       {w->lblSubject, "lblSubject"}, {w->txtNews, "txtNews"},
            {w->wbNews, "wbNews"},         {w->picProcess, "picProcess"}, {w->imgProcess, "imgProcess"}});
    ASSERT_EQ(entries(w), QStringList({"文字", "链接", "页面", "其他", ""}));
    EXPECT_EQ(w->lvTree->currentItem(), w->lvTree->topLevelItem(0));
    EXPECT_EQ(w->lblIssue->text(), "馆办");
    EXPECT_EQ(w->lblTime->text(), "2025-01-01 08:00");
    EXPECT_EQ(w->lblSubject->text(), "文字");
    EXPECT_EQ(w->contentInFront(), w->txtNews);
    EXPECT_EQ(w->txtNews->toPlainText(), "正文一行");

    // The page news: the saved index.htm, its script shown as nothing and never run.
    w->lvTree_ItemClick(w->lvTree->topLevelItem(2));
    EXPECT_EQ(w->contentInFront(), w->wbNews);
    EXPECT_EQ(w->wbNews->toPlainText().trimmed(), "saved page");
    // A link that is no web address is not opened: its address is shown as text.
    w->lvTree_ItemClick(w->lvTree->topLevelItem(1));
    EXPECT_EQ(w->contentInFront(), w->txtNews);
    EXPECT_EQ(w->txtNews->toPlainText(), "file:///etc/hostname");
    // An unknown type changes the labels only.
    w->lvTree_ItemClick(w->lvTree->topLevelItem(2));
    w->lvTree_ItemClick(w->lvTree->topLevelItem(3));
    EXPECT_EQ(w->lblSubject->text(), "其他");
    EXPECT_EQ(w->contentInFront(), w->wbNews);

    // A news stored by a check is unread until the tick after it was shown.
    NewsRecord fresh{"6", "新消息", "新", "", "", "", "T"};
    ASSERT_TRUE(w->SaveNewsXml(fresh));
    w->AddNewsItem(fresh);
    QTreeWidgetItem *added = w->lvTree->topLevelItem(5);
    EXPECT_EQ(added->data(0, Qt::UserRole + 1).toString(), "UnReaded");
    w->lvTree_ItemClick(added);
    EXPECT_TRUE(w->tmReaded->isActive());
    w->tmReaded_Timer();
    EXPECT_FALSE(w->tmReaded->isActive());
    // the read state itself: every standard icon has a key of its own, so the icons' keys always differ
    EXPECT_EQ(added->data(0, Qt::UserRole + 1).toString(), "Readed");

    // The header checks everything, then nothing.
    w->lvTree_ColumnClick();
    for (int i = 0; i < w->lvTree->topLevelItemCount(); ++i)
        EXPECT_EQ(w->lvTree->topLevelItem(i)->checkState(0), Qt::Checked);
    w->lvTree_ColumnClick();
    for (int i = 0; i < w->lvTree->topLevelItemCount(); ++i)
        EXPECT_EQ(w->lvTree->topLevelItem(i)->checkState(0), Qt::Unchecked);

    // Deleting the checked entries removes their folders; Cancel deletes nothing.
    w->lvTree->topLevelItem(0)->setCheckState(0, Qt::Checked);
    w->lvTree->topLevelItem(4)->setCheckState(0, Qt::Checked);
    platform::seam::clear();
    platform::seam::queueBoxAnswer(2);
    // 删除消息 reached by Tab from the list and pressed by Return, as staff without a mouse do
    auto *deleteButton = w->tbStandard->findChild<QPushButton *>(QStringLiteral("Delete"));
    ASSERT_NE(deleteButton, nullptr);
    QApplication::setActiveWindow(w);
    w->lvTree->setFocus();
    for (int i = 0; i < 12 && QApplication::focusWidget() != deleteButton; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), deleteButton);
    QTest::keyClick(deleteButton, Qt::Key_Return);
    ASSERT_EQ(platform::seam::shownBoxes().size(), 1);
    EXPECT_EQ(platform::seam::shownBoxes()[0].text, "是否确定删除您所选择的消息？");
    EXPECT_EQ(platform::seam::shownBoxes()[0].title, "删除消息");
    EXPECT_EQ(storeFolders().size(), 6);
    platform::seam::queueBoxAnswer(1);
    w->tbStandard_ButtonClick("Delete");
    EXPECT_EQ(storeFolders(), QStringList({"2", "3", "4", "6"}));
    EXPECT_EQ(entries(w), QStringList({"链接", "页面", "其他", "新消息"}));
    EXPECT_TRUE(QDir(news::NewsFolder()).exists());
    EXPECT_EQ(w->lblSubject->text(), "链接");

    // Deleting everything empties the panel and brings the text box to the front.
    w->lvTree_ColumnClick();
    platform::seam::queueBoxAnswer(1);
    w->tbStandard_ButtonClick("Delete");
    EXPECT_EQ(w->lvTree->topLevelItemCount(), 0);
    EXPECT_TRUE(storeFolders().isEmpty());
    EXPECT_EQ(w->lblSubject->text(), QString());
    EXPECT_EQ(w->contentInFront(), w->txtNews);
}

TEST_F(NewsCentre, ClosingDuringACheckAsksAndCancelKeepsItRunning)
{
    serveChannel({{"/ch/CheckLastNews.aspx", QJsonObject{{"delay", 3}, {"body", "<R/>"}}}});
    frmNewsManager *w = openWindow();
    w->tbStandard_ButtonClick("Check");
    ASSERT_TRUE(w->m_CheckNews->StillExecuting());
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }, 5000));
    platform::seam::clear();
    platform::seam::queueBoxAnswer(2);
    EXPECT_FALSE(w->close());
    ASSERT_EQ(platform::seam::shownBoxes().size(), 1);
    EXPECT_EQ(platform::seam::shownBoxes()[0].text, "关闭此窗体将中止正在进行的操作，您是否确定关闭此窗口？");
    EXPECT_TRUE(w->m_CheckNews->StillExecuting());
    EXPECT_TRUE(w->isVisible());
    platform::seam::queueBoxAnswer(1);
    QPointer<frmNewsManager> closing(w);
    EXPECT_TRUE(w->close());
    QTest::qWaitFor([&] { return closing.isNull(); }, 2000);
    EXPECT_TRUE(closing.isNull());
    // The stopped check wrote nothing, and asks no more.
    QTest::qWait(3500);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(storeFolders().isEmpty());
}
}

// The arrow keys show the news they reach, as a click does; the read mark goes to the news that was
// shown long enough, never to one the list only highlighted.
TEST_F(NewsCentre, TheNewsShownIsTheOneMovedToAndTheOneMarkedRead)
{
    const QString answer = "<?xml version=\"1.0\" encoding=\"GB2312\"?><NewDataSet>"
                           "<Table><NEWS_ID>31</NEWS_ID><SUBJECT>甲</SUBJECT><CONTENT>甲文</CONTENT><NEWS_TYPE>T</NEWS_TYPE></Table>"
                           "<Table><NEWS_ID>32</NEWS_ID><SUBJECT>乙</SUBJECT><CONTENT>乙文</CONTENT><NEWS_TYPE>T</NEWS_TYPE></Table>"
                           "</NewDataSet>";
    serveChannel({{"/ch/CheckLastNews.aspx", answer}});
    storeNews({"30", "旧", "旧文", "", "", "", "T"});
    frmNewsManager *w = openWindow();
    QApplication::setActiveWindow(w);
    check(w);
    ASSERT_EQ(entries(w), QStringList({"旧", "甲", "乙"}));
    QTreeWidgetItem *first = entryNamed(w, "甲");
    QTreeWidgetItem *second = entryNamed(w, "乙");
    EXPECT_EQ(readState(first), "UnReaded");

    // a click on 甲, then Down to 乙 before the mark came: 乙 is shown, and only 乙 is marked
    clickEntry(w, first);
    EXPECT_EQ(w->lblSubject->text(), "甲");
    QTest::keyClick(w->lvTree, Qt::Key_Down);
    EXPECT_EQ(w->lvTree->currentItem(), second);
    EXPECT_EQ(w->lblSubject->text(), "乙");
    EXPECT_EQ(w->txtNews->toPlainText(), "乙文");
    ASSERT_TRUE(QTest::qWaitFor([&] { return readState(second) == "Readed"; }, 5000));
    EXPECT_EQ(readState(first), "UnReaded");

    // Up shows 甲 again; a check that lists a new news meanwhile moves the highlight to it, but the
    // mark still goes to 甲, which is the one on screen
    QTest::keyClick(w->lvTree, Qt::Key_Up);
    EXPECT_EQ(w->lblSubject->text(), "甲");
    NewsRecord fresh{"33", "丙", "丙文", "", "", "", "T"};
    ASSERT_TRUE(w->SaveNewsXml(fresh));
    w->AddNewsItem(fresh);
    EXPECT_EQ(w->lblSubject->text(), "甲");
    ASSERT_TRUE(QTest::qWaitFor([&] { return readState(first) == "Readed"; }, 5000));
    EXPECT_EQ(readState(entryNamed(w, "丙")), "UnReaded");
}

// A news deleted from the list and sent again by the channel while the window is open is listed again.
TEST_F(NewsCentre, ANewsDeletedAndSentAgainIsListedAgain)
{
    const QString answer = "<?xml version=\"1.0\" encoding=\"GB2312\"?><NewDataSet><Table><NEWS_ID>41</NEWS_ID><SUBJECT>再发</SUBJECT><NEWS_TYPE>T</NEWS_TYPE>"
                           "</Table></NewDataSet>";
    serveChannel({{"/ch/CheckLastNews.aspx", answer}});
    frmNewsManager *w = openWindow();
    check(w);
    ASSERT_EQ(entries(w), QStringList({"再发"}));
    w->lvTree->topLevelItem(0)->setCheckState(0, Qt::Checked);
    platform::seam::queueBoxAnswer(1);
    QTest::mouseClick(w->tbStandard->findChild<QPushButton *>(QStringLiteral("Delete")), Qt::LeftButton);
    ASSERT_EQ(entries(w), QStringList());
    check(w);
    EXPECT_EQ(entries(w), QStringList({"再发"}));
    EXPECT_EQ(storeFolders(), QStringList({"41"}));
}

// A link news whose server is slow does not hold up the window: the list takes keys while the page
// comes; a link written without "http://" is a web address all the same.
TEST_F(NewsCentre, ALinkPageComesWhileTheWindowTakesKeys)
{
    ASSERT_TRUE(server.start({{"/slow.htm", QJsonObject{{"body", "<html><body>慢页</body></html>"}, {"delay", 2}}},
                              {"/plain.htm", QJsonObject{{"body", "<html><body>无前缀页</body></html>"}, {"encoding", "utf-8"}}}}));
    const QString host = server.base.mid(QStringLiteral("http://").size());
    storeNews({"51", "慢链接", server.base + "/slow.htm", "", "", "", "L"});
    storeNews({"52", "无前缀", host + "/plain.htm", "", "", "", "L"});
    storeNews({"53", "文字", "正文", "", "", "", "T"});
    frmNewsManager *w = openWindow();
    QApplication::setActiveWindow(w);

    QElapsedTimer clock;
    clock.start();
    clickEntry(w, w->lvTree->topLevelItem(0));
    EXPECT_LT(clock.elapsed(), 1000) << "the click waited for the page";
    EXPECT_TRUE(w->wbNews->loading());
    QTest::keyClick(w->lvTree, Qt::Key_Down);
    EXPECT_EQ(w->lblSubject->text(), "无前缀");
    EXPECT_LT(clock.elapsed(), 1500) << "the key waited for the page";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->wbNews->loading(); }, 5000));
    EXPECT_EQ(w->wbNews->toPlainText().trimmed(), "无前缀页");
    EXPECT_EQ(w->wbNews->LocationURL(), server.base + "/plain.htm");
}

namespace {
QImage pictureOf(const QIcon &icon) { return icon.pixmap(16, 16).toImage(); }
}

// The list driven by the mouse: the column header shows its select-all state as a picture, and a click
// on another news shows it once, so a link page is fetched once.
TEST_F(NewsCentre, TheHeaderShowsItsStateAndAClickShowsANewsOnce)
{
    ASSERT_TRUE(server.start({{"/link.htm", QJsonObject{{"body", "<html><body>链接页</body></html>"}}}}));
    storeNews({"61", "文字", "正文", "", "", "", "T"});
    storeNews({"62", "链接", server.base + "/link.htm", "", "", "", "L"});
    frmNewsManager *w = openWindow();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
    QTreeWidgetItem *header = w->lvTree->headerItem();
    EXPECT_EQ(header->data(0, Qt::UserRole + 1).toString(), "UnChecked");
    const QImage unchecked = pictureOf(header->icon(0));
    ASSERT_FALSE(unchecked.isNull());

    QHeaderView *columns = w->lvTree->header();
    QTest::mouseClick(columns->viewport(), Qt::LeftButton, {}, QPoint(columns->sectionSize(0) / 2, columns->height() / 2));
    EXPECT_EQ(w->headerState(), "Checked");
    EXPECT_EQ(header->data(0, Qt::UserRole + 1).toString(), "Checked");
    EXPECT_NE(pictureOf(header->icon(0)), unchecked);
    EXPECT_EQ(w->lvTree->topLevelItem(1)->checkState(0), Qt::Checked);
    QTest::mouseClick(columns->viewport(), Qt::LeftButton, {}, QPoint(columns->sectionSize(0) / 2, columns->height() / 2));
    EXPECT_EQ(header->data(0, Qt::UserRole + 1).toString(), "UnChecked");
    EXPECT_EQ(pictureOf(header->icon(0)), unchecked);

    clickEntry(w, w->lvTree->topLevelItem(1));
    EXPECT_EQ(w->lblSubject->text(), "链接");
    EXPECT_EQ(w->wbNews->LocationURL(), server.base + "/link.htm");
    EXPECT_FALSE(w->wbNews->canGoBack()) << "the click opened the page twice";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->wbNews->loading(); }, 5000));
    EXPECT_EQ(server.requests(), QStringList{"/link.htm"});
}

// A news whose file cannot be read is listed with empty fields, to be seen and deleted; one that cannot
// be stored is listed for this opening and said once the check has ended.
TEST_F(NewsCentre, NewsThatCannotBeReadOrStoredAreListedAndSaid)
{
    serveChannel({{"/ch/CheckLastNews.aspx", "<?xml version=\"1.0\" encoding=\"GB2312\"?><R>"
                                             "<Table><NEWS_ID>72</NEWS_ID><SUBJECT>存不下</SUBJECT><CONTENT>文</CONTENT><NEWS_TYPE>T</NEWS_TYPE></Table>"
                                             "<Table><NEWS_ID>73</NEWS_ID><SUBJECT>存得下</SUBJECT><NEWS_TYPE>T</NEWS_TYPE></Table></R>"}});
    storeNews({"70", "可读", "正文", "", "", "", "T"});
    ASSERT_TRUE(QDir().mkpath(news::NewsItemFolder("71") + "/news.xml"));  // no file to read
    {
        QFile blocker(news::NewsItemFolder("72"));  // a file where the news' folder would go
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    frmNewsManager *w = openWindow();
    EXPECT_EQ(entries(w), QStringList({"可读", ""}));
    platform::seam::clear();
    check(w);
    EXPECT_EQ(entries(w), QStringList({"可读", "", "存不下", "存得下"}));
    EXPECT_EQ(testsupport::boxTexts(), QStringList());
    EXPECT_TRUE(w->lblResult->text().startsWith("消息 72 无法保存：无法创建文件夹 ")) << qPrintable(w->lblResult->text());
    clickEntry(w, entryNamed(w, "存不下"));
    EXPECT_EQ(w->txtNews->toPlainText(), "文");
}
