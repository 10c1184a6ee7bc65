#pragma once
// The common frame of Enter in the desk's item boxes (the lend box here, the return and single boxes
// in returning).
#include "runtime/basLibCommon.h"
#include "runtime/raisederror.h"

#include <QScopedValueRollback>
#include <QString>
#include <exception>

class frmCircMain;

namespace lending {

// The lend the lend box and the single box start (the desk window's own, or its stand-in): 0 or -1.
int LendFromItemBox(frmCircMain *w);

// An unexpected error of a box's own steps goes to the central reporter.
void ReportUnexpected(const basLibCommon::RuntimeError &e);
// An override given for one scan does not carry over to the next.
void ClearOverride();

// Enter in an item box is consumed and runs the box's steps once: refused with a beep while a
// transaction runs, marked busy while they run, their unexpected errors reported under source.
void BeepBusy();
template <typename Steps>
void OnItemBoxEnter(int &KeyAscii, bool &busy, const QString &source, Steps steps)
{
    if (KeyAscii != 13)
        return;
    KeyAscii = 0;
    if (busy) {
        BeepBusy();
        return;
    }
    const QScopedValueRollback<bool> running(busy, true);
    try {
        steps();
    } catch (const basLibCommon::RaisedError &e) {
        ReportUnexpected(e.error());
    } catch (const std::exception &e) {
        ReportUnexpected({1000, QString::fromUtf8(e.what()), source});
    }
}
}
