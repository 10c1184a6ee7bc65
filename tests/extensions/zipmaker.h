#pragma once
// Archives built by the tests through libzip.
#include <QByteArray>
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

}
