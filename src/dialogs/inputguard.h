#pragma once
// Keys and clicks a window refuses at certain times: its choices while one of its runs lets events in,
// and Escape in a window whose listed result only its own button may throw away.
#include <QList>

class QEvent;
class QObject;
class QWidget;

namespace dialogs {

// Tab, Shift+Tab and a modifier held down alone: keys that move on or wait for another, choosing nothing.
bool onlyMovesOn(int key);

// While busy is true, a click, a key, text an input method commits or the wheel on any of these controls
// changes nothing and beeps (Tab and Shift+Tab still move on), so a run that lets events in is not
// spoilt by a choice made meanwhile. A key is refused as part of the code it belongs to
// (platform::refuseKeyOfScan): a code scanned meanwhile is refused whole, with one beep, also its keys
// that come once the run has ended, and the box keeps what it held before the code.
// busy must outlive the controls: a member of their window.
void refuseInputWhileBusy(const QList<QWidget *> &controls, const bool &busy);
// One event reaching such a control while busy: true when it is refused (and was beeped or handed to
// the gate), false when it may go on.
bool refusedAsBusyInput(QObject *watched, QEvent *e);
// The same for the control and every widget inside it, also those made later (a grid's cell editor).
void refuseInputWhileBusyInside(QWidget *control, const bool &busy);

// Escape does not close the window; its close button and close box still do.
void keepOpenOnEscape(QWidget *window);
}
