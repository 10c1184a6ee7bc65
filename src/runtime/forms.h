#pragma once
// Placing and unloading windows, and the one shared instance of each window class.
#include <QPoint>
#include <QWidget>
#include <functional>

namespace basLibCommon {

// Where CenterForm puts a window, in twips: mode 0 centres it on the screen and raises it by 270
// when its top would lie lower than 270; any other mode centres only horizontally and keeps top.
// Halves are whole twips, cut toward zero.
QPoint CenterPosition(int screenWidth, int screenHeight, int formWidth, int formHeight, int mode, int top);
// Places the window on its screen (the window's frame counts); errors are ignored.
void CenterForm(QWidget *form, int mode = 0);

// Unloads the window (its close handler runs, then it is hidden and deleted once control is back in
// the event loop, so a window may unload itself from its own handler) and clears the reference.
// Windows made through OneInstance get a fresh instance from instance() right after. An empty
// reference is ignored.
void UnloadForm(QWidget *&form);
// True inside the close handler run by UnloadForm (as opposed to the operator closing the window).
bool IsUnloading(const QWidget *form);
// For a close handler: a window the operator closed (not one being unloaded) is unloaded as by its
// exit button once the close event is over.
void UnloadWhenClosedByOperator(QWidget *form);
template <class T> void UnloadForm(T *&form)
{
    QWidget *w = form;
    form = nullptr;
    UnloadForm(w);
}

namespace detail {
void trackInstance(QWidget *form, std::function<void()> clearSlot);
}

// The one shared instance of a window class: created on first use, released by UnloadForm (or by
// unload(), which deletes it at once). The class befriends OneInstance<T> when its constructor is
// private.
template <class T> class OneInstance
{
public:
    static T *instance()
    {
        if (!slot()) {
            slot() = new T;
            detail::trackInstance(slot(), [] { slot() = nullptr; });
        }
        return slot();
    }
    static bool exists() { return slot() != nullptr; }
    // Deletes the instance at once; never call it from the window's own handlers (use UnloadForm).
    static void unload()
    {
        T *w = slot();
        slot() = nullptr;
        delete w;
    }

private:
    static T *&slot()
    {
        static T *p = nullptr;
        return p;
    }
};
}
