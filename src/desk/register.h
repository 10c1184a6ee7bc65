#pragma once

namespace desk {
// Fills the runtime's hooks the desk provides.
void Register();
}
