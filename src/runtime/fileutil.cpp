/*
 * Path and folder helpers that accept both "/" and "\" as separators and work on a file system
 * without drive letters. The functions that touch the disk first turn backslashes into slashes,
 * while the purely textual ones keep the separators they were given. Failure is reported through
 * the return value, except in DeleteFile, which reports nothing.
 */
#include "runtime/fileutil.h"

#include "platform/process.h"
#include "runtime/basLibCommon.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace mUtility {
namespace {

bool isSeparator(QChar c) { return c == u'/' || c == u'\\'; }

QString localForm(const QString &path)
{
    QString p = path;
    p.replace(u'\\', u'/');
    return p;
}

bool isDriveForm(const QString &path) { return path.contains(u':'); }

// Only a first part with ":" names a drive; a ":" further on belongs to a folder's name.
bool startsWithDrive(const QString &path)
{
    // Stops at the first separator: "C:\x" yields "C:" and counts as a drive, "a/b:c" yields "a"
    // and doesn't.
    qsizetype end = 0;
    while (end < path.size() && !isSeparator(path.at(end)))
        ++end;
    return isDriveForm(path.left(end));
}

// The owner's write bit stands for the read-only attribute (a test of access rights would pass
// everything for root).
bool isReadOnly(const QFileInfo &info)
{
    // Permissions are read through a link, so a link would be judged by its target; links are left
    // out.
    return !info.isSymLink() && !(info.permissions() & QFile::WriteOwner);
}

bool hasReadOnlyEntry(const QString &folder)
{
    // The iterator lists only what is inside, so the folder itself is tested separately.
    if (isReadOnly(QFileInfo(folder)))
        return true;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        if (isReadOnly(QFileInfo(it.next())))
            return true;
    }
    return false;
}

void makeOwnerWritable(const QString &folder)
{
    // The folder comes first, because its contents can't be listed without read and execute
    // rights. Below it only folders are changed: removing a file takes write permission on the
    // folder holding it, not on the file.
    QFile::setPermissions(folder, QFile::permissions(folder) | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOwner);
    QDirIterator it(folder, QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // Setting permissions on a link would change its target, which may lie outside the tree
        // being deleted.
        if (!info.isSymLink())
            QFile::setPermissions(info.filePath(),
                                  info.permissions() | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOwner);
    }
}
}

QString GetParentFolder(const QString &path)
{
    // The separator stays on the result: "a/b" gives "a/", and "a/b/" comes back whole because its
    // last character is already one. Without a separator the result is empty.
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (isSeparator(path.at(i)))
            return path.left(i + 1);
    }
    return QString();
}

QString SetPathSlash(const QString &path, bool add)
{
    if (path.isEmpty())
        return path;
    const bool ends = isSeparator(path.back());
    if (add) {
        if (ends)
            return path;
        // A backslash is added only when the path has backslashes and no slash; mixed or plain
        // paths get "/".
        const QChar sep = path.contains(u'\\') && !path.contains(u'/') ? u'\\' : u'/';
        return path + sep;
    }
    return ends ? path.left(path.size() - 1) : path;
}

bool IsAbsolutePath(const QString &path)
{
    return path.startsWith(u'/') || isDriveForm(path);
}

bool IsRootedPath(const QString &path) { return IsAbsolutePath(path); }

bool FileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString local = localForm(path);
    const QFileInfo info(local);
    const QString name = info.fileName();
    if (!name.contains(u'*') && !name.contains(u'?'))
        return info.exists();
    // Wildcards work in the last part only; the folder before it is taken literally.
    const QDir dir = info.dir();
    return !dir.entryList({name}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty();
}

void DeleteFile(const QString &path)
{
    const QString local = localForm(path);
    // A folder, or a link to one, is left alone.
    if (!QFileInfo(local).isDir())
        QFile::remove(local);
}

int CreateFolderTree(const QString &path)
{
    if (path.isEmpty())
        return -1;
    if (startsWithDrive(path))
        return -1;  // drives do not exist here
    if (!path.startsWith(u'/')) {
        const QString program = basLibCommon::ProgramFolder();
        if (!program.startsWith(u'/'))
            return -1;  // no folder to start from
        // A relative path is placed under the program folder. The joined path begins with "/", so
        // the recursion goes one level deep.
        return CreateFolderTree(isSeparator(path.front()) ? program + path : program + u'/' + path);
    }
    const QStringList parts = localForm(path).split(u'/', Qt::SkipEmptyParts);
    QString prefix;
    for (const QString &part : parts) {
        prefix += u'/' + part;
        const QFileInfo info(prefix);
        if (info.isDir())
            continue;
        // A file standing where a folder is needed ends the work. Folders made before that point
        // remain, so -1 doesn't mean nothing was created.
        if (info.exists() || !QDir().mkdir(prefix))
            return -1;
    }
    return 0;
}

bool DeleteFolder(const QString &path, bool force)
{
    if (path.isEmpty())
        return false;
    const QString local = localForm(path);
    const QFileInfo info(local);
    if (!info.isDir() || info.isSymLink())
        return false;
    // Without force a single read-only entry refuses the whole deletion, and this is checked
    // before anything is removed.
    if (!force && hasReadOnlyEntry(local))
        return false;
    if (force)
        makeOwnerWritable(local);
    QDir(local).removeRecursively();
    // The answer is whether the folder is gone; after false, part of its contents may already have
    // been deleted.
    return !QFileInfo::exists(local);
}

int ShellAndWait(const QString &program, const QStringList &arguments, int windowStyle, QString *errorText)
{
    Q_UNUSED(windowStyle);
    if (program.isEmpty()) {
        if (errorText)
            *errorText = QStringLiteral("File not found");
        return -1;
    }
    return platform::runAndWait(program, arguments, errorText);
}
}
