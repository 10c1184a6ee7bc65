#pragma once
// What the add-in and theme collections share: the packages folder and manifest name, and the
// packages in the order of adding, each owned by the collection. IDs compare without regard to case.
#include "runtime/basLibCommon.h"
#include "runtime/fileutil.h"

#include <QDir>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

template <class Package> class PackageCollection
{
public:
    PackageCollection() = default;
    PackageCollection(const PackageCollection &) = delete;
    PackageCollection &operator=(const PackageCollection &) = delete;

    QString Path;        // the packages folder, without a trailing separator once loaded
    QString ConfigFile;  // the manifest's file name in every package folder

    QList<Package *> items() const
    {
        QList<Package *> out;
        for (const auto &p : m_items)
            out.append(p.get());
        return out;
    }
    Package *item(const QString &id) const
    {
        for (const auto &p : m_items)
            if (p->ID.compare(id, Qt::CaseInsensitive) == 0)
                return p.get();
        return nullptr;
    }
    // Adds the package unless one of its ID is there (then it is destroyed and false comes back).
    bool Add(std::unique_ptr<Package> package)
    {
        if (!package || item(package->ID))
            return false;
        m_items.push_back(std::move(package));
        return true;
    }
    // Takes the package out and destroys it.
    void Remove(Package *package)
    {
        for (auto it = m_items.begin(); it != m_items.end(); ++it)
            if (it->get() == package) {
                m_items.erase(it);
                return;
            }
    }
    void Clear() { m_items.clear(); }

protected:
    // Empties the collection, takes path (when given) as Path and answers the folder.
    QDir startLoading(const QString &path)
    {
        Clear();
        if (!path.isEmpty())
            Path = mUtility::SetPathSlash(path, false);
        return QDir(basLibCommon::LocalPath(Path));
    }
    // The subfolders, sorted by name, so that the first of two packages with one ID is the same on
    // every machine; and the manifest path of one of them.
    static QStringList folderNames(const QDir &folder) { return folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name); }
    QString manifestOf(const QString &folderName) const { return Path + u'\\' + folderName + u'\\' + ConfigFile; }

    std::vector<std::unique_ptr<Package>> m_items;
};
