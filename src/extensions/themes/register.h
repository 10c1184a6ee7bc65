#pragma once

namespace themes {
// Fills the theme entries of desk/upcalls.h and the theme control's applier.
void Register();
}
