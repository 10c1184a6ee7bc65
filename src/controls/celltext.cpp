#include "controls/celltext.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace controls {

namespace {

struct Key {
    QString text;
    QFont font;
    bool operator==(const Key& o) const { return text == o.text && font == o.font; }
};

size_t qHash(const Key& k, size_t seed = 0)
{
    return ::qHash(k.text, seed) ^ ::qHash(k.font, seed);
}

struct Laid {
    bool plain = false;      // one line, left to right, nothing drawText would treat specially
    QList<QGlyphRun> glyphs; // as the line laid them out, the baseline at the line's ascent
    qreal advance = 0;       // the line's advance without trailing spaces
    qreal natural = 0;       // its natural width
    qreal height = 0;        // ascent + descent
};

// A few screens of distinct cell texts; beyond that the set starts over rather than grow without end.
constexpr int maxEntries = 4000;

QHash<Key, Laid>& cache()
{
    static QHash<Key, Laid> c;
    return c;
}

bool needsLayoutEngine(const QString& text)
{
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == u'\n' || u == u'\r' || u == u'\t' || u == QChar::LineSeparator || u == QChar::ParagraphSeparator)
            return true;
    }
    return text.isRightToLeft();
}

const Laid& laidOut(QPainter* p, const QString& text)
{
    QHash<Key, Laid>& c = cache();
    Key key{text, p->font()};
    auto it = c.constFind(key);
    if (it != c.constEnd())
        return *it;
    if (c.size() >= maxEntries)
        c.clear();
    Laid laid;
    if (!needsLayoutEngine(text)) {
        // The glyphs are kept from this layout: shaped once, for the extent and the drawing.
        QTextLayout layout(text, key.font, p->device());
        QTextOption option;
        option.setWrapMode(QTextOption::ManualWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(0x01000000);
        const bool oneLine = !layout.createLine().isValid();
        layout.endLayout();
        if (oneLine) {
            laid.plain = true;
            laid.advance = line.horizontalAdvance();
            laid.natural = line.naturalTextWidth();
            laid.height = line.ascent() + line.descent();
            laid.glyphs = line.glyphRuns();
        }
    }
    return *c.insert(std::move(key), std::move(laid));
}

} // namespace

void drawCellText(QPainter* p, const QRect& r, int flags, const QString& text)
{
    constexpr int alignments = Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignTop | Qt::AlignBottom
                               | Qt::AlignVCenter;
    if (text.isEmpty())
        return;
    if ((flags & ~alignments) || p->layoutDirection() == Qt::RightToLeft) {
        p->drawText(r, flags, text);
        return;
    }
    const Laid& laid = laidOut(p, text);
    if (!laid.plain) {
        p->drawText(r, flags, text);
        return;
    }
    // the same offsets drawText works out for its one line
    qreal yoff = 0;
    if (flags & Qt::AlignBottom)
        yoff = r.height() - laid.height;
    else if (flags & Qt::AlignVCenter)
        yoff = (r.height() - laid.height) / 2;
    qreal boundsX = 0, xoff = 0;
    if (flags & Qt::AlignRight) {
        boundsX = r.width() - laid.natural;
        xoff = r.width() - laid.advance;
    } else if (flags & Qt::AlignHCenter) {
        boundsX = (r.width() - laid.natural) / 2;
        xoff = (r.width() - laid.advance) / 2;
    }
    const QRectF bounds(r.x() + boundsX, r.y() + yoff, laid.natural, laid.height);
    const bool clip = !QRectF(r).contains(bounds);
    if (clip) {
        p->save();
        p->setClipRect(r, Qt::IntersectClip);
    }
    // drawText cuts its line's position to 64ths of a pixel before it adds the glyphs' offsets
    const auto fixed = [](qreal v) { return std::trunc(v * 64) / 64; };
    const QPointF at(fixed(r.x() + xoff), fixed(r.y() + yoff));
    for (const QGlyphRun& run : laid.glyphs)
        p->drawGlyphRun(at, run);
    if (clip)
        p->restore();
}

bool cellTextExtent(QPainter* p, const QString& text, qreal* width, qreal* height)
{
    const Laid& laid = laidOut(p, text);
    if (!laid.plain)
        return false;
    *width = laid.natural;
    *height = laid.height;
    return true;
}

} // namespace controls
