/*
 * Compares drawCellText with QPainter::drawText pixel by pixel: each case is rendered once through
 * either function onto identical canvases, and no pixel may differ. The reference is drawn in the
 * same run instead of being loaded from a stored image, so the expected pixels follow whatever
 * fonts the machine has. One test sweeps single-line text, the other covers input that needs real
 * line layout.
 */
#include "controls/celltext.h"
#include "pixels.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using controls::drawCellText;

namespace {

template <typename Draw> QImage render(const QFont& font, Draw draw)
{
    // Larger than every box used below, so ink that spills past a box stays on the canvas and
    // counts in the comparison.
    QImage img(240, 60, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setFont(font);
    p.setPen(Qt::black);
    draw(p);
    return img;
}

} // namespace

// Every alignment, texts that fit and texts wider or taller than their box, in plain and bold fonts:
// the cached text lands on the same pixels as drawText's, clipped where drawText clips.
TEST(CellText, DrawsWhereDrawTextDrawsAndClipsOverlongText)
{
    const int hs[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    const int vs[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    const QString texts[] = {QStringLiteral("ABC left"), QStringLiteral("12.50"), QStringLiteral("计算机程序设计艺术"),
                             QStringLiteral("中间 mid gyp"), QStringLiteral("trailing  "),
                             QStringLiteral("A very long text that runs well past its box 很长的中文文本")};
    // Odd sizes exercise rounding: centring a 16 pixel high line in 13 pixels gives an offset of
    // -1.5, which must round as drawText does.
    const QRect boxes[] = {QRect(20, 10, 200, 30), QRect(31, 17, 57, 13), QRect(5, 3, 90, 11)};
    QFont plain = QFont();
    plain.setPointSize(10);
    QFont bold = plain;
    bold.setBold(true);
    QFont big = plain;
    big.setPointSizeF(14.5);
    // Each text recurs under all three fonts, so a cached entry reused for the wrong font shows up
    // as differing pixels.
    for (const QFont& font : {plain, bold, big})
        for (const QRect& box : boxes)
            for (const QString& text : texts)
                for (int h : hs)
                    for (int v : vs) {
                        const QImage want = render(font, [&](QPainter& p) { p.drawText(box, h | v, text); });
                        const QImage got = render(font, [&](QPainter& p) { drawCellText(&p, box, h | v, text); });
                        EXPECT_EQ(testsupport::differingPixels(want, got), 0)
                            << text.toStdString() << " box " << box.width() << "x" << box.height() << " flags " << (h | v)
                            << " bold " << font.bold() << " size " << font.pointSizeF();
                    }
}

// Text the cache does not handle goes to drawText, so it still wraps and breaks lines.
TEST(CellText, WrappedAndMultiLineTextIsLeftToDrawText)
{
    const QRect box(10, 5, 80, 50);
    // Only the first case sets a wrap flag; in the others the newline, tab or CRLF in the text is
    // the sole sign that plain single-line drawing won't do.
    const struct {
        int flags;
        QString text;
    } cases[] = {
        {Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, QStringLiteral("words that wrap onto more lines")},
        {Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("first\nsecond")},
        {Qt::AlignRight | Qt::AlignTop, QStringLiteral("a\tb")},
        {Qt::AlignLeft | Qt::AlignTop, QStringLiteral("one\r\ntwo")},
    };
    for (const auto& c : cases) {
        const QImage want = render(QFont(), [&](QPainter& p) { p.drawText(box, c.flags, c.text); });
        const QImage got = render(QFont(), [&](QPainter& p) { drawCellText(&p, box, c.flags, c.text); });
        EXPECT_EQ(testsupport::differingPixels(want, got), 0) << c.text.toStdString();
    }
}
