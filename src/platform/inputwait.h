#pragma once
// A wait inside a handler that takes no input of the operator's: the card server, the payment gateway, a
// lock, a sleep, a program run to its end. The platform holds the clicks and keys made meanwhile and
// would hand them over once the handler returns, to act on whatever the screen shows then; they are
// refused instead.
#include <QList>
#include <QPointer>

class QKeyEvent;
class QWidget;

namespace platform {

// The modal window in front when a wait began and the modal windows then open below it: input held
// under a front that the wait closed is refused all the same, not handed to a window below.
struct InputFront {
    QPointer<QWidget> modal;
    bool hadModal = false;
    QList<QPointer<QWidget>> below;
    static InputFront now();
    // Input reaching this modal window (or none) is held input of the wait.
    bool holds(QWidget *active) const;
};

// For the life of the scope every press, click, wheel turn and key reaching the program is eaten, with
// one beep for the wait; when the outermost one ends, what the platform held meanwhile is taken in and
// eaten too, so nothing made during the wait acts after it. Timers do not run in that step. A modal
// window opened inside the wait takes its own input, and a wait inside that window holds and refuses
// it in turn. Nests; does nothing without a GUI application.
// A code scanned across either edge of a wait is one input: its keys (kScanKeyGapMs or less apart, up
// to its Return) are refused whole, and a box that took its first keys gets back what it held before.
// Keys the keyboard repeats while one is held down are typed by hand: each is judged alone.
class InputWait
{
public:
    InputWait();
    ~InputWait();
    InputWait(const InputWait &) = delete;
    InputWait &operator=(const InputWait &) = delete;
};

// A handler the operator did not start (a timer's tick, a pause between downloads, a notice fading out)
// may keep the event loop waiting too: when the scope lasted kHandlerWaitMs or longer, the clicks and
// keys the platform held meanwhile are refused with a beep, as after a handler of the operator's own
// input, instead of acting once it returns. Input made before a short one is left alone. Nests.
class HeldInputWatch
{
public:
    HeldInputWatch();
    ~HeldInputWatch();
    HeldInputWatch(const HeldInputWatch &) = delete;
    HeldInputWatch &operator=(const HeldInputWatch &) = delete;

private:
    friend class Application;
    explicit HeldInputWatch(bool handlerDone);
    bool m_handlerDone = false;
    InputFront m_front;
};

// True while an InputWait runs (not while it takes in what it held); may be asked from any thread.
bool inputWaitRuns();

// True while a loop turned now would run inside a wait: an InputWait, or a handler of the operator's
// input (or a watched scope) that entered no event loop of its own since it began. GUI thread only.
bool handlerWaitRuns();

// The key being handled ended what the operator was at (it closed the window a code was scanned into):
// the rest of the code it began is refused without a beep, not typed into the window below.
void spendRestOfScan();

// A window refuses a key while a run of its own lets events in (a fill, a search, a print): the code
// the key belongs to is refused whole, as a wait refuses it, with one beep; the box it began in gets
// back what it held before, and its keys still to come are refused also once the run has ended. A key
// the platform did not give (one the program sent) is refused alone, with its beep. GUI thread only.
void refuseKeyOfScan(const QKeyEvent *key);

// True while the keys of a code are arriving (the last came kScanKeyGapMs or less ago and was not its
// Return): a tick that would clear a box or move the focus does nothing then and comes again.
bool scanArriving();
}
