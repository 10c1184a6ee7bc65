#pragma once
// A window put on screen for the operator to look at while the window he works in keeps the keyboard.
class QWidget;

namespace platform {

// Shows window (restored when minimised) above the others without making it the active window: the
// window of the program that is active keeps the keyboard, asked for again where the window system
// would give the new window the keyboard all the same.
void showWithoutActivating(QWidget *window);
}
