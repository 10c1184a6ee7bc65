#include "extensions/themes/cThemesCollection.h"
#include "desk/librarymodules.h"
#include "runtime/basLibCommon.h"
#include "runtime/fileutil.h"

#include <QDir>
#include <QFileInfo>

QList<cTheme *> cThemesCollection::Themes() const
{
    QList<cTheme *> out;
    for (const auto &t : m_themes)
        out.append(t.get());
    return out;
}

cTheme *cThemesCollection::Theme(const QString &id) const
{
    for (const auto &t : m_themes)
        if (t->ID.compare(id, Qt::CaseInsensitive) == 0)
            return t.get();
    return nullptr;
}

bool cThemesCollection::Add(std::unique_ptr<cTheme> theme)
{
    if (!theme || Theme(theme->ID))
        return false;
    m_themes.push_back(std::move(theme));
    return true;
}

void cThemesCollection::Remove(cTheme *theme)
{
    for (auto it = m_themes.begin(); it != m_themes.end(); ++it)
        if (it->get() == theme) {
            m_themes.erase(it);
            return;
        }
}

void cThemesCollection::Clear()
{
    m_themes.clear();
}

cTheme *cThemesCollection::SelectedItem() const
{
    for (const auto &t : m_themes)
        if (t->Selected)
            return t.get();
    return nullptr;
}

bool cThemesCollection::IsThemeFolderName(const QString &folderName, int module)
{
    const QStringList parts = folderName.split(u'.');
    if (parts.size() < 5)
        return false;
    const QString code = desk::LibraryModuleCode(module);
    return parts[0].compare(QLatin1String("dudo"), Qt::CaseInsensitive) == 0
           && parts[1].compare(QLatin1String("tarvex"), Qt::CaseInsensitive) == 0
           && parts[2].compare(code, Qt::CaseInsensitive) == 0;
}

bool cThemesCollection::LoadThemes(const QString &path)
{
    Clear();
    if (!path.isEmpty())
        Path = mUtility::SetPathSlash(path, false);
    const QDir folder(basLibCommon::LocalPath(Path));
    if (Path.isEmpty() || !folder.exists() || !folder.isReadable())
        return false;
    // sorted by name, so that the first of two themes with one ID is the same on every machine
    const QStringList names = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        if (!IsThemeFolderName(name, Module))
            continue;
        auto theme = std::make_unique<cTheme>();
        if (theme->Initialize(Path + u'\\' + name + u'\\' + ConfigFile))
            Add(std::move(theme));
    }
    return true;
}
