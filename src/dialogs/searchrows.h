#pragma once
// The criteria rows of the record search dialogs: an index kind, an operator and a one-cell grid that
// edits its value in place.
#include <QList>
#include <QString>

#include <functional>

class QComboBox;
class QObject;
class QWidget;

namespace controls {
class FlexGrid;
}

namespace dialogs {
// How many index kinds the loaded index table offers.
int indexKindCount();
// The code of the kind chosen in the box; empty for none or past the table.
QString indexKindCode(const QComboBox *kinds);
// The value cell's text; empty while the grid has no cell.
QString cellValue(const controls::FlexGrid *cell);
void setCellValue(controls::FlexGrid *cell, const QString &text);
// A click opens the cell's editor (its text selected with selectOnClick); Enter in the editor, or on a
// cell reached by Tab before its editor is open, calls onEnter.
void wireValueCell(controls::FlexGrid *cell, QObject *context, bool selectOnClick, const std::function<void()> &onEnter);
// The cell's editor opened as a click opens it, each time the focus moves into the cell from outside
// it (Tab, Shift+Tab, a window shown); an editor still open is taken up again from another control of
// the window and left as it was when the focus comes back from another window.
void openCellOnFocus(controls::FlexGrid *cell, bool selectAll);
// Escape in the open editor of one of the window's cells runs cancel, the window's own Escape (its
// 取消), instead of the cell's undo, which takes the key and would leave the window up.
void EscapeInCellsCancels(QWidget *window, const QList<controls::FlexGrid *> &cells, const std::function<void()> &cancel);
}
