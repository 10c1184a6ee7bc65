/*
 * Stops Escape from closing a dialog with an event filter, owned by the dialog, that swallows the
 * cancel key press sent to it before QDialog can turn it into reject().
 */
#include "dialogs/escapekeeps.h"

#include <QDialog>
#include <QEvent>
#include <QKeyEvent>

namespace dialogs {

namespace {
class EscapeKept : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Cancel)) {
            event->accept();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};
}

void keepOpenOnEscape(QDialog *dialog)
{
    dialog->installEventFilter(new EscapeKept(dialog));
}

}
