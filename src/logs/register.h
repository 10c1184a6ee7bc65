#pragma once
// Registers the exports with the subsystems below the logs.
namespace logs {
void Register();
}
