// Paths, folders and started programs.
#include "runtime/fileutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mUtility;

namespace {
// Creates the file or replaces its contents. A failed ASSERT here ends only this helper, not the
// test that called it, and requires the function to return void.
void touch(const QString &path, const QByteArray &bytes = "x")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Points the program folder at a scratch folder for one test.
class ProgramFolderScope {
public:
    // The old value is saved in the initialisers, before the body overwrites it. The separate flag
    // is needed because qgetenv returns an empty array both for an unset variable and for one set
    // to nothing.
    explicit ProgramFolderScope(const QString &folder)
        : m_old(qgetenv("ZOVI_HOME"))
        , m_had(qEnvironmentVariableIsSet("ZOVI_HOME"))
    {
        qputenv("ZOVI_HOME", folder.toLocal8Bit());
    }
    // Puts the variable back even when a failed ASSERT leaves the test early. A variable that was
    // unset is removed again and not left behind empty.
    ~ProgramFolderScope()
    {
        if (m_had)
            qputenv("ZOVI_HOME", m_old);
        else
            qunsetenv("ZOVI_HOME");
    }

private:
    QByteArray m_old;
    bool m_had;
};
}

TEST(PathText, ParentFolderSlashAndAbsoluteTest)
{
    // The result keeps its trailing separator, in whichever style the path uses, so a file name
    // can be appended directly. A bare file name has no parent and gives an empty string.
    EXPECT_EQ(GetParentFolder(QStringLiteral("C:\\a\\b.txt")), QStringLiteral("C:\\a\\"));
    EXPECT_EQ(GetParentFolder(QStringLiteral("/opt/zovi/b.txt")), QStringLiteral("/opt/zovi/"));
    EXPECT_EQ(GetParentFolder(QStringLiteral("b.txt")), QString());

    EXPECT_EQ(SetPathSlash(QStringLiteral("C:\\a"), true), QStringLiteral("C:\\a\\"));
    EXPECT_EQ(SetPathSlash(QStringLiteral("C:\\a\\"), true), QStringLiteral("C:\\a\\"));
    EXPECT_EQ(SetPathSlash(QStringLiteral("C:\\a\\"), false), QStringLiteral("C:\\a"));
    EXPECT_EQ(SetPathSlash(QStringLiteral("/opt/a"), true), QStringLiteral("/opt/a/"));
    EXPECT_EQ(SetPathSlash(QStringLiteral("/opt/a/"), false), QStringLiteral("/opt/a"));
    // An empty path stays empty. Adding a slash would turn "no path" into the root folder.
    EXPECT_EQ(SetPathSlash(QString(), true), QString());
    EXPECT_EQ(SetPathSlash(QString(), false), QString());

    EXPECT_TRUE(IsAbsolutePath(QStringLiteral("/opt/a")));
    EXPECT_TRUE(IsAbsolutePath(QStringLiteral("C:\\a")));
    EXPECT_FALSE(IsAbsolutePath(QStringLiteral("tmp\\a")));
    // A leading backslash does not make a path rooted, which is why "\news\b" further down is
    // created under the program folder.
    EXPECT_FALSE(IsRootedPath(QStringLiteral("\\tmp")));
}

TEST(Folders, CreateFolderTreeCreatesMissingFoldersFromTheTop)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString x = root.path() + QStringLiteral("/x");
    ASSERT_TRUE(QDir().mkdir(x));

    // Only x exists, so y and z are made in one call. The result is 0 on success and -1 on
    // failure, and folders that already exist count as success.
    EXPECT_EQ(CreateFolderTree(x + QStringLiteral("/y/z")), 0);
    EXPECT_TRUE(QFileInfo(x + QStringLiteral("/y/z")).isDir());
    EXPECT_EQ(CreateFolderTree(x + QStringLiteral("/y/z")), 0);  // all there already

    EXPECT_EQ(CreateFolderTree(QStringLiteral("Q:\\x")), -1);  // no drives here

    touch(x + QStringLiteral("/file"));
    // The parent here is a regular file, so no folder can be made inside it.
    EXPECT_EQ(CreateFolderTree(x + QStringLiteral("/file/sub")), -1);

    // From here on, relative paths are resolved against the scratch folder, and their backslashes
    // become folder levels: "tmp\a" ends up as tmp/a below root.
    ProgramFolderScope home(root.path());
    EXPECT_EQ(CreateFolderTree(QStringLiteral("tmp\\a")), 0);
    EXPECT_TRUE(QFileInfo(root.path() + QStringLiteral("/tmp/a")).isDir());
    EXPECT_EQ(CreateFolderTree(QStringLiteral("\\news\\b")), 0);
    EXPECT_TRUE(QFileInfo(root.path() + QStringLiteral("/news/b")).isDir());

    // A ":" past the first part is part of a folder's name, not a drive.
    EXPECT_EQ(CreateFolderTree(x + QStringLiteral("/a:b/news")), 0);
    EXPECT_TRUE(QFileInfo(x + QStringLiteral("/a:b/news")).isDir());
    EXPECT_EQ(CreateFolderTree(QStringLiteral("tmp\\c:d\\news")), 0);
    EXPECT_TRUE(QFileInfo(root.path() + QStringLiteral("/tmp/c:d/news")).isDir());
    // A first part that ends in a colon is still taken as a drive, even with nothing after it.
    EXPECT_EQ(CreateFolderTree(QStringLiteral("Q:")), -1);
    // Now the colon sits in the program folder's own path, so joining a relative path to it must
    // not make it look like a drive. This scope is destroyed before the outer one, so the variable
    // first returns to root and then to its original state.
    ProgramFolderScope named(x + QStringLiteral("/a:b"));
    EXPECT_EQ(CreateFolderTree(QStringLiteral("News\\1")), 0);
    EXPECT_TRUE(QFileInfo(x + QStringLiteral("/a:b/News/1")).isDir());
}

TEST(Folders, FileExistsForFilesFoldersAndWildcards)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    touch(root.path() + QStringLiteral("/a.ini"));
    QDir(root.path()).mkdir(QStringLiteral("sub"));

    EXPECT_TRUE(FileExists(root.path() + QStringLiteral("/a.ini")));
    EXPECT_TRUE(FileExists(root.path() + QStringLiteral("/sub")));
    // The pattern is joined with a backslash to a path that uses slashes; both separators have to
    // work within one path.
    EXPECT_TRUE(FileExists(root.path() + QStringLiteral("\\*.ini")));
    // The question mark stands for exactly one character, here the "a" of a.ini.
    EXPECT_TRUE(FileExists(root.path() + QStringLiteral("/?.ini")));
    EXPECT_FALSE(FileExists(root.path() + QStringLiteral("/*.txt")));
    EXPECT_FALSE(FileExists(root.path() + QStringLiteral("/missing")));
    EXPECT_FALSE(FileExists(QString()));

    DeleteFile(root.path() + QStringLiteral("/a.ini"));
    EXPECT_FALSE(FileExists(root.path() + QStringLiteral("/a.ini")));
    DeleteFile(root.path() + QStringLiteral("/a.ini"));  // a second time: nothing happens
    DeleteFile(root.path() + QStringLiteral("/sub"));    // a folder is no file
    EXPECT_TRUE(FileExists(root.path() + QStringLiteral("/sub")));
}

TEST(Folders, DeleteFolderRefusesReadOnlyContentsUnlessForced)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString top = root.path() + QStringLiteral("/addin");
    ASSERT_EQ(CreateFolderTree(top + QStringLiteral("/deep/er")), 0);
    touch(top + QStringLiteral("/deep/er/f.txt"));
    touch(top + QStringLiteral("/ro.txt"));
    // This one file without write permission is what makes the unforced deletion refuse. The plain
    // file lies in another branch, so a deletion that stopped halfway would show up there.
    QFile::setPermissions(top + QStringLiteral("/ro.txt"), QFile::ReadOwner);

    EXPECT_FALSE(DeleteFolder(top, false));
    EXPECT_TRUE(QFileInfo::exists(top + QStringLiteral("/deep/er/f.txt")));  // nothing half-deleted

    EXPECT_TRUE(DeleteFolder(top, true));
    EXPECT_FALSE(QFileInfo::exists(top));

    // A missing folder answers false even when forced, so false does not always mean that
    // something was left behind.
    EXPECT_FALSE(DeleteFolder(top, true));  // already gone

    // Builds the same tree without a read-only file, to show that the earlier refusal came from
    // the permission and not from the folder having contents.
    ASSERT_EQ(CreateFolderTree(top + QStringLiteral("/plain")), 0);
    touch(top + QStringLiteral("/plain/f.txt"));
    EXPECT_TRUE(DeleteFolder(top, false));
}

TEST(Processes, ShellAndWaitWaitsForTheProgramAndReportsAStartFailure)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // After -c and the script, sh takes "sh" as $0, "a b" as $1 and this path as $2. The script
    // sleeps 0.2 seconds before writing, so the file can be read straight after the call only if
    // the call waited for the program to end.
    const QString marker = root.path() + QStringLiteral("/done");
    // The argument with a blank arrives as one argument: no command line is split.
    EXPECT_EQ(ShellAndWait(QStringLiteral("/bin/sh"),
                           {QStringLiteral("-c"), QStringLiteral("sleep 0.2; printf '%s' \"$1\" > \"$2\""),
                            QStringLiteral("sh"), QStringLiteral("a b"), marker},
                           1),
              0);
    QFile f(marker);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("a b"));

    QString error;
    EXPECT_EQ(ShellAndWait(root.path() + QStringLiteral("/no-such-program"), {}, 1, &error), -1);
    EXPECT_FALSE(error.isEmpty());
    // The window style and the error text can both be left out, and a failed start is still
    // reported as -1.
    EXPECT_EQ(ShellAndWait(root.path() + QStringLiteral("/no-such-program"), {}), -1);
}
