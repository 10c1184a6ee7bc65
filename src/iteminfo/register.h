#pragma once
// The item information subsystem's entries: the item window, opened by the desk's menu command and
// by its loan, return and item boxes.
#include "desk/upcalls.h"

namespace iteminfo {
// Shows the item window modeless for the record, the quick search preset by kind caption and text.
void ShowBookInfo(frmCircMain *owner, const upcalls::ItemWindowArgs &args);
void Register();
}
