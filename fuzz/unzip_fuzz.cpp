// A package as the add-in and theme windows unpack it: listed, looked up, and extracted with folder
// names into an empty folder. Whatever the archive says, nothing may land beside that folder, no link
// may be made and no more than the allowance may be written.
#include "fuzzsupport.h"

#include "extensions/packages/cUnzip.h"

#include <QDirIterator>
#include <QFileInfo>

namespace {
constexpr qint64 kAllowance = 1024 * 1024;

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzing::setUp();
    const QString pkg = fuzzing::path(QStringLiteral("pkg"));
    QDir(pkg).removeRecursively();
    const QString zip = fuzzing::writeFile(QStringLiteral("pkg/package.zip"), fuzzing::bytes(data, size));
    const QString out = pkg + QStringLiteral("/out/target");
    QDir().mkpath(out);

    cUnzip unzip;
    unzip.setZipFile(zip);
    unzip.Directory();
    for (long i = 1; i <= unzip.FileCount(); ++i) {
        const QString name = unzip.FileName(i);
        unzip.FileDirectory(i);
        unzip.FileCompressionRatio(i);
        unzip.FileDate(i);
        FUZZ_CHECK(unzip.IsExistFile(name));
        QStringList paths;
        FUZZ_CHECK(unzip.GetFilePath(name, paths) >= 1);
    }
    unzip.UseFolderNames = true;
    unzip.MaxUnpackedBytes = kAllowance;
    unzip.UnzipFolder = out;
    unzip.Unzip();

    FUZZ_CHECK(entriesOf(pkg) == (QStringList{QStringLiteral("out"), QStringLiteral("package.zip")}));
    FUZZ_CHECK(entriesOf(pkg + QStringLiteral("/out")) == QStringList{QStringLiteral("target")});
    qint64 written = 0;
    QDirIterator it(out, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        FUZZ_CHECK(!info.isSymLink());
        if (info.isFile())
            written += info.size();
    }
    FUZZ_CHECK(written <= kAllowance);
    fuzzing::forgetBoxes();
    return 0;
}
