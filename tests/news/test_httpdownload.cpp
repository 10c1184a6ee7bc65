// The download queue against the stand-in news server.
#include "newsfixture.h"
#include "resetseams.h"

#include "extensions/news/seams.h"
#include "inputwindow.h"
#include "platform/inetcontrol.h"
#include "platform/sound.h"
#include "runtime/raisederror.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>

using namespace newstest;
using news::cHttpDownload;

namespace {

class HttpDownloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testsupport::ResetSeams();
        // Replaces the queue's pauses with nothing, so that tests do not spend time between items.
        news::Seams().Wait = [](int) {};
        // The queue works with pointers to the control and timers owned here. They are declared
        // before it and so destroyed after it.
        queue.Init(&inet, &tmTimeout, &tmRetry);
        log.attach(queue);
    }
    void TearDown() override { testsupport::ResetSeams(); }

    // A failed ASSERT returns only from this helper. The test itself goes on and then fails at its
    // own checks.
    void serve(const QJsonObject &answers) { ASSERT_TRUE(server.start(answers)); }
    QString url(const QString &path) const { return server.base + path; }
    QString file(const QString &name) const { return out.filePath(name); }
    bool waitForEnd(int ms = 10000)
    {
        // State 8 is raised once the whole queue has ended. The wait runs the event loop, which
        // the network replies need in order to arrive.
        return QTest::qWaitFor([&] { return log.has(8); }, ms);
    }

    NewsServer server;
    QTemporaryDir out;
    platform::InetControl inet;
    QTimer tmTimeout, tmRetry;
    cHttpDownload queue;
    StateLog log;
};

TEST_F(HttpDownloadTest, TwoItemsRunInTurnAndAreWritten)
{
    serve({{"/a", QJsonObject{{"size", 3000}}}, {"/b", "hello"}});
    queue.AddHttpDownload("a", url("/a"), file("a.bin"), 80, false, 0);
    queue.AddHttpDownload("b", url("/b"), file("b.txt"), 80, false, 0);
    queue.StartDownload();
    EXPECT_TRUE(queue.StillExecuting());
    ASSERT_TRUE(waitForEnd());
    // States with an empty key belong to the queue, the others to an item. b:1 comes only after
    // a:4, so the second request waits until the first item is finished.
    EXPECT_EQ(log.compact, QStringList({":0", "a:1", "a:2", "a:3...", "a:4", "b:1", "b:2", "b:3...", "b:4", ":8"}));
    EXPECT_TRUE(log.states.contains("a:2:3000:0"));
    // The body is reported in pieces with the total so far: the first piece of the 3000 bytes
    // brings it to 1024, and state 4 reports all 3000.
    EXPECT_TRUE(log.states.contains("a:3:3000:1024"));
    EXPECT_TRUE(log.states.contains("a:4:3000:3000"));
    // A small body comes with its header: its length is known before it is read.
    EXPECT_TRUE(log.states.contains("b:2:5:0")) << log.states.join(u' ').toStdString();
    EXPECT_EQ(readAll(file("a.bin")), QByteArray(3000, 'x'));
    EXPECT_EQ(readAll(file("b.txt")), QByteArray("hello"));
    EXPECT_FALSE(queue.StillExecuting());
    EXPECT_FALSE(tmTimeout.isActive());
    EXPECT_FALSE(tmRetry.isActive());
    EXPECT_EQ(queue.CompletedCount(), 2);
}

TEST_F(HttpDownloadTest, ABodyHandledBeforeItsHeaderIsReportedAgainstItsLength)
{
    serve({{"/a", QJsonObject{{"size", 3000}}}});
    // The whole answer is in and handled before the queue gets to its header.
    QObject::connect(&inet, &platform::InetControl::StateChanged, [this](int state) {
        // The wait runs a nested event loop inside the control's signal, so the body can arrive
        // while the header's signal is still being delivered. Its result is ignored because only
        // the recorded states matter.
        if (state == platform::InetControl::icResponseReceived)
            (void)QTest::qWaitFor([&] { return log.has(8); }, 5000);
    });
    // Init runs again after the connection above. Qt calls slots in the order they were connected,
    // so the test's lambda has to be in place before the queue's own handler.
    queue.Init(&inet, &tmTimeout, &tmRetry);
    queue.AddHttpDownload("a", url("/a"), file("a.bin"), 80, false, 0);
    queue.StartDownload();
    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(log.states.contains("a:2:3000:0")) << log.states.join(u' ').toStdString();
    EXPECT_TRUE(log.states.contains("a:4:3000:3000"));
    EXPECT_EQ(readAll(file("a.bin")), QByteArray(3000, 'x'));
}

TEST_F(HttpDownloadTest, QueueingRules)
{
    // Starting an empty queue does nothing: it raises neither the start state nor the end state.
    queue.StartDownload();
    EXPECT_TRUE(log.states.isEmpty());
    EXPECT_FALSE(queue.StillExecuting());

    // Keys are case-sensitive, so "Key" and "key" are two items, and only the second "Key" is
    // refused. The refused item is not added, which leaves the count at 2.
    queue.AddHttpDownload("Key", "http:\\\\h\\a\\b.htm", "/tmp/x/y.htm", 80, false, 0);
    queue.AddHttpDownload("key", "http://h/c", "d", 80, false, 0);
    try {
        queue.AddHttpDownload("Key", "http://h/other", "e", 80, false, 0);
        ADD_FAILURE() << "a repeated key was queued";
    } catch (const basLibCommon::RaisedError &e) {
        EXPECT_EQ(e.number(), 11000);
        EXPECT_EQ(e.error().Description, QStringLiteral("关键值重复"));
    }
    ASSERT_EQ(queue.DownloadListCount(), 2);
    // Items are counted from 1. Slashes are made uniform on adding: forward in the source address,
    // backward in the target path.
    EXPECT_EQ(queue.item(1).SrcUrl, QStringLiteral("http://h/a/b.htm"));
    EXPECT_EQ(queue.item(1).DesUrl, QStringLiteral("\\tmp\\x\\y.htm"));
    queue.Clear();
    EXPECT_EQ(queue.DownloadListCount(), 0);
}

// The last argument is the limit in seconds, here 3, and a limit of 0 in the other tests sets
// none. Three ticks pass without effect and the fourth ends the item with state 6, after which the
// queue goes on to the next.
TEST_F(HttpDownloadTest, TimeoutFiresOnTheTickAfterItsSecondsUnlessTheBodyCame)
{
    serve({{"/slow", QJsonObject{{"delay", 20}, {"body", "late"}}}, {"/b", "fine"}});
    queue.AddHttpDownload("slow", url("/slow"), file("slow.txt"), 80, false, 3);
    queue.AddHttpDownload("b", url("/b"), file("b.txt"), 80, false, 3);
    // whether the time-out still ran when b's body began to come
    QStringList timerAtBody;
    QObject::connect(&queue, &cHttpDownload::StateChanged, [&](const QString &key, int state, qint64, qint64) {
        if (key == QLatin1String("b") && state == 3)
            timerAtBody << (tmTimeout.isActive() ? QStringLiteral("running") : QStringLiteral("off"));
    });
    queue.StartDownload();
    EXPECT_TRUE(tmTimeout.isActive());
    // The ticks are called directly and no event loop runs between them, so the result does not
    // depend on real time or on the server's 20 second delay.
    for (int tick = 1; tick <= 3; ++tick)
        queue.OnTimeoutTick();
    EXPECT_FALSE(log.has(5) || log.has(6));
    queue.OnTimeoutTick();
    ASSERT_TRUE(log.states.contains("slow:6:0:0")) << qPrintable(log.states.join(' '));
    ASSERT_TRUE(waitForEnd());
    // Skips the first three lines: the queue's start, the start of "slow" and its time-out.
    EXPECT_EQ(log.compact.mid(3), QStringList({"b:1", "b:2", "b:3...", "b:4", ":8"}));
    // The first chunk switched the timer off: no tick times the item out after its body began.
    EXPECT_EQ(timerAtBody, QStringList{QStringLiteral("off")});
    EXPECT_FALSE(tmTimeout.isActive());
    EXPECT_FALSE(QFile::exists(file("slow.txt")));
}

TEST_F(HttpDownloadTest, BodyWithoutLengthIsWrittenAndReportedByItsSize)
{
    serve({{"/n", QJsonObject{{"body", "no length given"}, {"nolength", true}}}});
    queue.AddHttpDownload("n", url("/n"), file("n.txt"), 80, false, 0);
    queue.StartDownload();
    ASSERT_TRUE(waitForEnd());
    // Without a length in the header, state 2 reports 0. State 4 then gives the 15 bytes received
    // as both length and progress.
    EXPECT_TRUE(log.states.contains("n:2:0:0"));
    EXPECT_TRUE(log.states.contains("n:4:15:15"));
    EXPECT_EQ(readAll(file("n.txt")), QByteArray("no length given"));
}

// Each item fails in its own way: no such page, a dropped connection, an endless redirect, a
// server error and a target folder that does not exist. The good item stands last, so its success
// shows that none of the failures stopped the queue.
TEST_F(HttpDownloadTest, FailuresEndTheItemWithStateSevenAndTheQueueGoesOn)
{
    serve({{"/ok", "ok"},
           {"/closed", QJsonObject{{"close", true}}},
           {"/loop", QJsonObject{{"redirect", "/loop"}}},
           {"/err", QJsonObject{{"status", 500}, {"body", "oops"}}}});
    queue.AddHttpDownload("missing", url("/missing"), file("1"), 80, false, 0);
    queue.AddHttpDownload("closed", url("/closed"), file("2"), 80, false, 0);
    queue.AddHttpDownload("loop", url("/loop"), file("3"), 80, false, 0);
    queue.AddHttpDownload("err", url("/err"), file("4"), 80, false, 0);
    queue.AddHttpDownload("unwritable", url("/ok"), file("no/such/folder/x"), 80, false, 0);
    queue.AddHttpDownload("ok", url("/ok"), file("ok"), 80, false, 0);
    queue.StartDownload();
    ASSERT_TRUE(waitForEnd());
    for (const char *key : {"missing", "closed", "loop", "err", "unwritable"})
        EXPECT_TRUE(log.compact.contains(QString::fromLatin1(key) + ":7")) << key << qPrintable(log.compact.join(' '));
    // The server answered this request properly, but the item must not count as done when its file
    // cannot be written.
    EXPECT_FALSE(log.compact.contains("unwritable:4"));
    EXPECT_TRUE(log.compact.contains("ok:4"));
    EXPECT_EQ(readAll(file("ok")), QByteArray("ok"));
    for (const char *name : {"1", "2", "3", "4"})
        EXPECT_FALSE(QFile::exists(file(name))) << name;
}

TEST_F(HttpDownloadTest, StopDuringABodyEndsTheRunSilently)
{
    serve({{"/big", QJsonObject{{"size", 200000}}}, {"/b", "b"}});
    queue.AddHttpDownload("big", url("/big"), file("big"), 80, false, 0);
    queue.AddHttpDownload("b", url("/b"), file("b"), 80, false, 0);
    QObject::connect(&queue, &cHttpDownload::StateChanged, [&](const QString &, int state, qint64, qint64 done) {
        // Stops from inside the queue's own signal, with most of the 200000 bytes still to come.
        // The queue must cope with being changed while it is raising a state.
        if (state == 3 && done >= 4096)
            queue.StopDownload();
    });
    queue.StartDownload();
    // Waits on StillExecuting because a stopped run raises no state 8, so waitForEnd would only
    // run out of time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !queue.StillExecuting(); }, 10000));
    // Gives late data and pending timers a chance to show up before the checks that nothing more
    // happened.
    QTest::qWait(300);
    EXPECT_FALSE(log.has(4));
    EXPECT_FALSE(log.has(8));
    EXPECT_FALSE(tmRetry.isActive());
    EXPECT_FALSE(tmTimeout.isActive());
    // Neither the retry tick nor anything else asks again after the stop.
    queue.OnRetryTick();
    QTest::qWait(200);
    EXPECT_EQ(server.requests(), QStringList({"/big"}));
}

TEST_F(HttpDownloadTest, RestartDuringABodyLeavesTheOldItemUnfinished)
{
    serve({{"/big", QJsonObject{{"size", 200000}}}, {"/b", "b"}});
    queue.AddHttpDownload("big", url("/big"), file("big"), 80, false, 0);
    // Allows one restart only. If the old item raised another piece, the handler would otherwise
    // clear the new queue as well.
    bool restarted = false;
    QObject::connect(&queue, &cHttpDownload::StateChanged, [&](const QString &, int state, qint64, qint64 done) {
        if (state == 3 && done >= 4096 && !restarted) {
            restarted = true;
            queue.Clear();
            queue.AddHttpDownload("b", url("/b"), file("b"), 80, false, 0);
            queue.StartDownload();
        }
    });
    queue.StartDownload();
    ASSERT_TRUE(waitForEnd());
    EXPECT_FALSE(log.compact.contains("big:4"));
    EXPECT_EQ(log.compact.mid(log.compact.indexOf("b:1")), QStringList({"b:1", "b:2", "b:3...", "b:4", ":8"}));
    // One end state in total: the new run ends, and the abandoned one must not report an end of
    // its own.
    EXPECT_EQ(log.states.filter(":8:").size(), 1);
    EXPECT_EQ(readAll(file("b")), QByteArray("b"));
}

// With the fifth argument true, an item goes straight from state 1 to 4 or 7, without the header
// and progress states. A body of blanks counts as a failure just as the 404 does, and neither
// leaves a file.
TEST_F(HttpDownloadTest, OneCallItemsWriteTheBodyUnchangedOrFail)
{
    const QString utf8 = QStringLiteral("<p>新闻 page</p>");
    serve({{"/page", QJsonObject{{"body", utf8}, {"encoding", "utf-8"}}},
           {"/blank", "   "},
           {"/err", QJsonObject{{"status", 404}, {"body", "gone"}}}});
    queue.AddHttpDownload("page", url("/page"), file("index.htm"), 80, true, 0);
    queue.AddHttpDownload("blank", url("/blank"), file("blank.htm"), 80, true, 0);
    queue.AddHttpDownload("err", url("/err"), file("err.htm"), 80, true, 0);
    queue.StartDownload();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(log.compact, QStringList({":0", "page:1", "page:4", "blank:1", "blank:7", "err:1", "err:7", ":8"}));
    // The bytes on disk must equal the UTF-8 that was sent, so the Chinese text would show any
    // conversion on the way.
    EXPECT_EQ(readAll(file("index.htm")), utf8.toUtf8());
    EXPECT_FALSE(QFile::exists(file("blank.htm")));
    EXPECT_FALSE(QFile::exists(file("err.htm")));
}

// The pause between two items comes inside the first item's network reply, under no handler of the
// operator's: what is done meanwhile is refused with a beep and does nothing after the queue ends.
TEST_F(HttpDownloadTest, WhatIsDoneDuringThePauseBetweenItemsDoesNothingAfterIt)
{
    serve({{"/a", "a"}, {"/b", "b"}});
    testsupport::InputWindow w;
    const std::function<void()> operatorActs = w.everything();
    int pauses = 0;
    // The lambda refers to locals of this test, so it must not outlive it. ResetSeams in TearDown
    // clears it.
    news::Seams().Wait = [&](int ms) {
        // Only the wait of 100 ms is the pause between items, and other waits pass through without
        // acting.
        if (ms != 100)
            return;
        ++pauses;
        operatorActs();
        QThread::msleep(300);
    };
    queue.AddHttpDownload("a", url("/a"), file("a"), 80, false, 0);
    queue.AddHttpDownload("b", url("/b"), file("b"), 80, false, 0);
    const int beeps = platform::beepCount();
    queue.StartDownload();
    ASSERT_TRUE(waitForEnd());
    testsupport::settle();
    // Two items have one gap between them, and no pause follows the last item.
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(log.compact, QStringList({":0", "a:1", "a:2", "a:3...", "a:4", "b:1", "b:2", "b:3...", "b:4", ":8"}));
    w.expectUntouched();
    EXPECT_EQ(platform::beepCount(), beeps + 1);

    // The same actions now work, and exactly once. This shows that input is accepted again after
    // the queue has ended and that the refused actions were dropped, not merely delayed.
    operatorActs();
    testsupport::settle();
    w.expectActedOnce();
}
}

