#pragma once
// What a code scanned into the single box is: an item to lend, an item to return, or a reader card.
#include <QString>

class QWidget;

namespace basLTFunc {
class InetControl;
}

namespace readerid {

enum SimBarType {
    SimBarStopped = -1,  // a failure already reported, or a choice cancelled
    SimBarNone = 0,      // neither an item nor a card: the caller shows "E输入条码错误"
    SimBarLend = 1,      // a copy not on loan (or lent on a fetch request)
    SimBarReturn = 2,    // a copy on loan
    SimBarReader = 3,    // a reader card
};

// Classifies the code (trimmed and upper-cased by the caller) and leaves in box the text the single
// box is to hold: the item barcode for 1 and 2, the card barcode for 3, the last card candidate for 0.
// A code that is both an item and a card asks the operator (frmSelBar, modal over owner).
int ClassifySimBarCode(const QString &code, QString &box, basLTFunc::InetControl &inet, QWidget *owner = nullptr);
}
