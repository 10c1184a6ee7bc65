#pragma once
#include <QString>

#include <functional>

class QLineEdit;

namespace platform {

// A small modal box with a prompt and one line of input, run through runModal (so a test queues the
// answer with seam::queueDialog, filling the line edit "txtInput" and accepting). Answers the text
// typed, or "" when the box was cancelled or closed. declareBox says what the line takes (a code, a
// number, text) as the caller knows it (basLibCommon::DeclareBox).
QString inputBox(const QString &prompt, const std::function<void(QLineEdit *)> &declareBox, const QString &title = {});
}
