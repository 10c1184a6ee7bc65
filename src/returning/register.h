#pragma once

namespace returning {
// Fills the return's and the renewal's entries of desk/upcalls.h.
void Register();
}
