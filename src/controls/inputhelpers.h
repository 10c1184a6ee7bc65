#pragma once
// The input routines of the common runtime that work on controls: the desk font, the one-cell input
// grid, the byte and character limits of text boxes, the mask filter of masked boxes and fitting a
// sheet's columns to their texts. The KeyPress routines answer the key code to keep (0 drops it);
// the caller assigns it.

#include "platform/boxtakes.h"

#include <QPair>
#include <QString>

#include <functional>

class QAbstractItemView;
class QComboBox;
class QKeyEvent;
class QLineEdit;
class QWidget;

namespace controls {
class FlexGrid;
class SpreadSheet;
}

namespace basLibCommon {

// The desk font, filled from the settings at every login.
extern QString gstrFontName;   // "宋体"
extern QString gstrFontSize;   // points as text, "9"
extern bool gblnFontBold;

// Gives the control the desk font; a spreadsheet gets it on every cell.
void SetCtlFont(QWidget* ctl);

// Turns a flexible grid into one editable cell: its text is cell (1, 1), at most gintMaxKeyLen
// characters.
void InitInputGrid(controls::FlexGrid* grid);
// The input grid's row fitted again after its text changed: as high as the grid, or, with word wrap,
// as the text when that is taller (InitInputGrid keeps it fitted through every resize).
void FitInputGridRow(controls::FlexGrid* grid);
// The input grid's cell opened for typing with its whole text selected (nothing on a grid without its cell).
void EditInputGrid(controls::FlexGrid* grid);
// The input grid's text, its open editor's included.
void SetInputGridText(controls::FlexGrid* grid, const QString& text);

// Cuts the box's text to the characters that fit in limit GBK bytes (less trailing blanks) and puts
// the caret at its end; a text within the limit stays as it is, with the selection dropped.
void LimitTextBytes(QLineEdit* box, int limit);

// The box's text and caret as a typed key meets them: a key replaces the selected text (Tab into a
// box selects it), so a filled-in value can be overtyped.
QPair<QString, int> TypedOver(const QLineEdit* box);

int TextLenReached(QLineEdit* box, int keyAscii, int limit);
int FilterMaskKey(QLineEdit* box, int keyAscii, const QString& mask);

// The character a KeyPress routine is given for a key: one printable character typed without Ctrl;
// 0 for any other key. Tab, Shift+Tab, Return, Escape, Delete, Backspace and the arrows give 0, so they
// leave, close or edit as in any box.
int TypedChar(const QKeyEvent* key);
// The one key filter of every box that filters typed keys: each typed character (TypedChar) goes to
// keyPress, which answers the code to keep as a KeyPress routine does; 0 drops the key. Every other
// key passes untouched. Text pasted (Ctrl+V, Shift+Insert, the context menu, the middle button) or
// dropped into the box is typed into it key by key, less its line breaks, tabs and other control
// characters, so keyPress judges it too.
void FilterTypedKeys(QLineEdit* box, std::function<int(int)> keyPress);
// FilterTypedKeys with the box's mask (FilterMaskKey); no mask lets a character beyond ASCII through.
// A masked box takes digits only: it is declared a number (DeclareBox).
void FilterMaskedKeys(QLineEdit* box, const QString& mask);

// Text an input method commits into the box (a converted word, a full-width character) reaches it as
// typed keys, one character after the other, so that every key filter of the box judges each
// character as if it had been typed; a refused character is dropped as a refused key is. The
// composition the method shows meanwhile is not text yet and passes. FilterTypedKeys does this for
// its box; a box that judges its own keys (a combo box, a date box) asks for it itself.
void TypeCommittedText(QWidget* box);

// What a box takes, declared once where the box is made; the input method follows from it. A code or a
// number takes none, so a keyboard's or a scanner's keys reach the box as they are whatever method the
// desk has on, and text committed to it all the same is typed key by key; text keeps the method. Every
// line edit of a window is declared so (a spin, date or combo box on itself, a grid's cell editors on
// the grid); the tests fail for one that is not.
using platform::BoxTakes;
void DeclareBox(QWidget* box, BoxTakes takes);
// A box that takes codes and names: the input method only while namesNow() holds, asked again each time
// the box gets the focus, its text changes (a prefix typed) or kinds' choice changes.
void DeclareCodeOrNameBox(QWidget* box, std::function<bool()> namesNow, QComboBox* kinds = nullptr);
// The editors the view opens on its cells; per cell where the rows or columns differ (the model's row
// and column, from 0).
void DeclareCells(QAbstractItemView* view, BoxTakes takes);
void DeclareCells(QAbstractItemView* view, std::function<BoxTakes(int row, int column)> takes);
// DeclareCodeOrNameBox for the view's cell editors (a search cell whose kind decides what goes in).
void DeclareCodeOrNameCells(QAbstractItemView* view, std::function<bool()> namesNow, QComboBox* kinds = nullptr);

// lastCol 0 = the sheet's last column. Widths in the sheet's own column-width unit.
void AutoFitSpreadCols(controls::SpreadSheet* sheet, int firstCol, int lastCol);

}
