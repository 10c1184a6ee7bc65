// Unpacking packages: the list, the questions about it, and extraction that writes only inside the
// target folder, never over an existing file and never more than the cap.
#include "extensions/packages/cUnzip.h"
#include "zipmaker.h"
#include "platform/gbk.h"
#include "runtime/raisederror.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

namespace {

using addintest::ZipEntry;
using addintest::makeZip;

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

class Unzip : public ::testing::Test {
protected:
    // A failed makeZip is recorded but does not stop the test, so the path may then name no usable
    // archive.
    QString zip(const QString &name, const QList<ZipEntry> &entries)
    {
        const QString path = dir.path() + u'/' + name;
        EXPECT_TRUE(makeZip(path, entries));
        return path;
    }
    // Nothing here creates this folder; the extraction has to do so.
    QString target() const { return dir.path() + QStringLiteral("/out"); }
    // Each test gets its own fixture object and so its own directory, which is deleted with its
    // contents when the test ends.
    QTemporaryDir dir;
};

} // namespace

TEST_F(Unzip, ListsFilesWithTheirFoldersAndAnswersByName)
{
    // The name goes into the archive as GBK bytes while another entry uses UTF-8; both must come
    // out of the listing as the right text.
    const QByteArray gbkName = platform::toGbk(QStringLiteral("插件/说明.txt"));
    cUnzip u;
    u.setZipFile(zip(QStringLiteral("a.hpz"), {{"one/", {}, ZipEntry::Folder},
                                               {"one/addin.xml", "<addin id=\"1\"/>"},
                                               {"one/two/lib.so", QByteArray(5000, 'x')},
                                               {"two/ADDIN.XML", "<addin id=\"2\"/>"},
                                               {gbkName, "gbk", ZipEntry::Gbk},
                                               {"读我.txt", "utf8"},
                                               {"root.txt", "r"}}));
    u.Directory();
    // Seven entries went in and six are listed: the folder entry "one/" is not counted.
    ASSERT_EQ(u.FileCount(), 6);
    const struct {
        QString name, folder;
    } listed[] = {{"addin.xml", "one"}, {"lib.so", "one\\two"}, {"ADDIN.XML", "two"},
                  {QStringLiteral("说明.txt"), QStringLiteral("插件")}, {QStringLiteral("读我.txt"), ""}, {"root.txt", ""}};
    // The accessors count from 1, hence i + 1. Folders come back with backslashes and without a
    // closing one, and every file starts out selected.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(u.FileName(i + 1), listed[i].name) << i;
        EXPECT_EQ(u.FileDirectory(i + 1), listed[i].folder) << i;
        EXPECT_TRUE(u.FileSelected(i + 1));
    }
    EXPECT_EQ(u.FileCompressionMethod(2), QStringLiteral("Deflated"));
    // Entry 2 is lib.so, 5000 equal bytes, which deflate shrinks by far more than 90 percent.
    EXPECT_GT(u.FileCompressionRatio(2), 90);
    EXPECT_FALSE(u.FileEncrypted(1));
    EXPECT_TRUE(u.IsExistFile(QStringLiteral("addin.xml")));
    EXPECT_FALSE(u.IsExistFile(QStringLiteral("addin")));
    QStringList paths;
    // The search ignores case and finds both manifests. The list starts with an empty item, so the
    // hits sit at 1 to the returned count.
    EXPECT_EQ(u.GetFilePath(QStringLiteral("Addin.Xml"), paths), 2);
    EXPECT_EQ(paths, (QStringList{QString(), "one", "two"}));
    EXPECT_EQ(u.GetFilePath(QStringLiteral("none"), paths), 0);
    // The list is rebuilt on each call: after a miss only the empty first item is left of the
    // earlier result.
    EXPECT_EQ(paths, QStringList{QString()});

    // listing again appends; setting the file empties
    u.Directory();
    EXPECT_EQ(u.FileCount(), 12);
    // Setting even the same path drops the listing, so Directory has to be called again before any
    // question by number or name.
    u.setZipFile(u.ZipFile());
    EXPECT_EQ(u.FileCount(), 0);
    EXPECT_FALSE(u.IsExistFile(QStringLiteral("addin.xml")));
    EXPECT_EQ(u.GetFilePath(QStringLiteral("addin.xml"), paths), 0);
    // With an empty listing number 1 is out of range, which raises an error instead of returning
    // an empty name.
    EXPECT_THROW(u.FileName(1), basLibCommon::RaisedError);

    // a file that is no archive lists nothing and extracts nothing
    QFile text(dir.path() + QStringLiteral("/plain.hpz"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a zip");
    text.close();
    u.setZipFile(text.fileName());
    u.Directory();
    EXPECT_EQ(u.FileCount(), 0);
    u.UnzipFolder = target();
    EXPECT_FALSE(u.Unzip());
    cUnzip none;
    EXPECT_FALSE(none.Unzip());

    long major = 0, minor = 0, revision = 0;
    QDate date;
    QString extra;
    none.GetVersion(major, minor, revision, date, extra);
    EXPECT_EQ(extra, QString::fromLatin1(zip_libzip_version()));
    EXPECT_EQ(QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(revision), extra);
}

TEST_F(Unzip, ExtractsTheSelectedEntriesWithTheirFolders)
{
    cUnzip u;
    u.setZipFile(zip(QStringLiteral("a.hpz"), {{"p/addin.xml", "manifest"}, {"p/sub/", {}, ZipEntry::Folder},
                                               {"p/sub/x.txt", "x"}, {"p/skip.txt", "skip"}}));
    u.Directory();
    // The folder entry takes no number, so 3 is p/skip.txt although it stands fourth in the
    // archive.
    u.setFileSelected(3, false);
    u.UnzipFolder = target();
    u.UseFolderNames = true;
    QStringList progress;
    QObject::connect(&u, &cUnzip::Progress, [&](long, const QString &m) { progress << m; });
    EXPECT_TRUE(u.Unzip());
    EXPECT_EQ(contentOf(target() + QStringLiteral("/p/addin.xml")), "manifest");
    EXPECT_EQ(contentOf(target() + QStringLiteral("/p/sub/x.txt")), "x");
    EXPECT_FALSE(QFile::exists(target() + QStringLiteral("/p/skip.txt")));
    // One message for each file written: the skipped file and the folder entry send none.
    EXPECT_EQ(progress.size(), 2);

    // all selected: everything, folders included; an existing file is left as it was
    QFile::remove(target() + QStringLiteral("/p/sub/x.txt"));
    QFile mine(target() + QStringLiteral("/p/addin.xml"));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("installed");
    mine.close();
    u.setFileSelected(3, true);
    long asked = 0;
    QObject::connect(&u, &cUnzip::OverwritePrompt, [&](const QString &, long &response) {
        // The response arrives preset to 100, and the handler leaves it so; the existing file is
        // then kept.
        EXPECT_EQ(response, 100);
        ++asked;
    });
    // One file left unwritten makes the whole answer false, although the other files are
    // extracted.
    EXPECT_FALSE(u.Unzip());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(contentOf(target() + QStringLiteral("/p/addin.xml")), "installed");
    EXPECT_EQ(contentOf(target() + QStringLiteral("/p/sub/x.txt")), "x");
    EXPECT_EQ(contentOf(target() + QStringLiteral("/p/skip.txt")), "skip");

    // without folder names every file lands in the target itself
    cUnzip flat;
    flat.setZipFile(u.ZipFile());
    flat.UnzipFolder = target() + QStringLiteral("/flat");
    // Directory was not called here: without a listing Unzip takes every entry. UseFolderNames is
    // off unless set.
    EXPECT_TRUE(flat.Unzip());
    EXPECT_EQ(QDir(flat.UnzipFolder).entryList(QDir::Files, QDir::Name), (QStringList{"addin.xml", "skip.txt", "x.txt"}));
}

TEST_F(Unzip, HostileEntriesAreNotWritten)
{
    // The first four names lead out of the target by parent steps, a root or a drive. The order
    // matters further down, where secret.txt is addressed as number 6.
    QList<ZipEntry> entries{{"../evil.txt", "e"},
                            {"/etc/zovi-evil", "e"},
                            {"C:\\evil.txt", "e"},
                            {"a/../../evil2.txt", "e"},
                            {"link", "/etc/passwd", ZipEntry::Link},
                            {"secret.txt", "s", ZipEntry::Encrypted},
                            {"secret2.txt", "s", ZipEntry::Encrypted},
                            {"ok/a:b.txt", "colon"},
                            {"ok/back\\slash.txt", "bs"},
                            {"ok/dupA.txt", "first"},
                            {"ok/dupB.txt", "second"},
                            {QByteArray(300, 'n'), "long"},
                            {"ok/good.txt", "good"}};
    for (int i = 0; i < 5000; ++i)
        entries.append({"many/" + QByteArray::number(i) + ".txt", "m"});
    cUnzip u;
    u.setZipFile(zip(QStringLiteral("evil.hpz"), entries));
    {
        // libzip writes no two entries of one name: the second gets the first's name afterwards
        QFile f(u.ZipFile());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        // Both names have the same length, so the offsets stored in the archive stay valid. The
        // replacement reaches every place where the name is stored.
        bytes.replace("ok/dupB.txt", "ok/dupA.txt");
        // Reading moved the position to the end; without going back the changed bytes would be
        // appended.
        f.seek(0);
        f.write(bytes);
    }
    u.Directory();
    // Listing filters nothing out here: refused entries and the link are counted too, and the
    // refusal comes only in Unzip.
    EXPECT_EQ(u.FileCount(), entries.size());
    EXPECT_TRUE(u.FileEncrypted(6));
    int passwordAsked = 0;
    // The handler leaves the password as it was, which counts as a refusal.
    QObject::connect(&u, &cUnzip::PasswordRequest, [&](QString &, bool &) { ++passwordAsked; });
    u.UnzipFolder = target();
    u.UseFolderNames = true;
    EXPECT_FALSE(u.Unzip());
    EXPECT_EQ(passwordAsked, 1);  // refused once, not asked again in the run
    const QStringList outside = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // Only the archive and the target folder may exist beside each other; a file written one level
    // up would show here.
    EXPECT_EQ(outside, (QStringList{"evil.hpz", "out"}));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/etc/zovi-evil")));
    for (const char *absent : {"link", "secret.txt", "secret2.txt", "evil2.txt"})
        EXPECT_FALSE(QFileInfo::exists(target() + u'/' + QLatin1String(absent))) << absent;
    EXPECT_EQ(contentOf(target() + QStringLiteral("/ok/a:b.txt")), "colon");
    // A backslash inside an entry name separates folders, so this file lands in ok/back, while the
    // colon above stays part of the name.
    EXPECT_EQ(contentOf(target() + QStringLiteral("/ok/back/slash.txt")), "bs");
    // The second entry of this name meets the file just written by the first and does not replace
    // it.
    EXPECT_EQ(contentOf(target() + QStringLiteral("/ok/dupA.txt")), "first");
    EXPECT_EQ(contentOf(target() + QStringLiteral("/ok/good.txt")), "good");
    // The count includes the "." and ".." entries, hence the 2 taken off.
    EXPECT_EQ(QDir(target() + QStringLiteral("/many")).count() - 2, 5000u);

    // with a password given, the encrypted entries are extracted
    cUnzip keyed;
    keyed.setZipFile(u.ZipFile());
    keyed.Directory();
    // Only the encrypted entries stay selected. The refused paths and the duplicate would
    // otherwise turn the answer false again.
    for (long i = 1; i <= keyed.FileCount(); ++i)
        keyed.setFileSelected(i, keyed.FileEncrypted(i));
    keyed.UnzipFolder = target() + QStringLiteral("/keyed");
    QObject::connect(&keyed, &cUnzip::PasswordRequest, [](QString &p, bool &) { p = QStringLiteral(" secret "); });
    EXPECT_TRUE(keyed.Unzip());
    EXPECT_EQ(contentOf(keyed.UnzipFolder + QStringLiteral("/secret2.txt")), "s");
}

TEST_F(Unzip, BombsAndTruncatedArchivesStopWithoutLeavingHalfFiles)
{
    cUnzip u;
    u.setZipFile(zip(QStringLiteral("bomb.hpz"), {{"small.txt", "s"}, {"zeros.bin", QByteArray(4 * 1024 * 1024, '\0')}}));
    // Confirms the premise: 4 MiB of zeros fit in under 64 KiB, so the archive's size says nothing
    // about what it unpacks to.
    EXPECT_LT(QFileInfo(u.ZipFile()).size(), 64 * 1024);
    u.Directory();
    u.UnzipFolder = target();
    // The cap is 1 MiB of unpacked data. small.txt takes one byte of it and stays; zeros.bin would
    // pass it, so the run stops and no part of that file remains.
    u.MaxUnpackedBytes = 1024 * 1024;
    EXPECT_FALSE(u.Unzip());
    EXPECT_EQ(contentOf(target() + QStringLiteral("/small.txt")), "s");
    EXPECT_FALSE(QFile::exists(target() + QStringLiteral("/zeros.bin")));

    // cut short: no listing, no extraction
    QFile whole(u.ZipFile());
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QFile cut(dir.path() + QStringLiteral("/cut.hpz"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // A zip keeps its central directory at the end, so the first half alone has no table of
    // entries to list.
    cut.write(bytes.left(bytes.size() / 2));
    cut.close();
    cUnzip t;
    t.setZipFile(cut.fileName());
    t.Directory();
    EXPECT_EQ(t.FileCount(), 0);
    t.UnzipFolder = target() + QStringLiteral("/cut");
    EXPECT_FALSE(t.Unzip());
    // The target may be absent or present but empty; a count of 2 is just "." and "..".
    EXPECT_FALSE(QDir(t.UnzipFolder).exists() && QDir(t.UnzipFolder).count() > 2);
}

TEST(UnzipNames, SplitAndSlashes)
{
    // The split is at the last separator of either kind, and the folder comes back with
    // backslashes. A closing slash leaves the name empty.
    const struct {
        const char *in, *folder, *name;
    } cases[] = {{"a/b/c.txt", "a\\b", "c.txt"}, {"c.txt", "", "c.txt"}, {"a/b/", "a\\b", ""}, {"a\\b.txt", "a", "b.txt"}};
    for (const auto &c : cases) {
        QString folder, name;
        mUnzip::SplitZipPath(QString::fromUtf8(c.in), folder, name);
        EXPECT_EQ(folder, QString::fromUtf8(c.folder)) << c.in;
        EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.in;
    }
    QString text = QStringLiteral("x/y/z");
    // The text is changed in place. The 5 is the place of z counted from 1, right after the last
    // separator; without any separator the answer is 1, the first character.
    EXPECT_EQ(mUnzip::FixSlashes(text), 5);
    EXPECT_EQ(text, QStringLiteral("x\\y\\z"));
    QString plain = QStringLiteral("xyz");
    EXPECT_EQ(mUnzip::FixSlashes(plain), 1);
}
