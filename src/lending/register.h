#pragma once

namespace lending {
// Fills lending's entries of desk/upcalls.h.
void Register();
}
