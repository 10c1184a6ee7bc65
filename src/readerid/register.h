#pragma once

namespace readerid {
// Fills the reader identification's entries of desk/upcalls.h.
void Register();
}
