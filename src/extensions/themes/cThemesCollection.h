#pragma once
// The themes of one module of the library system, read from the theme folders below Path: a folder
// whose name, split at ".", has at least five parts, the first three "dudo", "tarvex" and the module's
// code (letter case ignored), and that holds a manifest named ConfigFile which reads as a theme.
// IDs compare without regard to case; of two themes with one ID the first folder by name is kept.
#include "extensions/packages/packagecollection.h"
#include "extensions/themes/cTheme.h"

#include <memory>
#include <vector>

class cThemesCollection : public PackageCollection<cTheme> {
public:
    int Module = 0;

    // In the order of adding.
    QList<cTheme *> Themes() const { return items(); }
    cTheme *Theme(const QString &id) const { return item(id); }  // nullptr when absent
    cTheme *SelectedItem() const;

    // Empties the collection and reads the folders of path (of Path when empty), sorted by name;
    // false when the folder cannot be read.
    bool LoadThemes(const QString &path);

    static bool IsThemeFolderName(const QString &folderName, int module);
};
