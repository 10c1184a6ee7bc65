#pragma once
// Whom a modal box or dialog (platform/modal.h) is run over. Every one has an owner, so that the window
// system keeps it above the window it serves and gives it no task-bar entry of its own: the owner its
// opener gave it, else the window in front. An owner that is not on screen (hidden, not yet shown,
// minimised) is none: the window in front takes its place. An owner that is not the dialog's own is
// lent for the run only; should it go while the dialog shows, the dialog closes as cancelled and is
// not deleted with it.
#include "platform/modal.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

namespace platform {

// The program's main window (the desk) registers itself: it owns what opens while none of the
// program's windows is active (at the start, on a timer's tick, while the operator is in another
// program). It is forgotten when deleted.
void setMainWindow(QWidget *window);
// The window a box or dialog opened now without an owner is run over: the innermost box or dialog
// running, else the active modal window, else the active window, else the main window, else the one
// window on screen; only one on screen, never except. Null when there is none.
QWidget *windowInFront(const QWidget *except = nullptr);
// As messageBox (platform/modal.h), over owner, the window whose handler raises it; a null owner is the
// window in front.
int messageBoxOver(QWidget *owner, MessageBoxRequest request);
// As runModal (platform/modal.h), over owner for the run; a null owner is the dialog's own, else the
// window in front.
int runModalOver(QDialog *dialog, QWidget *owner);

namespace seam {
// The owner of each box shown since the last clear, in the order of shownBoxes().
QList<QPointer<QWidget>> shownBoxOwners();
// Told of each box or dialog that runs with no owner, or over one that is hidden, while another window
// of the program is on screen, by its name or title; the tests' main fails the test that opens it.
// Answers the one told before.
std::function<void(const QString &)> onUnowned(std::function<void(const QString &)> report);
// Told of each box or dialog as it is about to open, by its title and text or by its name (the tests'
// main fails one that opens while the desk's transaction holds rows). Answers the one told before.
std::function<void(const QString &)> onBoxOpening(std::function<void(const QString &)> watch);
}
}
