#pragma once
// The settings subsystem's entries: the desk's commands for the rule lookup and the reader-barcode
// read rule,
// and the settings dialog.
namespace settings {
void Register();
}
