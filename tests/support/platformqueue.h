#pragma once
// Input as a real mouse and keyboard give it: put into the platform's queue of window-system events,
// not sent to a widget, so a wait that holds the operator's input holds it too, and it reaches the
// program when the event loop next takes it. Aim at a widget in the GUI thread (QueuedTarget); post
// from any thread, also from one that runs while the GUI thread is blocked in a wait.
#include <QApplication>
#include <QInputDevice>
#include <QPointer>
#include <QPointingDevice>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace testsupport {

// A point of a widget as the window system names it: its top-level window and the point there.
struct QueuedTarget {
    QWindow *window = nullptr;
    QPointF local, global;
    const QPointingDevice *mouse = nullptr;
};

// Built in the GUI thread; pos in the widget's coordinates (its centre when null).
inline QueuedTarget queuedTarget(QWidget *w, QPoint pos = {})
{
    if (pos.isNull())
        pos = w->rect().center();
    QWidget *top = w->window();
    if (!top->windowHandle())
        top->winId();
    QInputDevice::primaryKeyboard();  // made here, in the GUI thread, not by a posting thread
    return {top->windowHandle(), QPointF(w->mapTo(top, pos)), QPointF(w->mapToGlobal(pos)),
            QPointingDevice::primaryPointingDevice()};
}

namespace detail {
inline void mouse(const QueuedTarget &t, Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type)
{
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
        t.window, t.mouse, t.local, t.global, state, button, type);
}
inline void key(QWindow *window, QEvent::Type type, int key, const QString &text)
{
    // no shortcut lookup at posting: that would run in the posting thread
    QWindowSystemInterface::handleExtendedKeyEvent(window, type, key, Qt::NoModifier, 0, 0, 0, text, false, 1, false);
}
}

// A click: the press and the release.
inline void queuedClick(const QueuedTarget &t, Qt::MouseButton button = Qt::LeftButton)
{
    detail::mouse(t, button, button, QEvent::MouseButtonPress);
    detail::mouse(t, Qt::NoButton, button, QEvent::MouseButtonRelease);
}
// A double click as the hand makes it: two clicks; the platform makes the second press a double click.
inline void queuedDoubleClick(const QueuedTarget &t)
{
    queuedClick(t);
    queuedClick(t);
}
// One notch of the wheel, away from the operator.
inline void queuedWheel(const QueuedTarget &t)
{
    QWindowSystemInterface::handleWheelEvent(t.window, t.local, t.global, QPoint(), QPoint(0, -120));
}
// A code scanned into the focused box of the target's window: its characters, then Return.
inline void queuedScan(const QueuedTarget &t, const QString &code)
{
    for (const QChar c : code) {
        const int k = c.toUpper().unicode();
        detail::key(t.window, QEvent::KeyPress, k, QString(c));
        detail::key(t.window, QEvent::KeyRelease, k, QString(c));
    }
    detail::key(t.window, QEvent::KeyPress, Qt::Key_Return, QStringLiteral("\r"));
    detail::key(t.window, QEvent::KeyRelease, Qt::Key_Return, QStringLiteral("\r"));
}

// A key with its modifiers (a function key, Ctrl+F, Alt+P), pressed and let go; the platform looks up
// the shortcut it starts when the program takes it.
inline void queuedKey(const QueuedTarget &t, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        QWindowSystemInterface::handleExtendedKeyEvent(t.window, type, key, modifiers, 0, 0, 0, QString(), false, 1,
                                                       false);
}

// A code scanned as the keyboard gives it: to whichever window has the focus when the program takes
// the keys, not to one named at posting.
inline void queuedScanToFocus(const QString &code)
{
    queuedScan(QueuedTarget{}, code);
}

// Keys as a scanner (a few ms apart) or a hand (60 ms or more) types them: each key stamped with the time
// the platform would give it, pace ms after the one before, so that the program can tell the two apart
// however late the posting comes. Each typist starts on times of its own, far from any keys before.
// "\r" in the text is Return.
class PacedKeys
{
public:
    explicit PacedKeys(int paceMs)
        : m_pace(paceMs)
    {
        static ulong base = 1000000000;
        m_at = base += 1000000;
    }
    void type(const QueuedTarget &t, const QString &text)
    {
        for (const QChar c : text) {
            const int k = c == u'\r' ? int(Qt::Key_Return) : int(c.toUpper().unicode());
            post(t.window, m_at, QEvent::KeyPress, k, QString(c));
            post(t.window, m_at + 1, QEvent::KeyRelease, k, QString(c));
            m_at += ulong(m_pace);
        }
    }
    // The keys after a pause of ms instead of the pace.
    void pause(int ms) { m_at += ulong(ms - m_pace); }
    // A key held down: its press now, then (repeat) the presses the keyboard repeats, each marked as one,
    // at the pace; release() lets it go.
    void press(const QueuedTarget &t, int key, const QString &text = QString())
    {
        post(t.window, m_at, QEvent::KeyPress, key, text);
        m_at += ulong(m_pace);
    }
    void repeat(const QueuedTarget &t, int key, int times, const QString &text = QString())
    {
        for (int i = 0; i < times; ++i) {
            post(t.window, m_at, QEvent::KeyPress, key, text, true);
            m_at += ulong(m_pace);
        }
    }
    void release(const QueuedTarget &t, int key, const QString &text = QString())
    {
        post(t.window, m_at, QEvent::KeyRelease, key, text);
        m_at += ulong(m_pace);
    }

private:
    static void post(QWindow *window, ulong at, QEvent::Type type, int key, const QString &text, bool repeated = false)
    {
        QWindowSystemInterface::handleExtendedKeyEvent(window, at, type, key, Qt::NoModifier, 0, 0, 0, text, repeated,
                                                       1, false);
    }
    int m_pace;
    ulong m_at;
};

// Runs a step in a thread of its own once ready() answers true (asked every 10 ms, for at most 30
// seconds), so that it acts while the GUI thread is blocked; joined when the object goes. fired() tells
// whether the step ran.
class WhileBlocked
{
public:
    WhileBlocked(std::function<bool()> ready, std::function<void()> step)
        : m_thread([this, ready = std::move(ready), step = std::move(step)] {
              for (int i = 0; i < 3000 && !m_stop; ++i) {
                  if (ready()) {
                      step();
                      m_fired = true;
                      return;
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
          })
    {
    }
    ~WhileBlocked()
    {
        m_stop = true;
        m_thread.join();
    }
    WhileBlocked(const WhileBlocked &) = delete;
    WhileBlocked &operator=(const WhileBlocked &) = delete;
    bool fired() const { return m_fired; }

private:
    std::atomic<bool> m_stop{false}, m_fired{false};
    std::thread m_thread;
};
}
