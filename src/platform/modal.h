#pragma once
#include <QList>
#include <QString>
#include <functional>

class QDialog;
class QWidget;

// One seam for every modal box and dialog of the program. In scripted mode (tests) nothing waits for
// a person: boxes take queued answers (or their default button) and dialogs run a queued callback.
namespace platform {

enum class BoxIcon { Error, Information, Warning, Question };

struct MessageBoxRequest {
    QString title;
    QString text;
    BoxIcon icon = BoxIcon::Information;
    bool okCancel = false;  // OK only when false
    bool yesNoCancel = false;  // Yes, No and Cancel instead of OK (answers below)
    bool defaultOk = true;  // which button is preselected
    int answer = 0;         // filled when shown: 1 OK, 2 Cancel
};

// Shows the box modally; answers 1 for OK, 2 for Cancel (or closed); a Yes/No/Cancel box answers
// kAnswerYes, kAnswerNo or 2.
constexpr int kAnswerYes = 6;
constexpr int kAnswerNo = 7;
int messageBox(MessageBoxRequest request);

// Runs a dialog modally (QDialog::exec or the scripted callback); answers QDialog::result().
int runModal(QDialog *dialog);

// Run as each box or dialog is about to open, before it shows: a window kept on top while the program
// works (the wait box) takes itself down there, or it would stand over the box. Answers the step set
// before.
std::function<void()> beforeEachBox(std::function<void()> step);

// A box or dialog of the program is open modally (through the two calls above, or any other modal
// window): a window's timers wait for it to close.
bool modalOpen();

namespace seam {
void setScripted(bool on);
bool scripted();
// Answers for the next boxes, in order; when none is queued a box takes its preselected button.
void queueBoxAnswer(int answer);
// Called with the next dialog run modally; it fills the dialog and accepts or rejects it. When none
// is queued the dialog is rejected at once.
void queueDialog(std::function<void(QDialog *)> script);
// Everything shown since the last clear.
const QList<MessageBoxRequest> &shownBoxes();
QStringList shownDialogs();
void clear();
}
}
