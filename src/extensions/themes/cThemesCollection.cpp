/*
 * Gathers the installed themes of one module from the folders below a path. Module goes into the
 * test of each folder name, so it has to be set before LoadThemes runs. A folder whose name or
 * manifest does not qualify is passed over, and the load still returns true.
 */
#include "extensions/themes/cThemesCollection.h"
#include "desk/librarymodules.h"
#include "runtime/basLibCommon.h"
#include "runtime/fileutil.h"

#include <QDir>
#include <QFileInfo>

cTheme *cThemesCollection::SelectedItem() const
{
    for (const auto &t : m_items)
        if (t->Selected)
            return t.get();
    return nullptr;
}

bool cThemesCollection::IsThemeFolderName(const QString &folderName, int module)
{
    const QStringList parts = folderName.split(u'.');
    // Tested before the parts are indexed; "dudo.tarvex.x" has three and is refused whatever the
    // module.
    if (parts.size() < 5)
        return false;
    const QString code = desk::LibraryModuleCode(module);
    return parts[0].compare(QLatin1String("dudo"), Qt::CaseInsensitive) == 0
           && parts[1].compare(QLatin1String("tarvex"), Qt::CaseInsensitive) == 0
           && parts[2].compare(code, Qt::CaseInsensitive) == 0;
}

bool cThemesCollection::LoadThemes(const QString &path)
{
    const QDir folder = startLoading(path);
    if (Path.isEmpty() || !folder.exists() || !folder.isReadable())
        return false;
    for (const QString &name : folderNames(folder)) {
        if (!IsThemeFolderName(name, Module))
            continue;
        auto theme = std::make_unique<cTheme>();
        if (theme->Initialize(manifestOf(name)))
            Add(std::move(theme));
    }
    return true;
}
