#pragma once
// What reader identification needs of subsystems built after it: the item barcode rules and the
// reader-barcode read rule (lending) and the reader's reservations (reservations). Each registers its
// entry at start-up; an empty entry leaves the code as scanned, or loads nothing.
#include <QString>
#include <functional>

class frmCircMain;

namespace readerid {

struct IdentHooks {
    // 1 when the reader-barcode read rule is on (gintBarReadRuleUsed).
    std::function<int()> BarReadRuleUsed;
    // The card barcode the read rule makes of a scanned code.
    std::function<QString(const QString &)> ApplyBarReadRule;
    // The item form of a scanned code after the item barcode rules (with the BookBar setting).
    std::function<QString(const QString &)> ApplyItemBarcodeRules;
    // Loads the reader's open reservations into the window; true when that failed.
    std::function<bool(frmCircMain *)> pLoadRedrPregList;
};

inline IdentHooks &Hooks()
{
    static IdentHooks hooks;
    return hooks;
}

// The read rule applied when it is on; the code itself otherwise.
inline QString ReadRuleApplied(const QString &code)
{
    IdentHooks &h = Hooks();
    if (h.BarReadRuleUsed && h.BarReadRuleUsed() == 1 && h.ApplyBarReadRule)
        return h.ApplyBarReadRule(code);
    return code;
}
}
