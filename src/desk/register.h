#pragma once

namespace desk {
// Fills the desk's entries of desk/upcalls.h and the runtime's hooks the desk provides.
void Register();
}
