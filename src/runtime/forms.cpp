// Placing and unloading windows.
#include "runtime/forms.h"

#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QScreen>

namespace basLibCommon {

namespace {
// Twips per pixel. CenterForm multiplies pixel sizes by it before asking CenterPosition and
// divides the answer by it again.
constexpr int kTwips = 15;
const char *const kUnloadingProperty = "zoviUnloading";

QHash<QWidget *, std::function<void()>> &instanceSlots()
{
    static QHash<QWidget *, std::function<void()>> map;
    return map;
}

// The entry is erased before the callback runs, so the later destroyed signal of the same window
// finds nothing and cannot empty a slot that already holds a fresh instance.
void clearSlotOf(QWidget *form)
{
    auto &map = instanceSlots();
    const auto it = map.find(form);
    if (it == map.end())
        return;
    const std::function<void()> clear = it.value();
    map.erase(it);
    clear();
}
}

namespace detail {
void trackInstance(QWidget *form, std::function<void()> clearSlot)
{
    instanceSlots().insert(form, std::move(clearSlot));
    // A window deleted some other way must not leave its slot pointing at it.
    QObject::connect(form, &QObject::destroyed, [form] { clearSlotOf(form); });
}
}

QPoint CenterPosition(int screenWidth, int screenHeight, int formWidth, int formHeight, int mode, int top)
{
    const int left = (screenWidth - formWidth) / 2;
    if (mode != 0)
        return {left, top};
    // A 6000 high window on a 16200 high screen gets (16200 - 6000) / 2 = 5100, raised to 4830; a
    // result of exactly 270 stays.
    int newTop = (screenHeight - formHeight) / 2;
    if (newTop > 270)
        newTop -= 270;
    return {left, newTop};
}

void CenterForm(QWidget *form, int mode)
{
    if (!form)
        return;
    QScreen *screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QRect frame = form->frameGeometry();
    // The top is passed relative to the window's own screen, and move() adds the screen's corner
    // back, so a second monitor works too.
    const QPoint at = CenterPosition(area.width() * kTwips, area.height() * kTwips, frame.width() * kTwips,
                                     frame.height() * kTwips, mode, (frame.top() - area.top()) * kTwips);
    form->move(area.left() + at.x() / kTwips, area.top() + at.y() / kTwips);
}

bool IsUnloading(const QWidget *form) { return form && form->property(kUnloadingProperty).toBool(); }

void UnloadWhenClosedByOperator(QWidget *form)
{
    if (IsUnloading(form))
        return;
    // The window may be deleted before the queued call runs; the guarded pointer is then null and
    // UnloadForm does nothing.
    QPointer<QWidget> later(form);
    QMetaObject::invokeMethod(
        form,
        [later] {
            QWidget *w = later;
            UnloadForm(w);
        },
        Qt::QueuedConnection);
}

void UnloadForm(QWidget *&form)
{
    QPointer<QWidget> w = form;
    form = nullptr;
    if (!w)
        return;
    // The close handler runs as on any unload; a refusal there only concerns the operator's close.
    w->setProperty(kUnloadingProperty, true);
    w->close();
    // The close handler may have deleted the window.
    if (!w)
        return;
    // The slot is emptied before the deferred deletion, so instance() cannot return the dying
    // window.
    clearSlotOf(w);
    w->hide();
    w->deleteLater();
}
}
