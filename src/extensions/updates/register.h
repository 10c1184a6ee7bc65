#pragma once

namespace updates {
// Fills the registry's entries for release notes, the text viewer, the updater and the cloud link.
void Register();
}
