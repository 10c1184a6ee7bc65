#pragma once
// The list (flexible grid or spreadsheet) that the focus left last in its window, for a window whose
// focus goes back to a box after each click: its current list once the focus has moved on.
class QWidget;

namespace controls {
void noteListLeft(QWidget* list);
QWidget* lastListLeft(const QWidget* window);
}
