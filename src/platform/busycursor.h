#pragma once
// The busy pointer (hourglass) over the whole program for the life of a scope.

namespace platform {

// Pushes the wait cursor when made and takes it back when it goes or at release(), whichever comes
// first. Without a GUI application (tests of plain code) it does nothing.
class BusyCursor
{
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
    // Takes the pointer back now, e.g. before a message box; later calls do nothing.
    void release();

private:
    bool m_on = false;
};

// The normal pointer for the life of a scope inside a busy one, e.g. over a message box, and the busy
// pointer back after; with no busy pointer up it does nothing.
class BusyCursorLifted
{
public:
    BusyCursorLifted();
    ~BusyCursorLifted();
    BusyCursorLifted(const BusyCursorLifted &) = delete;
    BusyCursorLifted &operator=(const BusyCursorLifted &) = delete;

private:
    bool m_lifted = false;
};
}
