/*
 * Connects the item boxes to the form's lend through one callback.
 */
#include "lending/lendregister.h"

#include "desk/frmCircMain.h"

namespace lending {

void RegisterLendServices()
{
    frmCircMain::ItemBoxes().intLendBook = [](frmCircMain *w) { return w->intLendBook(); };
}
}
