#include "platform/inputwait.h"

#include "platform/application.h"

#include "platform/largepages.h"
#include "platform/sound.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace platform {
namespace {
std::atomic<int> g_waiting{0};

class Gate : public QObject
{
public:
    static Gate *get()
    {
        static QPointer<Gate> gate;
        if (!gate && qobject_cast<QApplication *>(QCoreApplication::instance())) {
            gate = new Gate(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(gate);
        }
        return gate;
    }

    void begin()
    {
        if (m_depth++ > 0 || m_draining)
            return;
        m_beeped = false;
        m_modal = QApplication::activeModalWidget();
    }

    void end()
    {
        if (--m_depth > 0 || m_draining)
            return;
        takeIn(false);
    }

    // After a handler that kept the event loop waiting, or inside it before a box takes input: what the
    // platform held meanwhile is refused, unless a wait inside it already took it in or one around it
    // will.
    void handlerWaited(QWidget *modal, bool handlerDone)
    {
        if (m_depth > 0 || m_draining)
            return;
        m_beeped = false;
        m_modal = modal;
        takeIn(handlerDone);
    }

    bool runs() const { return m_depth > 0 || m_draining; }

private:
    void takeIn(bool handlerDone)
    {
        // Held input reaches the program only through the event loop: one turn of it hands all of it to
        // the filter while it still refuses. Timers and sockets wait while the handler still runs; once
        // it is done they take their turn as they would have, or a reply's socket is left unheard.
        m_draining = true;
        try {
            QCoreApplication::processEvents(handlerDone ? QEventLoop::AllEvents
                                                        : QEventLoop::AllEvents | QEventLoop::ExcludeSocketNotifiers
                                                              | QEventLoop::X11ExcludeTimers);
            // A turn of the loop inside the wait that let no input in (a paint, a fade step) leaves the
            // platform's queue unannounced to the next turn: what is still queued is handed over here.
            if (QWindowSystemInterface::windowSystemEventsQueued())
                QWindowSystemInterface::sendWindowSystemEvents(QEventLoop::AllEvents);
        } catch (...) {
        }
        m_draining = false;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        const QEvent::Type type = e->type();
        // the platform's own input reaches a window first, then the window passes it to a widget
        const bool fromPlatform = watched->isWindowType();
        if (type == QEvent::MouseButtonPress && fromPlatform) {
            m_pressBeforeRefused = m_lastPressRefused;
            m_lastPressRefused = false;
        }
        if (!runs()) {
            // The platform makes the first press after the wait a double click when the press before it
            // was refused: the press is a click of its own, the double click no choice of the operator's.
            return type == QEvent::MouseButtonDblClick && fromPlatform && m_pressBeforeRefused;
        }
        switch (type) {
        case QEvent::MouseButtonPress: {
            const bool refused = refuse(true);
            if (fromPlatform)
                m_lastPressRefused = refused;
            return refused;
        }
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::Shortcut:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            return refuse(true);
        case QEvent::InputMethod:
            return refuse(!static_cast<QInputMethodEvent *>(e)->commitString().isEmpty());
        case QEvent::MouseButtonRelease:
        case QEvent::KeyRelease:
        case QEvent::ContextMenu:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
            return refuse(false);
        case QEvent::MouseMove:
            // a pointer moved with a button down drags what the refused press would have taken
            return static_cast<QMouseEvent *>(e)->buttons() != Qt::NoButton && refuse(false);
        default:
            return false;
        }
    }

    using QObject::QObject;

    // A window opened inside the wait, such as a box that reports its failure, takes its own input.
    bool refuse(bool beeps)
    {
        if (QApplication::activeModalWidget() != m_modal)
            return false;
        if (beeps && !m_beeped) {
            m_beeped = true;
            beep();
        }
        return true;
    }

    int m_depth = 0;
    bool m_draining = false;
    bool m_beeped = false;
    bool m_lastPressRefused = false, m_pressBeforeRefused = false;
    QPointer<QWidget> m_modal;
};
}

InputWait::InputWait()
{
    ++g_waiting;
    if (Gate *gate = Gate::get())
        gate->begin();
}

InputWait::~InputWait()
{
    --g_waiting;
    if (Gate *gate = Gate::get())
        gate->end();
}

bool inputWaitRuns() { return g_waiting > 0; }

namespace {
// When each watched handler began, or last took input or had its held input refused; innermost last.
std::vector<qint64> g_handlers;
QElapsedTimer g_clock;

// The operator's input as the platform hands it to a window: its handlers are the ones staff wait on.
// Timers, queued calls and sockets are not watched here.
bool startsHandler(const QObject *receiver, const QEvent *e)
{
    if (!e->spontaneous() || !receiver->isWindowType())
        return false;
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}
}

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
    keepFreedStorage();
    Gate::get();
}

bool Application::notify(QObject *receiver, QEvent *e)
{
    // other threads' loops (the network's, a server's) take no input of the operator's
    if (!startsHandler(receiver, e) || QThread::currentThread() != thread())
        return QApplication::notify(receiver, e);
    // Input reaching the program inside a handler (a box it asks with) was taken, not held: the handlers
    // around count their wait from here.
    std::fill(g_handlers.begin(), g_handlers.end(), g_clock.elapsed());
    const HeldInputWatch watch(true);
    return QApplication::notify(receiver, e);
}

HeldInputWatch::HeldInputWatch()
    : HeldInputWatch(false)
{
}

// handlerDone: the watched handler is all the event loop runs, so timers and sockets may take their turn
// in the refusal; inside a handler that goes on they wait for it.
HeldInputWatch::HeldInputWatch(bool handlerDone)
    : m_handlerDone(handlerDone)
    , m_modal(qobject_cast<QApplication *>(QCoreApplication::instance()) ? QApplication::activeModalWidget() : nullptr)
{
    if (!g_clock.isValid())
        g_clock.start();
    g_handlers.push_back(g_clock.elapsed());
}

HeldInputWatch::~HeldInputWatch()
{
    const qint64 since = g_handlers.back();
    g_handlers.pop_back();
    if (g_clock.elapsed() - since >= kHandlerWaitMs)
        if (Gate *gate = Gate::get())
            gate->handlerWaited(m_modal, m_handlerDone);
}

void refuseHeldInput()
{
    if (g_handlers.empty() || g_clock.elapsed() - g_handlers.back() < kHandlerWaitMs)
        return;
    if (Gate *gate = Gate::get())
        gate->handlerWaited(QApplication::activeModalWidget(), false);
    g_handlers.back() = g_clock.elapsed();
}
}
