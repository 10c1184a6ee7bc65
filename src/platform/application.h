#pragma once
// The program's application object.
#include <QApplication>

namespace platform {

// A handler that keeps the program from its event loop longer than this holds what the operator does
// meanwhile, as any wait does: a slow statement, the login's connect, a wait box's work, a fade's steps.
inline constexpr int kHandlerWaitMs = 100;

// Whatever a handler of the event loop runs (input, a timer, a queued call, a socket's news): when it
// took kHandlerWaitMs or longer, the clicks and keys the platform held meanwhile are refused with a beep
// as an InputWait refuses them, not handed to whatever the screen shows once it returns.
class Application : public QApplication
{
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *e) override;
};

// Before a modal box takes input inside a handler: when the handler has kept the event loop waiting
// kHandlerWaitMs or longer, what the platform held meanwhile is refused here, or the box's own loop
// would hand it to the box (a scanned code's Return pressing its button unread).
void refuseHeldInput();
}
