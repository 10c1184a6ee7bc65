#pragma once
// Archives built by the tests through libzip.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <sys/stat.h>
#include <zip.h>

namespace addintest {

struct ZipEntry {
    QByteArray name;  // as stored
    QByteArray data;
    enum Kind { File, Folder, Link, Encrypted, Gbk } kind = File;
};

// Builds an archive of the entries through libzip.
inline bool makeZip(const QString &path, const QList<ZipEntry> &entries)
{
    int error = 0;
    zip_t *za = zip_open(path.toLocal8Bit().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za)
        return false;
    QList<QByteArray> keep;  // libzip reads the buffers at close
    for (const ZipEntry &e : entries) {
        if (e.kind == ZipEntry::Folder) {
            zip_dir_add(za, e.name.constData(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        keep.append(e.data);
        zip_source_t *src = zip_source_buffer(za, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
        const zip_int64_t at = zip_file_add(za, e.name.constData(), src,
                                            e.kind == ZipEntry::Gbk ? ZIP_FL_ENC_CP437 : ZIP_FL_ENC_UTF_8);
        if (at < 0)
            return false;
        if (e.kind == ZipEntry::Link)
            zip_file_set_external_attributes(za, zip_uint64_t(at), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777) << 16);
        if (e.kind == ZipEntry::Encrypted)
            zip_file_set_encryption(za, zip_uint64_t(at), ZIP_EM_AES_256, "secret");
    }
    return zip_close(za) == 0;
}

// Spoils the stored data of the entry named, as a damaged download would: its header and the listing
// stay whole, its unpacking fails.
inline bool damageEntry(const QString &path, const QByteArray &name)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = f.readAll();
    const qsizetype at = bytes.indexOf(name);  // the local header's copy of the name comes first
    if (at < 30)
        return false;
    const auto u16 = [&bytes](qsizetype i) { return int(uchar(bytes[i])) | int(uchar(bytes[i + 1])) << 8; };
    const qsizetype data = at + name.size() + u16(at - 2);
    const qsizetype size = u16(at - 12) | qsizetype(u16(at - 10)) << 16;
    if (size < 8 || data + size > bytes.size())
        return false;
    for (qsizetype i = data + size / 4; i < data + size / 2; ++i)
        bytes[i] = char(~bytes[i]);
    return f.seek(0) && f.write(bytes) == bytes.size();
}

}
