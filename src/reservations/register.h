#pragma once

namespace reservations {
// Fills the reservations' entries of desk/upcalls.h.
void Register();
}
