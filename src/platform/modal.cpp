#include "platform/modal.h"
#include "platform/modalowner.h"

#include "platform/application.h"
#include "platform/boxtakes.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QDialog>
#include <QPointer>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <deque>
#include <utility>

namespace platform {
namespace {
bool g_scripted = false;
std::deque<int> g_answers;
std::deque<std::function<void(QDialog *)>> g_dialogScripts;
QList<MessageBoxRequest> g_shown;
QList<QPointer<QWidget>> g_shownOwners;  // beside g_shown
QStringList g_dialogs;
int g_open = 0;  // boxes and dialogs running now, the scripted ones included

struct OpenMark {
    OpenMark() { ++g_open; }
    ~OpenMark() { --g_open; }
    OpenMark(const OpenMark &) = delete;
    OpenMark &operator=(const OpenMark &) = delete;
};

QMessageBox::Icon toQt(BoxIcon icon)
{
    switch (icon) {
    case BoxIcon::Error: return QMessageBox::Critical;
    case BoxIcon::Warning: return QMessageBox::Warning;
    case BoxIcon::Question: return QMessageBox::Question;
    case BoxIcon::Information: break;
    }
    return QMessageBox::Information;
}

QPointer<QWidget> g_main;
QList<QPointer<QWidget>> g_running;  // the boxes and dialogs running now, the innermost last
std::function<void(const QString &)> g_reportUnowned;
std::function<void()> g_beforeBox;
std::function<void(const QString &)> g_boxOpening;

// Whatever stays on top while the program works goes before a box opens.
void clearTheWayForABox()
{
    if (g_beforeBox)
        g_beforeBox();
}

// A window a box or dialog may be run over: on screen, a plain window or dialog that takes the
// activation (a wait box or a notice does not).
bool canOwn(const QWidget *w, const QWidget *except)
{
    if (!w || w == except || !w->isWindow() || !w->isVisible() || w->testAttribute(Qt::WA_ShowWithoutActivating))
        return false;
    const Qt::WindowType type = w->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet;
}

bool ownedBy(const QWidget *w, const QWidget *owner)
{
    for (const QWidget *p = w; p; p = p->parentWidget())
        if (p == owner)
            return true;
    return false;
}

bool othersOnScreen(const QWidget *except)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [except](const QWidget *w) { return canOwn(w, except); });
}

QString nameOf(const QWidget *w)
{
    if (!w->objectName().isEmpty())
        return w->objectName();
    return w->windowTitle().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->windowTitle();
}

void tellOpening(const QString &what)
{
    if (g_boxOpening)
        g_boxOpening(what);
}

void reportUnowned(const QString &what)
{
    if (g_reportUnowned)
        g_reportUnowned(what);
}

// Watches the owner for the run: a child of it made before the window's adoption, so that it goes
// first when the owner is deleted. The window then closes as cancelled and is taken out of the owner,
// which would otherwise delete it under the one who opened it.
class OwnerWatch : public QObject
{
public:
    OwnerWatch(QWidget *owner, QWidget *window) : QObject(owner), m_window(window) {}
    ~OwnerWatch() override
    {
        if (m_released || !m_window)
            return;
        QWidget *w = m_window;
        if (auto *dialog = qobject_cast<QDialog *>(w)) {
            dialog->setResult(QDialog::Rejected);
            dialog->hide();  // ends its loop
        } else {
            w->hide();
        }
        if (m_window)
            w->setParent(nullptr, w->windowFlags());
    }
    OwnerWatch(const OwnerWatch &) = delete;
    OwnerWatch &operator=(const OwnerWatch &) = delete;
    void release() { m_released = true; }

private:
    QPointer<QWidget> m_window;
    bool m_released = false;
};

// A window a box or dialog may be given as its owner: on screen for the worker to see, neither hidden
// nor minimised; a dialog standing over a window that is not there is not seen either.
bool onScreen(const QWidget *owner, const QWidget *window)
{
    return owner && owner != window && owner->isVisible() && !owner->isMinimized();
}

// For the run: the window on the stack of running windows, and over the owner given, else its own,
// else the window in front; an owner not on screen is none. An owner that is not the window's own is
// lent for the run only, and the window's own owner is given back at the end.
class RunOver
{
public:
    RunOver(QWidget *window, QWidget *given) : m_window(window)
    {
        QWidget *own = window->parentWidget() ? window->parentWidget()->window() : nullptr;
        QWidget *owner = given ? given->window() : own;
        if (!onScreen(owner, window))
            owner = windowInFront(window);
        if (owner != own) {
            m_lent = true;
            m_previous = window->parentWidget();
            m_previousFlags = window->windowFlags();
            if (owner) {
                m_watch = new OwnerWatch(owner, window);
                window->setParent(owner, window->windowFlags() | Qt::Dialog);
            } else {
                window->setParent(nullptr, window->windowFlags());
            }
            m_owner = owner;
        }
        // what the window system is told, read back: a window beside the others, or over one hidden
        const QWidget *over = window->parentWidget() ? window->parentWidget()->window() : nullptr;
        if ((!over || !over->isVisible()) && othersOnScreen(window))
            reportUnowned(over ? QStringLiteral("%1 over the hidden %2").arg(nameOf(window), nameOf(over)) : nameOf(window));
        g_running.append(window);
    }
    ~RunOver()
    {
        g_running.removeAll(m_window);
        g_running.removeAll(nullptr);
        if (m_watch) {
            m_watch->release();
            delete m_watch.data();
        }
        // an owner deleted meanwhile took the window out already
        if (m_lent && m_window && m_window->parentWidget() == m_owner.data())
            m_window->setParent(m_previous, m_previousFlags);
    }
    RunOver(const RunOver &) = delete;
    RunOver &operator=(const RunOver &) = delete;

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_owner;
    QPointer<QWidget> m_previous;
    Qt::WindowFlags m_previousFlags;
    bool m_lent = false;
    QPointer<OwnerWatch> m_watch;
};
}

void setMainWindow(QWidget *window) { g_main = window; }

QWidget *windowInFront(const QWidget *except)
{
    QWidget *active = QApplication::activeWindow();
    for (auto it = g_running.crbegin(); it != g_running.crend(); ++it) {
        if (!canOwn(*it, except))
            continue;
        // a window the running dialog opened and that is in front is in front of it
        if (canOwn(active, except) && active != *it && ownedBy(active, *it))
            return active;
        return *it;
    }
    if (QWidget *modal = QApplication::activeModalWidget(); canOwn(modal, except))
        return modal;
    if (canOwn(active, except))
        return active;
    if (canOwn(g_main, except))
        return g_main;
    // with no main window, the one window on screen is the one in front
    QWidget *only = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!canOwn(w, except))
            continue;
        if (only)
            return nullptr;
        only = w;
    }
    return only;
}

int messageBox(MessageBoxRequest request) { return messageBoxOver(nullptr, std::move(request)); }

int messageBoxOver(QWidget *given, MessageBoxRequest request)
{
    refuseHeldInput();
    clearTheWayForABox();
    tellOpening(QStringLiteral("box %1: %2").arg(request.title, request.text));
    const OpenMark open;
    int answer;
    QPointer<QWidget> owner;
    if (g_scripted) {
        owner = given ? given->window() : nullptr;
        if (!onScreen(owner, nullptr))
            owner = windowInFront();
        if (!owner && othersOnScreen(nullptr))
            reportUnowned(QStringLiteral("box %1: %2").arg(request.title, request.text));
        if (!g_answers.empty()) {
            answer = g_answers.front();
            g_answers.pop_front();
        } else {
            answer = request.defaultOk ? (request.yesNoCancel ? kAnswerYes : 1) : 2;
        }
        if (!request.okCancel && !request.yesNoCancel)
            answer = 1;
    } else {
        // on the heap: its owner may go while it shows, and the box with it
        const QPointer<QMessageBox> box = new QMessageBox(toQt(request.icon), request.title, request.text, QMessageBox::NoButton);
        QPushButton *ok = nullptr;
        QPushButton *yes = nullptr;
        QPushButton *no = nullptr;
        QPushButton *cancel = nullptr;
        if (request.yesNoCancel) {
            yes = box->addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
            no = box->addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
            cancel = box->addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
            box->setDefaultButton(request.defaultOk ? yes : cancel);
            box->setEscapeButton(cancel);
        } else {
            ok = box->addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
            if (request.okCancel)
                cancel = box->addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
            box->setDefaultButton(request.defaultOk || !cancel ? ok : cancel);
            box->setEscapeButton(cancel ? static_cast<QAbstractButton *>(cancel) : ok);
        }
        {
            const RunOver over(box, given);
            owner = box->parentWidget();
            box->exec();
        }
        const QAbstractButton *clicked = box ? box->clickedButton() : nullptr;
        if (request.yesNoCancel)
            answer = clicked && clicked == yes ? kAnswerYes : clicked && clicked == no ? kAnswerNo : 2;
        else
            answer = (clicked && clicked == ok) || !request.okCancel ? 1 : 2;
        delete box.data();
    }
    request.answer = answer;
    g_shown.append(request);
    g_shownOwners.append(owner);
    return answer;
}

int runModal(QDialog *dialog) { return runModalOver(dialog, nullptr); }

namespace {
// The toolkit's own dialogs (file chooser, print and page set-up, font, colour) run here: file,
// folder, printer and font names may be Chinese, so what their boxes and lists do not declare keeps the
// input method, as the toolkit has it.
void declareToolkitDialogBoxes(QDialog *dialog)
{
    static const char *const toolkit[] = {"QFileDialog", "QPrintDialog", "QPageSetupDialog", "QFontDialog",
                                          "QColorDialog"};
    if (std::none_of(std::begin(toolkit), std::end(toolkit), [dialog](const char *c) { return dialog->inherits(c); }))
        return;
    for (QWidget *box : dialog->findChildren<QLineEdit *>())
        if (boxTakes(box) == BoxTakes::Undeclared)
            markBoxTakes(box, BoxTakes::Text);
    for (QWidget *list : dialog->findChildren<QAbstractItemView *>())
        if (boxTakes(list) == BoxTakes::Undeclared)
            markBoxTakes(list, BoxTakes::Text);
}
}

int runModalOver(QDialog *dialog, QWidget *owner)
{
    declareToolkitDialogBoxes(dialog);
    refuseHeldInput();
    clearTheWayForABox();
    tellOpening(QStringLiteral("dialog ") + nameOf(dialog));
    g_dialogs << dialog->objectName();
    const OpenMark open;
    const RunOver over(dialog, owner);
    if (!g_scripted)
        return dialog->exec();
    dialog->setResult(QDialog::Rejected);
    dialog->show();
    // a window its own handler unloaded may be deleted by the time the script is done, as exec allows
    const QPointer<QDialog> alive(dialog);
    if (!g_dialogScripts.empty()) {
        auto script = std::move(g_dialogScripts.front());
        g_dialogScripts.pop_front();
        script(dialog);
    }
    if (!alive)
        return QDialog::Rejected;
    if (dialog->isVisible())
        dialog->done(dialog->result());
    return dialog->result();
}

std::function<void()> beforeEachBox(std::function<void()> step) { return std::exchange(g_beforeBox, std::move(step)); }

bool modalOpen() { return g_open > 0 || QApplication::activeModalWidget() != nullptr; }

namespace seam {
void setScripted(bool on) { g_scripted = on; }
bool scripted() { return g_scripted; }
void queueBoxAnswer(int answer) { g_answers.push_back(answer); }
void queueDialog(std::function<void(QDialog *)> script) { g_dialogScripts.push_back(std::move(script)); }
const QList<MessageBoxRequest> &shownBoxes() { return g_shown; }
QStringList shownDialogs() { return g_dialogs; }
QList<QPointer<QWidget>> shownBoxOwners() { return g_shownOwners; }
std::function<void(const QString &)> onBoxOpening(std::function<void(const QString &)> watch)
{
    return std::exchange(g_boxOpening, std::move(watch));
}
std::function<void(const QString &)> onUnowned(std::function<void(const QString &)> report)
{
    return std::exchange(g_reportUnowned, std::move(report));
}
void clear()
{
    g_answers.clear();
    g_dialogScripts.clear();
    g_shown.clear();
    g_shownOwners.clear();
    g_dialogs.clear();
}
}
}
