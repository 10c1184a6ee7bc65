#pragma once
// A wait inside a handler that takes no input of the operator's: the card server, the payment gateway, a
// lock, a sleep, a program run to its end. The platform holds the clicks and keys made meanwhile and
// would hand them over once the handler returns, to act on whatever the screen shows then; they are
// refused instead.

namespace platform {

// For the life of the scope every press, click, wheel turn and key reaching the program is eaten, with
// one beep for the wait; when the outermost one ends, what the platform held meanwhile is taken in and
// eaten too, so nothing made during the wait acts after it. Timers do not run in that step. A modal
// window opened inside the wait takes its own input. Nests; does nothing without a GUI application.
class InputWait
{
public:
    InputWait();
    ~InputWait();
    InputWait(const InputWait &) = delete;
    InputWait &operator=(const InputWait &) = delete;
};

// True while an InputWait runs (not while it takes in what it held); may be asked from any thread.
bool inputWaitRuns();
}
