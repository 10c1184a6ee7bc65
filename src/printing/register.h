#pragma once
// Registers the printing windows with the subsystems below printing.
namespace printing {
void Register();
}
