/*
 * Stores picture bytes in a reader's row, has GetReaderPortrait copy them to a file and into a
 * label, then checks the returned code, the file and the label. The pictures differ in pixel size,
 * so the size of the label's pixmap tells whether it shows the reader's picture, the default or
 * one left from before.
 */
#include "../support/dbfixture.h"
#include "circ/portrait.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {
// A small picture in the format, padded with zero bytes to size (readers ignore what follows it).
QByteArray picture(const char *format, int size)
{
    QByteArray bytes;
    // Qt reads GIF but has no writer for it, so this picture comes as ready bytes; the others are
    // drawn and encoded in memory.
    if (QByteArray(format) == "GIF") {
        bytes = QByteArray::fromHex("47494638396101000100800000ffffff00000021f90401000000002c00000000010001000002024401003b");
    } else {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
    }
    // qMax keeps the padding from going negative: a picture already longer than size stays whole,
    // and the caller's size assertion then stops the test.
    bytes.append(QByteArray(qMax(0, size - int(bytes.size())), '\0'));
    return bytes;
}

class Portrait : public testsupport::DbTest
{
protected:
    void store(const QString &certId, const QByteArray &image)
    {
        exec("delete from reader_portrait where p_cert_id = " + basLibCommon::SqlStr(certId));
        exec("insert into reader_portrait (p_cert_id, rearder_portrait) values (" + basLibCommon::SqlStr(certId)
             + ", decode('" + QString::fromLatin1(image.toHex()) + "', 'hex'))");
    }
    QByteArray written(const QString &name)
    {
        QFile f(basLibCommon::LocalPath(basLibCommon::GetSysInfo(12).toString() + name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};
}

TEST_F(Portrait, imageIsCopiedChunkByChunkAndNamedByItsKind)
{
    QPixmap defaultPicture(2, 2);
    defaultPicture.fill(Qt::blue);
    struct Case {
        const char *name, *format;
        int size;
        const char *file;
        int kind;
    } cases[] = {
        {"one full chunk", "BMP", 10240, "portrait.bmp", basLTFunc::PortraitBmp},
        {"two full chunks and a part", "BMP", 25000, "portrait.bmp", basLTFunc::PortraitBmp},
        {"gif", "GIF", 300, "portrait.gif", basLTFunc::PortraitGif},
        {"jpeg", "JPG", 12000, "portrait.jpg", basLTFunc::PortraitJpg},
        {"a shorter image after a longer one leaves nothing behind", "BMP", 10300, "portrait.bmp", basLTFunc::PortraitBmp},
    };
    // The order matters: the last case writes 10300 bytes to the portrait.bmp that held 25000
    // after the second, so without truncation 14700 old bytes would remain.
    for (const Case &c : cases) {
        const QByteArray image = picture(c.format, c.size);
        ASSERT_EQ(image.size(), c.size) << c.name;
        store("R-PORTRAIT", image);
        QLabel label;
        EXPECT_EQ(basLTFunc::GetReaderPortrait("R-PORTRAIT", &label, defaultPicture), c.kind) << c.name;
        EXPECT_EQ(written(c.file), image) << c.name;
        EXPECT_FALSE(label.pixmap().isNull()) << c.name;
        EXPECT_NE(label.pixmap().size(), defaultPicture.size()) << c.name;
    }
}

TEST_F(Portrait, readerWithoutImageGetsTheDefaultPicture)
{
    QPixmap defaultPicture(3, 3);
    defaultPicture.fill(Qt::blue);
    // A row with zero bytes and, below, no row at all must both give -1.
    store("R-EMPTY", QByteArray());
    QLabel label;
    EXPECT_EQ(basLTFunc::GetReaderPortrait("R-EMPTY", &label, defaultPicture), -1);
    EXPECT_EQ(label.pixmap().size(), QSize(3, 3));
    QLabel other;
    EXPECT_EQ(basLTFunc::GetReaderPortrait("R-NO-ROW", &other, defaultPicture), -1);
    EXPECT_EQ(other.pixmap().size(), QSize(3, 3));
}

TEST_F(Portrait, imageThatCannotBeShownGivesTheDefaultNotThePreviousReaders)
{
    QPixmap defaultPicture(3, 3);
    defaultPicture.fill(Qt::blue);
    QPixmap previous(5, 5);
    previous.fill(Qt::red);
    // The text begins with BM as a bitmap does, so it is still written to portrait.bmp; failing to
    // decode gives 0, not the -1 of a missing image.
    store("R-BAD", QByteArray("BMnot a bitmap"));
    QLabel label;
    label.setPixmap(previous);
    EXPECT_EQ(basLTFunc::GetReaderPortrait("R-BAD", &label, defaultPicture), 0);
    EXPECT_EQ(label.pixmap().size(), QSize(3, 3));
    EXPECT_EQ(written("portrait.bmp"), QByteArray("BMnot a bitmap"));
}
