#pragma once

namespace addins {
// Fills the add-in entries of desk/upcalls.h.
void Register();
}
