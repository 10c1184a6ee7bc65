#pragma once
// Registers the logs' windows behind their menu commands.
namespace logs {
void Register();
}
