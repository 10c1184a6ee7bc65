/*
 * Fetches a reader's portrait from the database in chunks, writes it to a local file and shows
 * that file in a label. GetReaderPortrait drives the loop: readChunk runs the query built by
 * ReaderPortraitRead and decodes its hexadecimal text, and the first chunk decides the file's name
 * and kind. A failed query or write throws Failed, which GetReaderPortrait catches and turns into
 * 0.
 */
#include "circ/portrait.h"

#include "controls/labelpicture.h"
#include "runtime/basLibCommon.h"

#include <QFile>
#include <QLabel>
#include <QPixmap>

namespace basLTFunc {

namespace {
constexpr int kChunk = 10240;

struct Failed {};

// One chunk of the image; an empty array when the reader has no row, no image or no more bytes.
QByteArray readChunk(const QString &strCertId, qint64 offset)
{
    QueryResult result;
    if (basLibCommon::DbSelect(ReaderPortraitRead(strCertId, offset), result) < 0)
        throw Failed{};
    return QByteArray::fromHex(result.text(2, 1).toLatin1());
}
}

QString ReaderPortraitRead(const QString &strCertId, qint64 offset)
{
    // SQL substring counts from 1, so offset 0 reads from 1 and offset 10240 from 10241. The id is
    // appended after the arg calls, so a "%1" inside it is not replaced.
    return QStringLiteral("SELECT p_cert_id, encode(substring(rearder_portrait from %1 for %2), 'hex') "
                          "FROM reader_portrait WHERE P_cert_id=")
               .arg(offset + 1)
               .arg(kChunk)
        + basLibCommon::SqlStr(strCertId);
}

int GetReaderPortrait(const QString &strCertId, QLabel *picControl, const QPixmap &objDefaultPicture)
{
    try {
        QFile file;
        int kind = -1;
        for (qint64 i = 0;; ++i) {
            const QByteArray chunk = readChunk(strCertId, i * kChunk);
            if (chunk.isEmpty())
                break;
            if (i == 0) {
                QString name = QStringLiteral("portrait.jpg");
                // The fallback for bytes starting with neither "BM" nor "GI", not proof of a JPEG.
                kind = PortraitJpg;
                if (chunk.startsWith("BM")) {
                    name = QStringLiteral("portrait.bmp");
                    kind = PortraitBmp;
                } else if (chunk.startsWith("GI")) {
                    name = QStringLiteral("portrait.gif");
                    kind = PortraitGif;
                }
                file.setFileName(basLibCommon::LocalPath(basLibCommon::GetSysInfo(12).toString() + name));
                // The same path serves every reader with this kind of image, so the old content
                // must go.
                if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    throw Failed{};
            }
            if (file.write(chunk) != chunk.size())
                throw Failed{};
            // A short chunk is the last. An image of exactly 20480 bytes needs a third read, which
            // comes back empty and ends the loop above.
            if (chunk.size() < kChunk)
                break;
        }
        if (kind < 0) {
            if (picControl)
                controls::showPicture(picControl, objDefaultPicture);
            return -1;
        }
        // Closing flushes the buffered bytes, so the load below sees the whole image.
        file.close();
        QPixmap picture;
        if (!picture.load(file.fileName())) {
            // Stored bytes that are no picture: the default, never the last reader's face.
            if (picControl)
                controls::showPicture(picControl, objDefaultPicture);
            return 0;
        }
        if (picControl)
            picControl->setPixmap(picture);
        return kind;
    } catch (const Failed &) {
        return 0;
    }
}
}
