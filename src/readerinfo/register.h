#pragma once

namespace readerinfo {
// Fills the registry's reader information entries and the command that opens the window.
void Register();
}
