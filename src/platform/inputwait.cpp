#include "platform/inputwait.h"

#include "platform/application.h"

#include "platform/largepages.h"
#include "platform/sound.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <QWidget>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace platform {

InputFront InputFront::now()
{
    InputFront f;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return f;
    f.modal = QApplication::activeModalWidget();
    f.hadModal = !f.modal.isNull();
    if (f.hadModal)
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != f.modal && w->isVisible() && w->isModal())
                f.below.append(w);
    return f;
}

bool InputFront::holds(QWidget *active) const
{
    if (active == modal)
        return true;
    // the wait closed the window in front: what was made there does not fall through to one below,
    // while a window the wait opened takes its own input
    if (hadModal && (!modal || !modal->isVisible()))
        return !active || below.contains(active);
    return false;
}

namespace {
std::atomic<int> g_waiting{0};

QLineEdit *boxInFocus()
{
    QWidget *w = QApplication::focusWidget();
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->isEditable() ? combo->lineEdit() : nullptr;
    return qobject_cast<QLineEdit *>(w);
}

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
        InputFront front = InputFront::now();
        // A wait inside a window that an outer wait opened (a box it asks with) holds that window's
        // input as the outer one holds the window it began under.
        const bool ownWindow = m_depth > 0 && !m_draining && !m_fronts.back().holds(front.modal);
        m_fronts.push_back(std::move(front));
        if ((m_depth++ > 0 && !ownWindow) || m_draining)
            return;
        m_beeped = false;
    }

    void end()
    {
        const InputFront front = std::move(m_fronts.back());
        m_fronts.pop_back();
        if (m_draining) {
            --m_depth;
            return;
        }
        if (--m_depth > 0) {
            if (!m_fronts.back().holds(front.modal))
                takeIn(front, false);
            return;
        }
        takeIn(front, false);
    }

    // After a handler that kept the event loop waiting, or inside it before a box takes input: what the
    // platform held meanwhile is refused, unless a wait inside it already took it in or one around it
    // will.
    void handlerWaited(const InputFront &front, bool handlerDone)
    {
        if (m_draining || (m_depth > 0 && m_fronts.back().holds(front.modal)))
            return;
        m_beeped = false;
        takeIn(front, handlerDone);
    }

    bool runs() const { return m_depth > 0 || m_draining; }

    void spendScan()
    {
        if (m_scan.open)
            m_scan.refused = true;
    }

    // A window refusing a key during a run of its own: the code the key belongs to is refused whole, with
    // one beep, and so are its keys still to come, also once the run has ended.
    void refuseOfScan(const QKeyEvent *k)
    {
        const bool ofScan = m_scan.judged && k->timestamp() != 0 && k->timestamp() == m_scan.last;
        if (!ofScan) {
            beep();
            return;
        }
        m_refusedDown.insert(k->key());
        if (m_scan.refused)
            return;
        m_scan.refused = true;
        putBack();
        // a key held down beeps once, not at each repeat
        if (!k->isAutoRepeat() || m_beepedHeldKey != k->key())
            beep();
        m_beepedHeldKey = k->key();
    }

    // The keys of a code are arriving: the last came kScanKeyGapMs or less ago, and it was not the code's
    // Return.
    bool arriving() const
    {
        return m_scan.open && m_lastKeyAt.isValid() && m_lastKeyAt.elapsed() <= kScanKeyGapMs;
    }

private:
    void takeIn(const InputFront &front, bool handlerDone)
    {
        m_drainFront = front;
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

    // A key the platform hands a window. Keys close together are one code: refused whole or taken
    // whole, whether the refusal begins before, during or after the code's first keys.
    bool judgeKey(QKeyEvent *k)
    {
        const int key = k->key();
        if (k->type() == QEvent::KeyRelease) {
            if (m_refusedDown.remove(key))
                return true;
            return runs() && refuse(false);
        }
        // a source that gives no time cannot tell a scan from a hand: each key stands alone; nor is a key
        // the keyboard repeats while it is held down a scan, however fast it comes
        const quint64 at = k->timestamp();
        const bool byHand = at == 0 || k->isAutoRepeat();
        const bool goesOn = m_scan.open && !byHand && at >= m_scan.last && at - m_scan.last <= quint64(kScanKeyGapMs);
        if (!goesOn) {
            m_scan = Scan();
            m_refusedDown.clear();
        }
        m_scan.open = !byHand && key != Qt::Key_Return && key != Qt::Key_Enter;
        m_scan.last = at;
        m_scan.judged = true;
        m_lastKeyAt.start();
        if (!k->isAutoRepeat())
            m_beepedHeldKey = -1;
        const bool refused = m_scan.refused || (runs() && refuse(true));
        if (refused) {
            if (!m_scan.refused) {
                m_scan.refused = true;
                putBack();
            }
            m_refusedDown.insert(key);
        } else if (!m_scan.seen) {
            m_scan.seen = true;
            if (QLineEdit *box = boxInFocus()) {
                m_scan.box = box;
                m_scan.text = box->text();
                m_scan.cursor = box->cursorPosition();
                m_scan.selStart = box->selectionStart();
                m_scan.selLength = box->selectedText().size();
            }
        }
        return refused;
    }

    // The box the code's first keys went into is left as it was before them.
    void putBack()
    {
        QLineEdit *box = m_scan.box;
        if (!box || boxInFocus() != box)
            return;
        if (box->text() != m_scan.text)
            box->setText(m_scan.text);
        if (m_scan.selStart >= 0)
            box->setSelection(m_scan.selStart, m_scan.selLength);
        else
            box->setCursorPosition(m_scan.cursor);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        const QEvent::Type type = e->type();
        // the platform's own input reaches a window first, then the window passes it to a widget
        const bool fromPlatform = watched->isWindowType();
        if (fromPlatform && (type == QEvent::KeyPress || type == QEvent::KeyRelease))
            return judgeKey(static_cast<QKeyEvent *>(e));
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
        const InputFront &front = m_draining || m_fronts.empty() ? m_drainFront : m_fronts.back();
        if (!front.holds(QApplication::activeModalWidget()))
            return false;
        if (beeps && !m_beeped) {
            m_beeped = true;
            beep();
        }
        return true;
    }

    // The code being typed: when its keys began, whether they are refused, the box its first taken key
    // went into as it stood before.
    struct Scan {
        bool open = false, refused = false, seen = false, judged = false;
        quint64 last = 0;
        QPointer<QLineEdit> box;
        QString text;
        int cursor = 0, selStart = -1, selLength = 0;
    };

    int m_depth = 0;
    bool m_draining = false;
    bool m_beeped = false;
    bool m_lastPressRefused = false, m_pressBeforeRefused = false;
    std::vector<InputFront> m_fronts;  // one for each wait running, innermost last
    InputFront m_drainFront;
    Scan m_scan;
    QSet<int> m_refusedDown;
    QElapsedTimer m_lastKeyAt;  // when the last key the platform gave was judged
    int m_beepedHeldKey = -1;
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
// Each watched handler, innermost last: when it began, or last took input or had its held input
// refused, and the depth of event loops it began in.
struct Handler {
    qint64 since;
    int loops;
};
std::vector<Handler> g_handlers;
QElapsedTimer g_clock;

int loopLevel() { return QThread::currentThread()->loopLevel(); }

// Buttons whose Alt letter was pressed: the platform clicks them a moment later, on a timer of their own.
QList<QPointer<QObject>> g_keyedButtons;

bool clickedByKeyNow(const QObject *receiver, const QEvent *e)
{
    if (e->type() != QEvent::Timer)
        return false;
    for (auto it = g_keyedButtons.begin(); it != g_keyedButtons.end();) {
        if (!*it) {
            it = g_keyedButtons.erase(it);
        } else if (*it == receiver) {
            g_keyedButtons.erase(it);
            return true;
        } else {
            ++it;
        }
    }
    return false;
}

// The operator's input as the platform hands it to a window, and the commands keys start away from the
// key's own delivery: a shortcut's action, and the click a button's Alt letter makes. Their handlers are
// the ones staff wait on. Other timers, queued calls and sockets are not watched here.
bool startsHandler(const QObject *receiver, const QEvent *e)
{
    if (e->type() == QEvent::Shortcut) {
        if (qobject_cast<const QAbstractButton *>(receiver) && !g_keyedButtons.contains(receiver))
            g_keyedButtons.append(const_cast<QObject *>(receiver));
        return true;
    }
    if (clickedByKeyNow(receiver, e))
        return true;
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
    const qint64 now = g_clock.elapsed();
    for (Handler &h : g_handlers)
        h.since = now;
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
    , m_front(InputFront::now())
{
    if (!g_clock.isValid())
        g_clock.start();
    g_handlers.push_back({g_clock.elapsed(), loopLevel()});
}

HeldInputWatch::~HeldInputWatch()
{
    const qint64 since = g_handlers.back().since;
    g_handlers.pop_back();
    if (g_clock.elapsed() - since >= kHandlerWaitMs)
        if (Gate *gate = Gate::get())
            gate->handlerWaited(m_front, m_handlerDone);
}

void refuseHeldInput()
{
    if (g_handlers.empty() || g_clock.elapsed() - g_handlers.back().since < kHandlerWaitMs)
        return;
    if (Gate *gate = Gate::get())
        gate->handlerWaited(InputFront::now(), false);
    g_handlers.back().since = g_clock.elapsed();
}

bool handlerWaitRuns()
{
    if (Gate *gate = Gate::get(); gate && gate->runs())
        return true;
    // a handler that opened a window of its own runs that window's loop: it waits on the operator
    return !g_handlers.empty() && g_handlers.back().loops == loopLevel();
}

void spendRestOfScan()
{
    if (Gate *gate = Gate::get())
        gate->spendScan();
}

void refuseKeyOfScan(const QKeyEvent *key)
{
    if (Gate *gate = Gate::get())
        gate->refuseOfScan(key);
    else
        beep();
}

bool scanArriving()
{
    const Gate *gate = Gate::get();
    return gate && gate->arriving();
}
}
