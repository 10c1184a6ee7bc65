#pragma once
// Registers the maintenance windows with the desk: one line per window in Register().
namespace maintenance {
void Register();
}
