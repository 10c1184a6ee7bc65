#pragma once

namespace lending {
// Hands frmCircMain::intLendBook to the desk's item boxes.
void RegisterLendServices();
}
