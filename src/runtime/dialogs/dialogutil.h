#pragma once
// What the small shared dialogs have in common.
#include <QDialog>

class QPushButton;

namespace dialogs {
// Window flags of a dialog without a close box: it can only be left through its buttons.
Qt::WindowFlags noCloseBoxFlags();
// A button that Enter never presses unless it has the focus.
QPushButton *plainButton(const QString &caption, QWidget *parent, const QString &name);
// Unloads the dialog (UnloadForm): it closes and its shared instance is released.
void unloadSelf(QWidget *dialog);
}
