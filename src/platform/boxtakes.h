#pragma once
// What a box takes, as the place that makes the box declares it: a copy's or reader's code, a number
// (an amount, a date, a count), text that may be Chinese, or codes and names by turns. The declaration
// decides whether the box takes the desk's input method (basLibCommon::DeclareBox and its kin); this is
// only where it is kept and found again.

class QObject;
class QWidget;

namespace platform {

enum class BoxTakes {
    Undeclared,
    Code,        // a copy's or reader's code: a scanner types it, no input method
    Number,      // an amount, a date, a count: no input method
    Text,        // names, titles, remarks, file names: keeps the input method
    CodeOrName,  // codes, or names under some kinds or prefixes: the input method follows them
    ByCell,      // a view whose cells differ: each editor is declared for its own cell as it opens
};

// Keeps the declaration on the box (a line edit, a spin, date or combo box) or on a view for the
// editors it opens on its cells.
void markBoxTakes(QObject *box, BoxTakes takes);
// The box's own declaration, or that of the spin, date or combo box it is the line of, or that of the
// view it edits a cell of; Undeclared when none says.
BoxTakes boxTakes(const QWidget *box);
}
