#pragma once

namespace circ {
// Adds the settings loads of the circulation rules to desk/upcalls.h's list, in the order they run.
void Register();
}
