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
}
