#pragma once
// The ten modules of the library system by number, with the short code that names a module's theme
// folders and packages ("dudo.tarvex.<code>...") and its name, the name the desk's module menu shows.
#include <QString>

namespace desk {

// The module's code, "" for a number outside 0 to 9.
QString LibraryModuleCode(int module);
// The module's name as the desk's module switcher shows it, "" for a number outside 0 to 9.
QString LibraryModuleName(int module);

}
