#pragma once
// Unpacking add-in and theme packages (zip archives) through libzip: list an archive, ask whether
// it holds a file of a name and in which folders, extract it (or its selected entries) into a folder.
//
// Entry names are UTF-8 when the entry says so or is plain ASCII, otherwise GBK (packages made on
// Windows desks). Folders inside the archive are written with "\" in FileDirectory.
//
// Extraction is guarded: an entry whose name is absolute, names a drive, climbs out with "..", is a
// link, is encrypted without a password or would pass MaxUnpackedBytes (all entries of one run
// together) is not extracted, nor is a file that exists already ever replaced; Unzip then answers
// false, the other entries being extracted all the same. A file cut short by a damaged archive is
// removed again.
//
// Options that no caller sets and that do nothing here: ExtractOnlyNewer, SpaceToUnderScore,
// PromptToOverwrite, MessageLevel, TestZip, OverwriteExisting (an existing file is never replaced),
// ConvertCRToCRLF, CaseSensitiveFileNames. UseFolderNames false puts every file into UnzipFolder itself.
//
// The four events are signals with answers by reference (connect them directly). Unhandled, they
// answer as the package windows expect: overwrite 100 (do not replace), the first password request of
// a run refused and no other asked, no cancellation.
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QStringList>

class cUnzip : public QObject {
    Q_OBJECT
public:
    bool ExtractOnlyNewer = false;
    bool SpaceToUnderScore = false;
    bool PromptToOverwrite = false;
    long MessageLevel = 0;
    bool TestZip = false;
    bool UseFolderNames = false;
    bool OverwriteExisting = false;
    bool ConvertCRToCRLF = false;
    bool CaseSensitiveFileNames = false;
    // The most one run writes, all entries together; a package that unpacks to more is refused.
    qint64 MaxUnpackedBytes = qint64(512) * 1024 * 1024;

    QString ZipFile() const { return m_zipFile; }
    void setZipFile(const QString &sFile);  // empties the list
    QString UnzipFolder;

    // Entries 1 to FileCount; another index raises run-time error 9.
    long FileCount() const { return long(m_entries.size()); }
    QString FileName(long lIndex) const;
    QString FileDirectory(long lIndex) const;
    qint64 FileSize(long lIndex) const;  // the compressed size
    qint64 FilePackedSize(long lIndex) const;
    long FileCompressionRatio(long lIndex) const;  // percent saved
    QDateTime FileDate(long lIndex) const;
    quint32 FileCRC(long lIndex) const;
    QString FileCompressionMethod(long lIndex) const;
    bool FileEncrypted(long lIndex) const;
    bool FileSelected(long lIndex) const;
    void setFileSelected(long lIndex, bool bState);

    // Appends the archive's file entries (never folders) to the list; a file that is no archive adds none.
    void Directory();
    // Extracts the selected entries (all of them when all are selected) into UnzipFolder; true when
    // every one was extracted. False at once without ZipFile.
    bool Unzip();
    // libzip's version; dDate is not filled.
    void GetVersion(long &lMajor, long &lMinor, long &lRevision, QDate &dDate, QString &sExtraInfo) const;
    // Letter case ignored; false and 0 when nothing is listed.
    bool IsExistFile(const QString &sFile) const;
    // The entries of that name: their FileDirectory in elements 1 to n of paths (element 0 empty); n.
    int GetFilePath(const QString &sFile, QStringList &paths) const;

signals:
    void Cancel(const QString &sMsg, bool &bCancel);
    void OverwritePrompt(const QString &sFile, long &eResponse);
    void PasswordRequest(QString &sPassword, bool &bCancel);
    void Progress(long lCount, const QString &sMsg);

private:
    friend struct UnzipRun;
    struct Entry {
        QString name, directory, method;
        qint64 size = 0, compressedSize = 0;
        long ratio = 0;
        QDateTime date;
        quint32 crc = 0;
        bool encrypted = false, selected = true;
    };
    const Entry &entry(long lIndex) const;
    QString m_zipFile;
    QList<Entry> m_entries;
};

namespace mUnzip {
// Splits an entry name at its last separator: "a/b/c.txt" gives the folder "a\b" and the name "c.txt".
void SplitZipPath(const QString &zipName, QString &folder, QString &name);
// Turns every "/" into "\" and answers the position just after the last one (1-based), 1 for none.
long FixSlashes(QString &text);
// One run over the archive of owner: a listing (appending to its list) or an extraction of the
// include names ("a/b.txt"; none: every entry). 0 on success, otherwise the number of failures
// (-1 when the archive cannot be opened).
long VBUnzip(cUnzip &owner, bool listing, const QStringList &include);
}
