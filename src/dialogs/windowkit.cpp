/*
 * Shows windows under an owner, runs steps when a window is activated, and brackets long runs.
 * BusyGuard sets the caller's busy flag for its lifetime and can add the pointer and the shared
 * wait box; its destructor undoes them in a fixed order. The wait box functions swallow standard
 * exceptions, so a failing wait box does not stop the work it announces.
 */
#include "dialogs/windowkit.h"

#include "platform/modal.h"
#include "platform/modalowner.h"
#include "platform/sound.h"
#include "runtime/basLibCommon.h"
#include "dialogs/libWaitMsg.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>

namespace dialogs {

void adopt(QWidget *window, QWidget *owner, Qt::WindowFlags flags)
{
    // Setting a parent hides the window, so one already under this owner is left alone, with its
    // flags as they are.
    if (owner && window->parentWidget() != owner)
        window->setParent(owner, flags);
}

void adoptAsOwned(QWidget *window, QWidget *owner)
{
    // The type bits are cleared first, so that Qt::Dialog replaces the old window type and the
    // other flags stay.
    const Qt::WindowFlags flags = (window->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog
        | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
    // a window already so is left as it is: a new parent hides it
    if (owner && (window->parentWidget() != owner || window->windowType() != Qt::Dialog))
        window->setParent(owner, flags);
}

void present(QWidget *window)
{
    window->show();
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

void showOwned(QWidget *window, QWidget *owner, Qt::WindowFlags flags)
{
    adopt(window, owner, flags);
    present(window);
}

void showOwnedLoaded(QWidget *window, QWidget *owner, bool &loaded, const std::function<void()> &load)
{
    if (!loaded) {
        // The mark is set after load, so a load that throws is tried again at the next call.
        load();
        loaded = true;
    }
    showOwned(window, owner);
}

int runOwned(QDialog *dialog, QWidget *owner) { return platform::runModalOver(dialog, owner); }

namespace {
// Remembers at deactivation whether a modal box took over, and uses that at the next activation.
// The window owns it, so it goes with the window.
class ActivationStep : public QObject
{
public:
    ActivationStep(QWidget *window, std::function<void()> step, BoxReturn boxReturn)
        : QObject(window), m_window(window), m_step(std::move(step)), m_skipBoxReturn(boxReturn == BoxReturn::Skipped)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        if (event->type() == QEvent::WindowDeactivate) {
            const QWidget *modal = QApplication::activeModalWidget();
            // A window that is itself the active modal one does not count as covered by a box.
            m_boxOver = modal && modal != m_window;
        } else if (event->type() == QEvent::WindowActivate) {
            const bool skip = m_skipBoxReturn && m_boxOver;
            // Cleared at each activation, so one box skips one return at most.
            m_boxOver = false;
            if (!skip)
                m_step();
        }
        return false;
    }

private:
    QWidget *m_window;
    std::function<void()> m_step;
    bool m_skipBoxReturn;
    bool m_boxOver = false;
};
}

void onEachActivation(QWidget *window, std::function<void()> step, BoxReturn boxReturn)
{
    new ActivationStep(window, std::move(step), boxReturn);
}

void focusOnEachActivation(QWidget *window, QWidget *target, BoxReturn boxReturn)
{
    // The target may be deleted before the window; the step then does nothing.
    QPointer<QWidget> box(target);
    onEachActivation(window, [box] {
        if (box)
            box->setFocus(Qt::ActiveWindowFocusReason);
    }, boxReturn);
}

void showWaitBox(const QString &text)
{
    // The wait box stays on top: left up, it would stand over the error box or the question a failure
    // inside the wait raises. Every box and dialog takes it down before it opens.
    static const bool cleared = [] {
        // The static initialiser registers this once, at the first wait box.
        platform::beforeEachBox(closeWaitBox);
        return true;
    }();
    (void)cleared;
    try {
        libWaitMsg *box = libWaitMsg::instance();
        box->lbls->setText(basLibCommon::GetMsgText(text));
        box->show();
    } catch (const std::exception &) {
    }
}

void closeWaitBox()
{
    try {
        if (!libWaitMsg::exists())
            return;
        QWidget *box = libWaitMsg::instance();
        basLibCommon::UnloadForm(box);
    } catch (const std::exception &) {
    }
}

bool refuseWhenBusy(bool busy)
{
    if (busy)
        platform::beep();
    return busy;
}

BusyGuard::BusyGuard(QWidget *window, bool &busy) : m_window(window), m_busy(busy) { m_busy = true; }

BusyGuard::~BusyGuard()
{
    // The flag may be a member of the window, so it is written only while the window lives. It is
    // cleared before the tidy step, which can then call handlers that refuse while busy.
    if (m_window) {
        m_busy = false;
        if (m_tidy)
            m_tidy();
    }
    m_cursor.reset();
    if (m_waitBox)
        closeWaitBox();
}

BusyGuard &BusyGuard::withCursor()
{
    // A second call keeps the pointer already held. After releaseCursor() the object is still
    // there, so a call then does not bring the pointer back.
    if (!m_cursor)
        m_cursor = std::make_unique<BusyCursor>();
    return *this;
}

BusyGuard &BusyGuard::withWaitBox(const QString &text)
{
    m_waitBox = true;
    showWaitBox(text);
    return *this;
}

BusyGuard &BusyGuard::atEnd(std::function<void()> tidy)
{
    // One step is kept: a later call replaces the earlier one.
    m_tidy = std::move(tidy);
    return *this;
}

void BusyGuard::releaseCursor()
{
    if (m_cursor)
        m_cursor->release();
}
}
