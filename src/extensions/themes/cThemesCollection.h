#pragma once
// The themes of one module of the library system, read from the theme folders below Path: a folder
// whose name, split at ".", has at least five parts, the first three "dudo", "tarvex" and the module's
// code (letter case ignored), and that holds a manifest named ConfigFile which reads as a theme.
// IDs compare without regard to case; of two themes with one ID the first folder by name is kept.
#include "extensions/themes/cTheme.h"

#include <memory>
#include <vector>

class cThemesCollection {
public:
    cThemesCollection() = default;
    cThemesCollection(const cThemesCollection &) = delete;
    cThemesCollection &operator=(const cThemesCollection &) = delete;

    int Module = 0;
    QString Path;  // the themes folder, without a trailing separator once LoadThemes ran
    QString ConfigFile;

    // In the order of adding.
    QList<cTheme *> Themes() const;
    cTheme *Theme(const QString &id) const;  // nullptr when absent
    // Adds the theme unless one of its ID is there (then false, and the theme is dropped).
    bool Add(std::unique_ptr<cTheme> theme);
    void Remove(cTheme *theme);
    void Clear();
    cTheme *SelectedItem() const;

    // Empties the collection and reads the folders of path (of Path when empty), sorted by name;
    // false when the folder cannot be read.
    bool LoadThemes(const QString &path);

    static bool IsThemeFolderName(const QString &folderName, int module);

private:
    std::vector<std::unique_ptr<cTheme>> m_themes;
};
