#pragma once
#include <QString>

namespace platform {

// A small modal box with a prompt and one line of input, run through runModal (so a test queues the
// answer with seam::queueDialog, filling the line edit "txtInput" and accepting). Answers the text
// typed, or "" when the box was cancelled or closed.
QString inputBox(const QString &prompt, const QString &title = {});
}
