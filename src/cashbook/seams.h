#pragma once
// The cash book's stand-ins (platform/seams.h): empty members run the folder's own code.
#include "cashbook/cashbook.h"
#include "platform/seams.h"

#include <QStringList>
#include <array>
#include <functional>

class QWidget;
namespace controls {
class SpreadSheet;
}

namespace cashbook {

class frmMoneyAccount;
// The detail window of a page, handed the bill numbers of the page's marked payments in grid order.
using DetailOpener = std::function<void(frmMoneyAccount *, const QStringList &billNos)>;

struct CashBookSeams {
    // each page's detail window (a page without one opens nothing)
    std::array<DetailOpener, kPages> DetailOpeners;
    // the lists' export (basExport::SaveSpreadToFile)
    std::function<void(controls::SpreadSheet *, QWidget *caller)> ListExport;
};
inline CashBookSeams &Seams() { return platform::seam::folderSeams<CashBookSeams>(); }
}
