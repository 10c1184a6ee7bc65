#pragma once
// The reader's portrait, from reader_portrait into DOC/portrait.{bmp,gif,jpg} and onto the desk.
#include <QString>

class QLabel;
class QPixmap;

namespace basLTFunc {

// Kinds of portrait files, by the image's first two bytes.
enum PortraitKind { PortraitJpg = 0, PortraitBmp = 1, PortraitGif = 2 };

// The read of the portrait's bytes from offset on (one chunk).
QString ReaderPortraitRead(const QString &strCertId, qint64 offset);

// Copies the portrait of reader strCertId, 10240 bytes at a time, into the DOC folder and shows the
// file in picControl; a reader without an image gets objDefaultPicture. Answers the kind, -1 when
// no image was read, and 0 after an unexpected failure: a failed query or file write (no message,
// picControl keeps its picture) or stored bytes that are no picture (picControl gets
// objDefaultPicture).
int GetReaderPortrait(const QString &strCertId, QLabel *picControl, const QPixmap &objDefaultPicture);
}
