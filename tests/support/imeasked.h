#pragma once
// What the platform last heard from the object with the focus about taking an input method. A real
// platform asks at each change of the focus; the program asks it again wherever the answer may change
// with the focus where it is. Under the test platform no input method runs, so a focus change alone
// leaves "no" here, and only the program's own question says "yes": a box that should take the method
// shows false until the program asks. Needs Qt6::GuiPrivate.
#include <qpa/qplatforminputcontext.h>

namespace testsupport {
inline bool platformTakesInputMethod()
{
    // the answer is the platform's, kept once for every input context
    const QPlatformInputContext reader;
    return reader.inputMethodAccepted();
}
}
