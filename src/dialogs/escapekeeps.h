#pragma once
class QDialog;

namespace dialogs {
// A window that holds the operator's edits and has no cancel button: Escape that reaches the dialog
// itself (no box, editor or list used it) does nothing; its close box and menu still close it.
void keepOpenOnEscape(QDialog *dialog);
}
