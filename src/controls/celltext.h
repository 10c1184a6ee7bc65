#pragma once
// Cell text for the grids' painters: a single line of plain text is laid out once and kept, so a
// repaint only places the glyphs instead of shaping the text again.

#include <QRect>
#include <QString>

class QPainter;

namespace controls {

// Draws text in the painter's font and pen exactly where QPainter::drawText(rect, flags, text) puts
// it. Word-wrapped or multi-line text and flags other than the alignments go to drawText itself.
void drawCellText(QPainter* p, const QRect& rect, int flags, const QString& text);

// The natural width and the line height (ascent + descent) of text in the painter's font, for
// painters that place the line themselves; false when it is not one plain line.
bool cellTextExtent(QPainter* p, const QString& text, qreal* width, qreal* height);

} // namespace controls
