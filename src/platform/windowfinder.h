#pragma once
#include <QString>

class QWidget;

// Finding a program's main window by its title from another program of the system, and bringing it
// to the front: each program publishes its window under a local socket named after the user and
// the title.
namespace platform {

// Publishes the window under the title until the window is destroyed; false when the name is taken
// by a running program.
bool publishWindow(QWidget *window, const QString &title);
// True when a running program published a window of exactly this title; that window comes to the
// front. Waits at most timeoutMs for the other program to answer.
bool raiseWindowByTitle(const QString &title, int timeoutMs = 500);
// What keeps programs that must not see each other apart (test programs running at once): empty for
// the desk as staff run it.
QString programScope();
}
