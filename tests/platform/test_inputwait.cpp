// Waits that take no input: a request to a slow server (the card server, the e-card service, an
// upload), a form posted to a slow payment gateway, a program run to its end (the upgrade launcher).
// What the operator does during one, put into the platform's queue as a real mouse and keyboard put it,
// is refused with a beep and does nothing after the wait; the same input after the wait acts.
#include "platform/application.h"
#include "platform/inetcontrol.h"
#include "platform/inputwait.h"
#include "platform/modal.h"
#include "platform/process.h"
#include "platform/sound.h"
#include "inputwindow.h"
#include "modalscript.h"
#include "platformqueue.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

namespace {

// An HTTP server in this thread that answers every request after ms milliseconds.
class SlowServer
{
public:
    explicit SlowServer(int ms)
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this, ms] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                QPointer<QTcpSocket> socket(s);
                QTimer::singleShot(ms, s, [socket] {
                    socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nok");
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/x").arg(m_server.serverPort()); }

private:
    QTcpServer m_server;
};

using testsupport::settle;
using Window = testsupport::InputWindow;

struct WaitCase {
    const char *name;
    std::function<void(SlowServer &)> run;
};

const WaitCase kWaits[] = {
    {"a request to a slow server", [](SlowServer &server) { platform::InetControl().OpenURL(server.url()); }},
    {"a form posted to a slow gateway",
     [](SlowServer &server) { platform::InetControl().PostForm(server.url(), QByteArrayLiteral("a=1")); }},
    {"a program run to its end", [](SlowServer &) { platform::runAndWait(QStringLiteral("sleep"), {QStringLiteral("1")}); }},
};

TEST(InputWait, WhatIsDoneDuringAWaitIsRefusedAndActsNotAfterIt)
{
    for (const WaitCase &c : kWaits) {
        SCOPED_TRACE(c.name);
        Window w;
        SlowServer server(800);
        const int beeps = platform::beepCount();
        {
            const testsupport::WhileBlocked operatorActs([] { return platform::inputWaitRuns(); }, w.everything());
            c.run(server);
            EXPECT_TRUE(operatorActs.fired()) << "the input came while the wait ran";
        }
        settle();
        w.expectUntouched();
        EXPECT_EQ(platform::beepCount(), beeps + 1) << "one beep for the wait";

        // The same input once the wait is over acts, each piece once: a click of the list right after
        // the wait is no double click with one refused in it.
        w.everything()();
        settle();
        w.expectActedOnce();
        EXPECT_EQ(platform::beepCount(), beeps + 1);
    }
}

// A box opened inside the wait (one that reports its failure) takes its own input.
TEST(InputWait, AWindowOpenedInsideTheWaitTakesItsClicks)
{
    Window w;
    QDialog box;
    auto *ok = new QPushButton(QStringLiteral("确定"), &box);
    QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
    int answer = -1;
    {
        const platform::InputWait held;
        QTimer::singleShot(0, &box, [&] {
            const testsupport::QueuedTarget onOk = testsupport::queuedTarget(ok);
            testsupport::queuedClick(onOk);
        });
        answer = box.exec();
    }
    EXPECT_EQ(answer, QDialog::Accepted);
}

// A window opened inside a wait (a box the start asks with) whose own handler waits in turn: what is
// clicked there meanwhile is refused in that window too, not taken once the inner wait is over.
TEST(InputWait, AWaitInsideAWindowOpenedByAnOuterWaitRefusesThatWindowsInput)
{
    Window w;
    QDialog box;
    auto *send = new QPushButton(QStringLiteral("上载"), &box);
    auto *exit = new QPushButton(QStringLiteral("退出"), &box);
    send->setGeometry(10, 10, 80, 24);
    exit->setGeometry(100, 10, 80, 24);
    box.resize(200, 50);
    int exits = 0;
    QObject::connect(exit, &QPushButton::clicked, [&] { ++exits; });
    std::atomic<bool> sending{false};
    bool sent = false;
    QObject::connect(send, &QPushButton::clicked, [&] {
        {
            const platform::InputWait row;
            sending = true;
            QThread::msleep(600);
        }
        sent = true;
        QTimer::singleShot(300, &box, [&] { box.done(5); });
    });
    const int beeps = platform::beepCount();
    const testsupport::QueuedTarget onSend = testsupport::queuedTarget(send);
    const testsupport::QueuedTarget onExit = testsupport::queuedTarget(exit);
    {
        // the click on 退出 comes while the row is sent
        const testsupport::WhileBlocked operatorClicks([&] { return sending.load(); },
                                                       [onExit] { testsupport::queuedClick(onExit); });
        const platform::InputWait outer;
        QTimer::singleShot(0, &box, [onSend] { testsupport::queuedClick(onSend); });
        box.exec();
        EXPECT_TRUE(operatorClicks.fired());
    }
    EXPECT_TRUE(sent);
    EXPECT_EQ(exits, 0) << "退出 did not act";
    EXPECT_EQ(platform::beepCount(), beeps + 1);
}

// A modal form whose own slow handler closes it (a save, then the form unloaded): the second click of a
// double click on its button, held meanwhile, does not fall through to the modal window below.
TEST(InputWait, WhatIsHeldUnderAModalFormItsHandlerClosedDoesNotReachTheWindowBelow)
{
    QDialog list;
    list.setGeometry(100, 100, 300, 200);
    auto *below = new QPushButton(QStringLiteral("删除"), &list);
    below->setGeometry(0, 0, 300, 200);
    int belowClicks = 0;
    QObject::connect(below, &QPushButton::clicked, [&] { ++belowClicks; });
    QDialog form;
    form.setGeometry(150, 150, 100, 50);
    auto *ok = new QPushButton(QStringLiteral("确定"), &form);
    ok->setGeometry(0, 0, 100, 50);
    int saves = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] {
        ++saves;
        QThread::msleep(200);  // the save
        form.done(QDialog::Accepted);
        QTimer::singleShot(400, &list, [&] { list.done(0); });
    });
    const int beeps = platform::beepCount();
    QTimer::singleShot(0, &list, [&] {
        QTimer::singleShot(0, &form, [&] {
            const testsupport::QueuedTarget onOk = testsupport::queuedTarget(ok);
            testsupport::queuedClick(onOk);
            // the second click goes to whatever window is under the pointer when it is taken
            testsupport::QueuedTarget underPointer = onOk;
            underPointer.window = nullptr;
            testsupport::queuedClick(underPointer);
        });
        form.exec();
    });
    list.exec();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(belowClicks, 0) << "the held click fell through to the list";
    EXPECT_EQ(platform::beepCount(), beeps + 1);
}

// A command of the window's, started by its key: an action's shortcut, a shortcut of its own, a
// button's Alt letter.
std::function<void(Window &, std::function<void()>)> byKey(QKeySequence keys)
{
    return [keys](Window &w, std::function<void()> handler) {
        auto *action = new QAction(&w.top);
        action->setShortcut(keys);
        w.top.addAction(action);
        QObject::connect(action, &QAction::triggered, handler);
        const QKeyCombination k = keys[0];
        testsupport::queuedKey(testsupport::queuedTarget(&w.top), k.key(), k.keyboardModifiers());
    };
}

// A handler of a click or a scan that keeps the event loop waiting on anything else (a statement the
// server is slow to answer, a wait box's work) holds input all the same; so does a command started by
// a key, which the platform runs away from the key's own delivery.
struct HandlerCase {
    const char *name;
    std::function<void(Window &, std::function<void()>)> start;
};

const HandlerCase kHandlers[] = {
    {"a click whose handler waits",
     [](Window &w, std::function<void()> handler) {
         testsupport::queuedClick(testsupport::queuedTarget(w.starter(QStringLiteral("慢"), handler)));
     }},
    {"a scanned code whose handler waits",
     [](Window &w, std::function<void()> handler) {
         auto *other = new QLineEdit(&w.top);
         other->setGeometry(70, 380, 100, 20);
         other->show();
         other->setFocus();
         QObject::connect(other, &QLineEdit::returnPressed, [handler, box = w.box] {
             box->setFocus();  // the codes scanned meanwhile would go into the window's box
             handler();
         });
         testsupport::queuedScan(testsupport::queuedTarget(other), QStringLiteral("C1"));
     }},
    // a tick of the program's own (a notice's fade, a desk timer's statement) that also turns the loop
    // letting no input in, as a fade step does: that turn takes the platform's notice of the held input
    {"a function key's command that waits", byKey(QKeySequence(Qt::Key_F8))},
    {"a Ctrl shortcut's command that waits", byKey(QKeySequence(Qt::CTRL | Qt::Key_F))},
    {"a shortcut of the window's own that waits",
     [](Window &w, std::function<void()> handler) {
         auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_1), &w.top);
         QObject::connect(shortcut, &QShortcut::activated, handler);
         testsupport::queuedKey(testsupport::queuedTarget(&w.top), Qt::Key_1, Qt::ControlModifier);
     }},
    {"a button pressed by its Alt letter whose handler waits",
     [](Window &w, std::function<void()> handler) {
         w.starter(QStringLiteral("结算(&P)"), handler);
         testsupport::queuedKey(testsupport::queuedTarget(&w.top), Qt::Key_P, Qt::AltModifier);
     }},
    {"a watched timer tick that waits",
     [](Window &w, std::function<void()> handler) {
         QTimer::singleShot(0, &w.top, [handler] {
             const platform::HeldInputWatch watch;
             handler();
             QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
         });
     }},
};

TEST(InputWait, WhatIsDoneWhileAHandlerKeepsTheLoopWaitingIsRefusedAfterIt)
{
    ASSERT_NE(dynamic_cast<platform::Application *>(QCoreApplication::instance()), nullptr);
    for (const HandlerCase &c : kHandlers) {
        SCOPED_TRACE(c.name);
        Window w;
        const int beeps = platform::beepCount();
        std::atomic<bool> inHandler{false};
        bool handled = false;
        {
            const testsupport::WhileBlocked operatorActs([&] { return inHandler.load(); }, w.everything());
            c.start(w, [&] {
                inHandler = true;
                QThread::msleep(600);
                handled = true;
            });
            QTest::qWaitFor([&] { return handled; }, 5000);
            EXPECT_TRUE(operatorActs.fired());
        }
        ASSERT_TRUE(handled);
        settle();
        w.expectUntouched();
        EXPECT_EQ(platform::beepCount(), beeps + 1) << "one beep for the handler";

        w.everything()();
        settle();
        w.expectActedOnce();
        EXPECT_EQ(platform::beepCount(), beeps + 1);
    }
}

// Codes scanned one after another, each looked up by a handler as quick as a desk's: none of the next
// code's characters is taken for input made during a wait.
TEST(InputWait, ScansBehindQuickHandlersAllArrive)
{
    Window w;
    QStringList codes;
    QObject::connect(w.box, &QLineEdit::returnPressed, [&] {
        QThread::msleep(20);
        codes << w.box->text();
        w.box->clear();
    });
    const int beeps = platform::beepCount();
    const testsupport::QueuedTarget onBox = testsupport::queuedTarget(w.box);
    for (const char *code : {"B0001", "B0002", "B0003"})
        testsupport::queuedScan(onBox, QString::fromLatin1(code));
    settle();
    EXPECT_EQ(codes, (QStringList{QStringLiteral("B0001"), QStringLiteral("B0002"), QStringLiteral("B0003")}));
    EXPECT_EQ(platform::beepCount(), beeps);
}

// A handler that waits and then asks: the code scanned meanwhile is refused with its beep before the box
// takes input (the box would take it for the window it blocks and drop it unheard), and the box waits
// for the operator's answer.
TEST(InputWait, ABoxShownAfterAWaitRefusesWhatWasHeldFirst)
{
    Window w;
    const testsupport::RealBoxes realBoxes;
    const int beeps = platform::beepCount();
    std::atomic<bool> inHandler{false};
    bool done = false, openWhenAnswered = false;
    int answer = -1;
    {
        const testsupport::WhileBlocked operatorScans([&] { return inHandler.load(); },
                                                      [] { testsupport::queuedScanToFocus(QStringLiteral("B0001")); });
        QPushButton *asks = w.starter(QStringLiteral("问"), [&] {
            inHandler = true;
            QThread::msleep(600);
            QTimer::singleShot(300, &w.top, [&] {
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                    openWhenAnswered = true;
                    box->defaultButton()->click();
                }
            });
            platform::MessageBoxRequest ask;
            ask.text = QStringLiteral("继续吗？");
            ask.okCancel = true;
            answer = platform::messageBox(ask);
            done = true;
        });
        testsupport::queuedClick(testsupport::queuedTarget(asks));
        QTest::qWaitFor([&] { return done; }, 5000);
        EXPECT_TRUE(operatorScans.fired());
    }
    settle();
    ASSERT_TRUE(done);
    EXPECT_TRUE(openWhenAnswered) << "the held Return answered the box";
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(w.box->text(), QString());
    EXPECT_EQ(w.enters, 0);
    EXPECT_EQ(platform::beepCount(), beeps + 1) << "the scan is refused as input made during a wait";
}

// The time a box the handler asks with is up belongs to the operator, not to a wait: the code scanned
// as soon as the box is answered, while the handler finishes its work, goes into the window as after
// any quick handler.
TEST(InputWait, AScanRightAfterAnsweringAHandlersBoxIsTaken)
{
    Window w;
    const testsupport::RealBoxes realBoxes;
    const int beeps = platform::beepCount();
    std::atomic<bool> asking{false}, answered{false};
    bool done = false;
    int answer = -1;
    {
        const testsupport::QueuedTarget onBox = testsupport::queuedTarget(w.box);
        const testsupport::WhileBlocked operatorAnswersAndScans([&] { return asking.load(); }, [&answered, onBox] {
            QThread::msleep(400);  // the box is up and read
            testsupport::queuedScanToFocus(QString());  // Return: the box's default answer
            for (int i = 0; i < 2000 && !answered; ++i)
                QThread::msleep(1);
            testsupport::queuedScan(onBox, QStringLiteral("B0001"));
        });
        QPushButton *asks = w.starter(QStringLiteral("问"), [&] {
            asking = true;
            platform::MessageBoxRequest ask;
            ask.text = QStringLiteral("继续吗？");
            ask.okCancel = true;
            answer = platform::messageBox(ask);
            answered = true;
            QThread::msleep(40);  // what the handler does with the answer
            done = true;
        });
        testsupport::queuedClick(testsupport::queuedTarget(asks));
        QTest::qWaitFor([&] { return done; }, 5000);
        EXPECT_TRUE(operatorAnswersAndScans.fired());
    }
    settle();
    ASSERT_TRUE(done);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(w.box->text(), QStringLiteral("B0001"));
    EXPECT_EQ(w.enters, 1);
    EXPECT_EQ(platform::beepCount(), beeps);
}
}

