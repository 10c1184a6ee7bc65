// A box that refuses input while a run of its window lets events in: a code scanned meanwhile is refused
// whole, with one beep, also its keys after the run, and the box keeps what it held before the code.
// Keys typed by hand, and a key held down, are judged one by one.
#include "dialogs/inputguard.h"
#include "inputwindow.h"
#include "platform/inputwait.h"
#include "platform/sound.h"
#include "platformqueue.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <functional>

namespace {

using testsupport::PacedKeys;
using testsupport::QueuedTarget;

constexpr int kScannerPace = 10, kHandPace = 60;

// The box of a window whose run lets events in, marked busy as its window marks it.
struct BusyBox {
    testsupport::InputWindow w;
    bool busy = false;
    QStringList looked;  // what Return looked up

    BusyBox()
    {
        dialogs::refuseInputWhileBusy({w.box}, busy);
        QObject::connect(w.box, &QLineEdit::returnPressed, [this] { looked << w.box->text(); });
        w.box->setText(QStringLiteral("R1"));  // what the operator typed there before
        w.box->setSelection(0, 1);
    }
    QueuedTarget onBox() const { return testsupport::queuedTarget(w.box); }
    // The keys posted so far taken in.
    static void take()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // The run: what typing() posts arrives while it lets events in.
    void run(const std::function<void()> &typing)
    {
        busy = true;
        typing();
        take();
        busy = false;
    }
    void expectAsBefore() const
    {
        EXPECT_EQ(looked, QStringList()) << "nothing looked up";
        EXPECT_EQ(w.box->text(), QStringLiteral("R1"));
        EXPECT_EQ(w.box->selectedText(), QStringLiteral("R")) << "the box as it was before the code";
    }
    // The next code, at rest, goes in whole.
    void expectNextScanWhole()
    {
        w.box->clear();
        PacedKeys next(kScannerPace);
        next.type(onBox(), QStringLiteral("B0002\r"));
        take();
        EXPECT_EQ(looked.value(looked.size() - 1), QStringLiteral("B0002"));
    }
};

TEST(BusyScan, ACodeAcrossEitherEndOfARunIsRefusedWholeWithOneBeep)
{
    const QString forty = QStringLiteral("1234567890ABCDEFGHIJ1234567890ABCDEFGHIJ");
    for (const bool acrossTheEnd : {true, false}) {
        for (const QString &code : {QStringLiteral("7"), QStringLiteral("10000003"), forty}) {
            SCOPED_TRACE(std::string(acrossTheEnd ? "across the end, " : "across the start, ") + code.toStdString());
            BusyBox b;
            const int beeps = platform::beepCount();
            PacedKeys scanner(kScannerPace);
            const int cutAt = (code.size() + 1) / 2;
            const QString head = code.left(cutAt), tail = code.mid(cutAt) + QStringLiteral("\r");
            if (acrossTheEnd) {
                b.run([&] { scanner.type(b.onBox(), head); });
                scanner.type(b.onBox(), tail);
            } else {
                scanner.type(b.onBox(), head);
                BusyBox::take();
                b.run([&] { scanner.type(b.onBox(), tail); });
            }
            BusyBox::take();
            b.expectAsBefore();
            EXPECT_EQ(platform::beepCount(), beeps + 1) << "one beep for the code";
            b.expectNextScanWhole();
            EXPECT_EQ(platform::beepCount(), beeps + 1);
        }
    }
}

// Two codes scanned back to back while the run goes on: each refused whole, a beep each. A Return alone
// is an input of its own, refused with its beep; keys typed by hand are refused one by one, each with
// its beep, and the keys after the run are taken, however close the hand came to its end.
TEST(BusyScan, CodesBackToBackAReturnAloneAndKeysByHandAreEachAnInput)
{
    {
        SCOPED_TRACE("two codes back to back");
        BusyBox b;
        const int beeps = platform::beepCount();
        PacedKeys scanner(kScannerPace);
        b.run([&] { scanner.type(b.onBox(), QStringLiteral("10000001\r10000002\r")); });
        BusyBox::take();
        b.expectAsBefore();
        EXPECT_EQ(platform::beepCount(), beeps + 2);
        b.expectNextScanWhole();
    }
    {
        SCOPED_TRACE("a Return alone");
        BusyBox b;
        const int beeps = platform::beepCount();
        PacedKeys hand(kHandPace);
        b.run([&] { hand.type(b.onBox(), QStringLiteral("\r")); });
        BusyBox::take();
        b.expectAsBefore();
        EXPECT_EQ(platform::beepCount(), beeps + 1);
    }
    {
        SCOPED_TRACE("keys typed by hand");
        BusyBox b;
        b.w.box->clear();
        const int beeps = platform::beepCount();
        PacedKeys hand(kHandPace);
        b.run([&] { hand.type(b.onBox(), QStringLiteral("10")); });
        hand.type(b.onBox(), QStringLiteral("03\r"));
        BusyBox::take();
        EXPECT_EQ(b.looked, QStringList{QStringLiteral("03")});
        EXPECT_EQ(platform::beepCount(), beeps + 2);
    }
}

// Backspace held down, its repeats coming faster than a scanner types, while a refusal begins (a wait of
// a handler, a run of the box's window): the repeats refused, the text it took away before stays away,
// and one beep for the key.
TEST(BusyScan, AKeyHeldDownAcrossARefusalIsTypingByHand)
{
    const struct {
        const char *name;
        std::function<void(BusyBox &, const std::function<void()> &)> refusing;
    } refusals[] = {
        {"a wait", [](BusyBox &, const std::function<void()> &typing) {
             const platform::InputWait wait;
             typing();
             BusyBox::take();
         }},
        {"a run of the window", [](BusyBox &b, const std::function<void()> &typing) { b.run(typing); }},
    };
    for (const auto &r : refusals) {
        SCOPED_TRACE(r.name);
        BusyBox b;
        b.w.box->setText(QStringLiteral("ABCDEFGH"));
        const int beeps = platform::beepCount();
        PacedKeys keyboard(33);
        keyboard.press(b.onBox(), Qt::Key_Backspace);
        keyboard.pause(500);
        keyboard.repeat(b.onBox(), Qt::Key_Backspace, 3);
        BusyBox::take();
        ASSERT_EQ(b.w.box->text(), QStringLiteral("ABCD"));
        r.refusing(b, [&] { keyboard.repeat(b.onBox(), Qt::Key_Backspace, 3); });
        keyboard.release(b.onBox(), Qt::Key_Backspace);
        BusyBox::take();
        EXPECT_EQ(b.w.box->text(), QStringLiteral("ABCD"));
        EXPECT_EQ(platform::beepCount(), beeps + 1);
        EXPECT_EQ(b.looked, QStringList());
    }
}
}
