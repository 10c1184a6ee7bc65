#pragma once

namespace app {
// Makes every subsystem's services known to the lower layers that call them (start-up, login, the
// desk's handlers). Called once, before the program starts; tests of the whole desk call it too.
void RegisterAll();
}
