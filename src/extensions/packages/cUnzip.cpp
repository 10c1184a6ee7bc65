/*
 * Lists and unpacks zip archives through libzip. Directory and Unzip both go through
 * mUnzip::VBUnzip, which opens the archive, lets one UnzipRun either fill the owner's entry list
 * or extract files, and closes it again. Entries can be selected only after Directory has filled
 * the list, and setZipFile empties it. While extracting, the run emits the owner's signals and
 * reads the answers from their reference arguments right afterwards, so receivers must be
 * connected directly. Entries it refuses or fails to write are counted, and Unzip succeeds only
 * when that count is 0.
 */
#include "extensions/packages/cUnzip.h"
#include "platform/gbk.h"
#include "runtime/basLibCommon.h"
#include "runtime/raisederror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <zip.h>

namespace {

constexpr long kDoNotReplace = 100;

QString entryName(zip_t *za, zip_uint64_t index)
{
    // The bytes as stored in the archive, kept to compare with libzip's own reading below. An
    // unreadable name becomes an empty one, which list passes over.
    const char *raw = zip_get_name(za, index, ZIP_FL_ENC_RAW);
    if (!raw)
        return QString();
    // libzip reads a name without the UTF-8 mark as CP437 in strict mode; when that changes nothing
    // the name was UTF-8 (or ASCII) already, otherwise it was written in a Windows desk's code page (GBK)
    const char *strict = zip_get_name(za, index, ZIP_FL_ENC_STRICT);
    if (strict && qstrcmp(raw, strict) == 0)
        return QString::fromUtf8(raw);
    return platform::fromGbk(QByteArrayView(raw));
}

QString methodText(zip_uint16_t method)
{
    switch (method) {
    case ZIP_CM_STORE: return QStringLiteral("Stored");
    case ZIP_CM_DEFLATE: return QStringLiteral("Deflated");
    case ZIP_CM_BZIP2: return QStringLiteral("BZip2");
    default: return QStringLiteral("Unknown");
    }
}

bool isLink(zip_t *za, zip_uint64_t index)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) != 0)
        return false;
    // Unix archivers keep the file mode in the upper 16 bits: 0xA1FF0000 shifted gives 0xA1FF,
    // octal 120777, a symbolic link. Other systems use those bits differently, hence the test of
    // opsys.
    return opsys == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16);
}

// The entry's path below the target, "/" between its parts; "" when it may not be written there.
QString safeRelativePath(const QString &name)
{
    QString path = name;
    // Done before the tests, so that "..\x" is caught like "../x". "docs\a.txt" becomes
    // "docs/a.txt" and "a//b/" becomes "a/b/"; the final "/" is kept because extract recognises a
    // folder entry by it.
    path.replace(u'\\', u'/');
    if (path.startsWith(u'/') || (path.size() >= 2 && path[1] == u':'))
        return QString();
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    for (const QString &p : parts)
        if (p == QLatin1String("..") || p == QLatin1String("."))
            return QString();
    return parts.join(u'/') + (path.endsWith(u'/') && !parts.isEmpty() ? QStringLiteral("/") : QString());
}

} // namespace

// ---- the list -----------------------------------------------------------------------------

void cUnzip::setZipFile(const QString &sFile)
{
    m_zipFile = sFile;
    // The entries belong to the former archive; Directory has to run again to fill the list.
    m_entries.clear();
}

const cUnzip::Entry &cUnzip::entry(long lIndex) const
{
    // Indexes run from 1 to FileCount(), so index 1 is m_entries[0]. RaiseError must not return
    // here, or the next line would read outside the list.
    if (lIndex < 1 || lIndex > FileCount())
        basLibCommon::RaiseError(9, basLibCommon::ProgramName() + QStringLiteral(".cUnzip"), QStringLiteral("Subscript out of range"));
    return m_entries[lIndex - 1];
}

QString cUnzip::FileName(long lIndex) const { return entry(lIndex).name; }
QString cUnzip::FileDirectory(long lIndex) const { return entry(lIndex).directory; }
qint64 cUnzip::FileSize(long lIndex) const { return entry(lIndex).compressedSize; }
qint64 cUnzip::FilePackedSize(long lIndex) const { return entry(lIndex).compressedSize * entry(lIndex).ratio / 100; }
long cUnzip::FileCompressionRatio(long lIndex) const { return entry(lIndex).ratio; }
QDateTime cUnzip::FileDate(long lIndex) const { return entry(lIndex).date; }
quint32 cUnzip::FileCRC(long lIndex) const { return entry(lIndex).crc; }
QString cUnzip::FileCompressionMethod(long lIndex) const { return entry(lIndex).method; }
bool cUnzip::FileEncrypted(long lIndex) const { return entry(lIndex).encrypted; }
bool cUnzip::FileSelected(long lIndex) const { return entry(lIndex).selected; }

void cUnzip::setFileSelected(long lIndex, bool bState)
{
    // Called only for its range check, since it returns a const reference that cannot be written
    // through.
    entry(lIndex);
    m_entries[lIndex - 1].selected = bState;
}

void cUnzip::Directory()
{
    mUnzip::VBUnzip(*this, true, {});
}

bool cUnzip::Unzip()
{
    if (m_zipFile.isEmpty())
        return false;
    QStringList include;
    // Stays true for an empty list too, so an archive that was never listed is unpacked whole.
    bool all = true;
    for (const Entry &e : m_entries) {
        if (!e.selected) {
            all = false;
            continue;
        }
        // The list holds folders with "\", but extract compares names with "/", so the path is
        // converted back.
        QString path = e.directory.isEmpty() ? e.name : e.directory + u'/' + e.name;
        include.append(path.replace(u'\\', u'/'));
    }
    // An empty include means every entry to extract. That is why a selection of nothing has to
    // return before the call.
    if (all)
        include.clear();
    else if (include.isEmpty())
        return true;  // nothing chosen, nothing to do
    // Anything but 0 is a failure: -1 for an archive that did not open, otherwise the number of
    // failures.
    return mUnzip::VBUnzip(*this, false, include) == 0;
}

void cUnzip::GetVersion(long &lMajor, long &lMinor, long &lRevision, QDate &, QString &sExtraInfo) const
{
    sExtraInfo = QString::fromLatin1(zip_libzip_version());
    // A missing part reads as 0 through value(). The date argument is left untouched.
    const QStringList parts = sExtraInfo.split(u'.');
    lMajor = parts.value(0).toLong();
    lMinor = parts.value(1).toLong();
    lRevision = parts.value(2).toLong();
}

bool cUnzip::IsExistFile(const QString &sFile) const
{
    for (const Entry &e : m_entries)
        if (e.name.compare(sFile, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

int cUnzip::GetFilePath(const QString &sFile, QStringList &paths) const
{
    // Element 0 is an empty placeholder, so matches start at index 1: two matches give three
    // elements and the result 2.
    paths = QStringList{QString()};
    for (const Entry &e : m_entries)
        if (e.name.compare(sFile, Qt::CaseInsensitive) == 0)
            paths.append(e.directory);
    return int(paths.size() - 1);
}

// ---- one run --------------------------------------------------------------------------------

namespace mUnzip {

long FixSlashes(QString &text)
{
    text.replace(u'/', u'\\');
    // Gives the 1-based position of the first character after the last "\", or 1 when there is
    // none, because lastIndexOf then answers -1.
    return long(text.lastIndexOf(u'\\') + 2);
}

void SplitZipPath(const QString &zipName, QString &folder, QString &name)
{
    // A name is cut at its first NUL character.
    QString text = zipName.left(zipName.indexOf(QChar(0)) >= 0 ? zipName.indexOf(QChar(0)) : zipName.size());
    text.replace(u'\\', u'/');  // a name written with "\" on Windows
    const long p = FixSlashes(text);
    if (p == 1) {
        folder.clear();
        name = text;
    } else {
        // For "docs\sub\a.txt" the last "\" is at index 8, so p is 10, the folder is the first 8
        // characters, "docs\sub", and the name starts at index 9. "docs\" leaves an empty name, by
        // which list knows a folder.
        folder = text.left(p - 2);
        name = text.mid(p - 1);
    }
}

} // namespace mUnzip

// State of one pass over an open archive. The password, its refusal and the byte count apply to
// the whole run rather than to one entry, and failures becomes the result of VBUnzip.
struct UnzipRun {
    cUnzip &owner;
    zip_t *za = nullptr;
    bool passwordRefused = false;
    QString password;
    qint64 written = 0;
    long failures = 0;

    void list()
    {
        const zip_int64_t n = zip_get_num_entries(za, 0);
        for (zip_int64_t i = 0; i < n; ++i) {
            zip_stat_t st;
            zip_stat_init(&st);
            if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0)
                continue;
            QString folder, name;
            mUnzip::SplitZipPath(entryName(za, zip_uint64_t(i)), folder, name);
            if (name.isEmpty() || name == QString(QChar(0)))
                continue;  // a folder
            cUnzip::Entry e;
            e.name = name;
            e.directory = folder;
            e.size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
            e.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? qint64(st.comp_size) : 0;
            // Percentage saved by packing: 200 bytes packed into 50 give 100 - 25 = 75. It goes
            // negative when packing made the entry larger, and an empty entry gets 0 to avoid
            // dividing by zero.
            e.ratio = e.size > 0 ? long(100 - e.compressedSize * 100 / e.size) : 0;
            if (st.valid & ZIP_STAT_MTIME) {
                const QDateTime t = QDateTime::fromSecsSinceEpoch(st.mtime);
                // Seconds are dropped; the list shows times to the minute.
                e.date = QDateTime(t.date(), QTime(t.time().hour(), t.time().minute()));
            }
            e.crc = (st.valid & ZIP_STAT_CRC) ? st.crc : 0;
            e.method = methodText(st.comp_method);
            e.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
            owner.m_entries.append(e);
        }
    }

    bool askPassword()
    {
        // One refusal holds for the rest of the run, so the user is not asked again for each
        // further encrypted entry.
        if (passwordRefused)
            return false;
        QString answer;
        bool cancel = false;
        emit owner.PasswordRequest(answer, cancel);
        answer = answer.trimmed();
        if (cancel || answer.isEmpty()) {
            passwordRefused = true;
            return false;
        }
        password = answer;
        return true;
    }

    void extract(const QStringList &include)
    {
        // cleanPath also removes a trailing "/", which the prefix comparison further down relies
        // on.
        const QString target = QDir::cleanPath(basLibCommon::LocalPath(owner.UnzipFolder));
        if (target.isEmpty() || !QDir().mkpath(target)) {
            ++failures;
            return;
        }
        const zip_int64_t n = zip_get_num_entries(za, 0);
        for (zip_int64_t i = 0; i < n; ++i) {
            const QString name = entryName(za, zip_uint64_t(i));
            QString slashed = name;
            slashed.replace(u'\\', u'/');
            // Unzip builds include from files only, so with a selection the folder entries are
            // skipped here and writeFile creates the folders it needs.
            if (!include.isEmpty() && !include.contains(slashed))
                continue;
            bool cancel = false;
            emit owner.Cancel(QString(name).replace(u'/', u'\\'), cancel);
            if (cancel) {
                // Counted, so that a cancelled run makes Unzip answer false. Files written before
                // it stay.
                ++failures;
                return;
            }
            QString relative = safeRelativePath(name);
            if (relative.isEmpty() || isLink(za, zip_uint64_t(i))) {
                ++failures;
                continue;
            }
            const bool folderEntry = relative.endsWith(u'/');
            if (!owner.UseFolderNames) {
                if (folderEntry)
                    continue;
                // Only the last part is kept: "docs/a.txt" becomes "a.txt". Two entries with the
                // same file name then share one path, and the second is treated as an existing
                // file.
                relative = relative.section(u'/', -1);
            }
            const QString path = QDir::cleanPath(target + u'/' + relative);
            // Compared with the "/" included, so that a neighbour such as "/out2/a" does not count
            // as lying below "/out".
            if (!path.startsWith(target + u'/')) {
                ++failures;
                continue;
            }
            if (folderEntry) {
                if (!QDir().mkpath(path))
                    ++failures;
                continue;
            }
            writeFile(zip_uint64_t(i), path);
        }
    }

    void writeFile(zip_uint64_t index, const QString &path)
    {
        // exists follows links and answers false for one whose target is missing, so links are
        // asked for separately.
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
            long response = kDoNotReplace;
            emit owner.OverwritePrompt(QString(path).replace(u'/', u'\\'), response);
            ++failures;  // nothing existing is replaced
            return;
        }
        zip_stat_t st;
        zip_stat_init(&st);
        zip_stat_index(za, index, 0, &st);
        // Refuses by the declared size before anything is created: with a limit of 1000 and 900
        // written, an entry of 200 is left out. The loop below repeats the test on the real bytes.
        if ((st.valid & ZIP_STAT_SIZE) && written + qint64(st.size) > owner.MaxUnpackedBytes) {
            ++failures;
            return;
        }
        zip_file_t *zf = nullptr;
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
            // Asked for at the first encrypted entry that gets this far, then reused for the later
            // ones.
            if (password.isEmpty() && !askPassword()) {
                ++failures;
                return;
            }
            zf = zip_fopen_index_encrypted(za, index, 0, platform::toGbk(password).left(254).constData());
        } else {
            zf = zip_fopen_index(za, index, 0);
        }
        // The entry is opened before its folder is made, so one that cannot be opened leaves no
        // empty folder. If only the folder fails, zf still has to be closed.
        if (!zf || !QDir().mkpath(QFileInfo(path).path())) {
            if (zf)
                zip_fclose(zf);
            ++failures;
            return;
        }
        QFile out(path);
        bool ok = out.open(QIODevice::NewOnly);
        char buffer[64 * 1024];
        while (ok) {
            const zip_int64_t got = zip_fread(zf, buffer, sizeof buffer);
            if (got == 0)
                break;
            // a damaged entry, or one that unpacks to more than it declared (a zip bomb), stops here
            if (got < 0 || written + got > owner.MaxUnpackedBytes || out.write(buffer, got) != got) {
                ok = false;
                break;
            }
            // Adds up over all files of the run, including bytes of a file that fails later on.
            written += got;
        }
        zip_fclose(zf);
        out.close();
        if (!ok) {
            QFile::remove(path);
            ++failures;
            return;
        }
        emit owner.Progress(1, QString(path).replace(u'/', u'\\'));
    }
};

long mUnzip::VBUnzip(cUnzip &owner, bool listing, const QStringList &include)
{
    int error = 0;
    zip_t *za = zip_open(basLibCommon::LocalPath(owner.ZipFile()).toLocal8Bit().constData(), ZIP_RDONLY, &error);
    if (!za)
        return -1;
    UnzipRun run{owner};
    run.za = za;
    if (listing)
        run.list();
    else
        run.extract(include);
    // Closes the archive without writing anything back and frees za, so the run must not be used
    // after it.
    zip_discard(za);
    // A listing counts no failures, so it answers 0 once the archive has opened.
    return run.failures;
}
