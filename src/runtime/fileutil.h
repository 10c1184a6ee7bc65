#pragma once
#include <QString>
#include <QStringList>

// Paths, files, folders and started programs. Paths may use "/" or "\" between folders. A path is
// absolute when it starts at the root ("/") or names a drive ("X:", which this system has none of);
// any other path is relative to the program folder.
namespace mUtility {

// The path up to and including its last separator; "" when it has none.
QString GetParentFolder(const QString &path);
// add: the path with a final separator (unless it has one); !add: the path without it. "" stays "".
QString SetPathSlash(const QString &path, bool add);
// True when a file or a folder of that path exists; "*" and "?" in the last part match as wildcards.
bool FileExists(const QString &path);
// Deletes the file; every failure is ignored.
void DeleteFile(const QString &path);
// Creates every missing folder of the path, from the top; 0 when all exist afterwards, -1 otherwise.
int CreateFolderTree(const QString &path);
bool IsAbsolutePath(const QString &path);
bool IsRootedPath(const QString &path);
// Deletes the folder with its contents. Without force a read-only file or folder inside refuses the
// whole deletion, before anything is deleted. True when the folder is gone.
bool DeleteFolder(const QString &path, bool force);
// Starts the program with its arguments and waits until it ends (the window does not react
// meanwhile). 0 when it started and ended; -1 when it could not be started, with the reason in
// *errorText when given. windowStyle is accepted for the callers and has no effect here.
int ShellAndWait(const QString &program, const QStringList &arguments, int windowStyle = 1,
                 QString *errorText = nullptr);
}
