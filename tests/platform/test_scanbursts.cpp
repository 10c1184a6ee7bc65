// A code scanned while a wait begins or ends: its keys come a few milliseconds apart, and the program
// takes them whole or refuses them whole, so that a cut code is never looked up by its tail. Keys a
// hand types are judged one by one.
#include "platform/application.h"
#include "platform/inputwait.h"
#include "platform/sound.h"
#include "inputwindow.h"
#include "platformqueue.h"

#include <QComboBox>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

using testsupport::settle;
using Window = testsupport::InputWindow;

constexpr int kScannerPace = 10, kHandPace = 60, kWaitMs = 150;

// A handler of the operator's click that keeps the loop waiting: what run() types meanwhile is held.
void clickHandlerTyping(Window &w, const std::function<void()> &typing)
{
    bool done = false;
    QPushButton *slow = w.starter(QStringLiteral("慢"), [&] {
        typing();
        QThread::msleep(kWaitMs);
        done = true;
    });
    testsupport::queuedClick(testsupport::queuedTarget(slow));
    QTest::qWaitFor([&] { return done; }, 5000);
    ASSERT_TRUE(done);
    QCoreApplication::processEvents();
}

// A tick of the program's own, watched, that keeps the loop waiting while typing() types.
void watchedTickTyping(Window &w, const std::function<void()> &typing)
{
    bool done = false;
    QTimer::singleShot(0, &w.top, [&] {
        const platform::HeldInputWatch watch;
        typing();
        QThread::msleep(kWaitMs);
        done = true;
    });
    QTest::qWaitFor([&] { return done; }, 5000);
    ASSERT_TRUE(done);
    QCoreApplication::processEvents();
}

struct Cut {
    const char *name;
    // types head and tail of one code at a scanner's pace, the wait between or around them
    std::function<void(Window &, testsupport::PacedKeys &, const QString &head, const QString &tail)> run;
};

const Cut kCuts[] = {
    {"its head held by a handler that ends before its tail",
     [](Window &w, testsupport::PacedKeys &scanner, const QString &head, const QString &tail) {
         const testsupport::QueuedTarget onBox = testsupport::queuedTarget(w.box);
         clickHandlerTyping(w, [&] { scanner.type(onBox, head); });
         scanner.type(onBox, tail);
     }},
    {"its head taken before a watched tick that holds its tail",
     [](Window &w, testsupport::PacedKeys &scanner, const QString &head, const QString &tail) {
         const testsupport::QueuedTarget onBox = testsupport::queuedTarget(w.box);
         scanner.type(onBox, head);
         settle();
         watchedTickTyping(w, [&] { scanner.type(onBox, tail); });
     }},
    {"its head held by one wait and its tail by the next",
     [](Window &w, testsupport::PacedKeys &scanner, const QString &head, const QString &tail) {
         const testsupport::QueuedTarget onBox = testsupport::queuedTarget(w.box);
         const int half = tail.size() / 2;
         clickHandlerTyping(w, [&] { scanner.type(onBox, head); });
         scanner.type(onBox, tail.left(half));
         settle();
         watchedTickTyping(w, [&] { scanner.type(onBox, tail.mid(half)); });
     }},
};

TEST(ScanBursts, ACodeCutByAWaitIsRefusedWholeAndTheBoxKeepsWhatItHad)
{
    ASSERT_NE(dynamic_cast<platform::Application *>(QCoreApplication::instance()), nullptr);
    const QString forty = QStringLiteral("1234567890ABCDEFGHIJ1234567890ABCDEFGHIJ");
    for (const Cut &cut : kCuts) {
        for (const QString &code : {QStringLiteral("7"), QStringLiteral("10000003"), forty}) {
            SCOPED_TRACE(std::string(cut.name) + ", " + code.toStdString());
            Window w;
            w.box->setText(QStringLiteral("R1"));  // what the operator typed there before
            w.box->setSelection(0, 1);
            QStringList looked;
            QObject::connect(w.box, &QLineEdit::returnPressed, [&] { looked << w.box->text(); });
            const int beeps = platform::beepCount();
            testsupport::PacedKeys scanner(kScannerPace);
            const int cutAt = (code.size() + 1) / 2;
            cut.run(w, scanner, code.left(cutAt), code.mid(cutAt) + QStringLiteral("\r"));
            settle();
            EXPECT_EQ(looked, QStringList());
            EXPECT_EQ(w.box->text(), QStringLiteral("R1"));
            EXPECT_EQ(w.box->selectedText(), QStringLiteral("R")) << "the box as it was before the code";
            EXPECT_EQ(platform::beepCount(), beeps + 1) << "one beep for the code";

            // the next code, after a pause, is one input of its own and goes in whole
            testsupport::PacedKeys next(kScannerPace);
            w.box->clear();
            next.type(testsupport::queuedTarget(w.box), QStringLiteral("B0002\r"));
            settle();
            EXPECT_EQ(looked, QStringList{QStringLiteral("B0002")});
            EXPECT_EQ(platform::beepCount(), beeps + 1);
        }
    }
}

// A code whose first key goes to an editable pick list's box: the box is left as it was.
TEST(ScanBursts, AnEditablePickListsBoxKeepsWhatItHad)
{
    Window w;
    auto *combo = new QComboBox(&w.top);
    combo->setEditable(true);
    combo->setGeometry(70, 350, 120, 24);
    combo->show();
    combo->setFocus();
    combo->setEditText(QStringLiteral("L01"));
    QCoreApplication::processEvents();
    const int beeps = platform::beepCount();
    testsupport::PacedKeys scanner(kScannerPace);
    const testsupport::QueuedTarget onCombo = testsupport::queuedTarget(combo);
    scanner.type(onCombo, QStringLiteral("1000"));
    settle();
    ASSERT_EQ(combo->currentText(), QStringLiteral("L011000"));
    watchedTickTyping(w, [&] { scanner.type(onCombo, QStringLiteral("0003\r")); });
    settle();
    EXPECT_EQ(combo->currentText(), QStringLiteral("L01"));
    EXPECT_EQ(platform::beepCount(), beeps + 1);
}

// Typed by hand, each key is its own input: the keys held by the wait are refused, the ones after it
// are taken, however close the hand came to the wait's end. A Return alone is an input of its own.
TEST(ScanBursts, KeysTypedByHandAreJudgedOneByOne)
{
    Window w;
    QStringList looked;
    QObject::connect(w.box, &QLineEdit::returnPressed, [&] { looked << w.box->text(); });
    const int beeps = platform::beepCount();
    testsupport::PacedKeys hand(kHandPace);
    const testsupport::QueuedTarget onBox = testsupport::queuedTarget(w.box);
    clickHandlerTyping(w, [&] { hand.type(onBox, QStringLiteral("10")); });
    hand.type(onBox, QStringLiteral("03\r"));
    settle();
    EXPECT_EQ(looked, QStringList{QStringLiteral("03")});
    EXPECT_EQ(platform::beepCount(), beeps + 1);

    // a Return held by a wait right after a code is refused alone; the code before it stays
    w.box->setText(QStringLiteral("B0001"));
    watchedTickTyping(w, [&] { hand.type(onBox, QStringLiteral("\r")); });
    settle();
    EXPECT_EQ(w.box->text(), QStringLiteral("B0001"));
    EXPECT_EQ(looked, QStringList{QStringLiteral("03")});
}
}
