#pragma once
// The program's application object.
#include <QApplication>

namespace platform {

// A handler that keeps the program from its event loop longer than this holds what the operator does
// meanwhile, as any wait does: a slow statement, a wait box's work, a fade.
inline constexpr int kHandlerWaitMs = 100;

// Keys that follow each other within this are one input, a scanner's code: a scanner types a few
// milliseconds apart, a fast hand some 60 or more.
inline constexpr int kScanKeyGapMs = 40;

// A press, click, wheel turn or key the platform hands to a window: when its handler took
// kHandlerWaitMs or longer, the clicks and keys the platform held meanwhile are refused with a beep as
// an InputWait refuses them, not handed to whatever the screen shows once it returns.
class Application : public QApplication
{
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *e) override;
};

// Before a modal box takes input inside a handler: when the handler has kept the event loop waiting
// kHandlerWaitMs or longer, what the platform held meanwhile is refused here, with its beep, before
// the box's own loop takes it.
void refuseHeldInput();
}
