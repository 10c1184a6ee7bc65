#pragma once
// What the desk's windows share: being shown or run as the desk's own, the busy pointer, and the
// busy guard of a window's long run.
#include "platform/busycursor.h"
#include "runtime/forms.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QDialog;

namespace dialogs {

using platform::BusyCursor;

// Makes owner the window's parent, with these flags, unless it is already; a null owner changes
// nothing.
void adopt(QWidget *window, QWidget *owner, Qt::WindowFlags flags);
// Makes owner the parent of a window that is not modal but stays above owner: the window system keeps a
// window above the one it names as its owner only for a dialog-type window, so it becomes one, with
// the minimise, maximise and close buttons of a window of its own. A null owner changes nothing.
void adoptAsOwned(QWidget *window, QWidget *owner);
// Brings a window forward: shown, restored when minimised, raised and activated.
void present(QWidget *window);
// Shows the window as a separate window of owner and brings it forward.
void showOwned(QWidget *window, QWidget *owner, Qt::WindowFlags flags = Qt::Window);
// As showOwned; the first time (loaded false) load runs before and loaded is set, a window still
// loaded is only brought forward.
void showOwnedLoaded(QWidget *window, QWidget *owner, bool &loaded, const std::function<void()> &load);
// Runs the dialog modally over owner, lent for the run (platform/modalowner.h): an owner deleted
// meanwhile closes it as cancelled and leaves it to its opener. Answers its result.
int runOwned(QDialog *dialog, QWidget *owner);

// The shared instance of a window class shown as the desk's own.
template <class T> T *showOwned(QWidget *owner, Qt::WindowFlags flags = Qt::Window)
{
    T *w = T::instance();
    showOwned(w, owner, flags);
    return w;
}
// The shared instance of a dialog class run modally over owner, then unloaded unless it unloaded
// itself.
template <class T> void runOwnedAndUnload(QWidget *owner)
{
    T *w = T::instance();
    runOwned(w, owner);
    if (T::exists())
        basLibCommon::UnloadForm(w);
}

// What a window does each time it becomes the active window, not only when first shown: Qt by itself
// gives the focus back to the control used last, so a scanned code and its Return would press the
// button clicked last. With BoxReturn::Skipped, coming back from a modal box shown over the window is
// no activation: for a window whose handlers put the focus themselves after their boxes.
enum class BoxReturn { Activates, Skipped };
void onEachActivation(QWidget *window, std::function<void()> step, BoxReturn boxReturn = BoxReturn::Activates);
// The focus into target at each activation.
void focusOnEachActivation(QWidget *window, QWidget *target, BoxReturn boxReturn = BoxReturn::Activates);

// The shared wait box with the text of a message id or a literal text; errors are ignored.
void showWaitBox(const QString &text);
void closeWaitBox();

// For a handler that must not run while its window is busy: beeps and answers true when busy.
bool refuseWhenBusy(bool busy);

// A window's long run that lets events in: the window is marked busy (its handlers refuse to enter),
// and the pointer and the wait box, when asked for, stay up until the guard goes. A window closed
// during the run is left alone: alive() turns false and nothing of it is touched at the end.
class BusyGuard
{
public:
    BusyGuard(QWidget *window, bool &busy);
    ~BusyGuard();
    BusyGuard(const BusyGuard &) = delete;
    BusyGuard &operator=(const BusyGuard &) = delete;

    // The busy pointer until the guard goes or releaseCursor().
    BusyGuard &withCursor();
    // The wait box with this text until the guard goes.
    BusyGuard &withWaitBox(const QString &text);
    // Run at the end after the busy mark is cleared, only while the window is there.
    BusyGuard &atEnd(std::function<void()> tidy);
    void releaseCursor();
    bool alive() const { return !m_window.isNull(); }
    explicit operator bool() const { return alive(); }

private:
    QPointer<QWidget> m_window;
    bool &m_busy;
    std::function<void()> m_tidy;
    std::unique_ptr<BusyCursor> m_cursor;
    bool m_waitBox = false;
};
}
