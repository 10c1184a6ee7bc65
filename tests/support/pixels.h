#pragma once
// Comparing what was painted.
#include <QImage>
#include <QScreen>
#include <QWidget>

namespace testsupport {
// Pixels that differ by more than a trace of anti-aliasing; -1 when the images differ in size.
inline int differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (qAbs(qRed(p) - qRed(q)) > 40 || qAbs(qGreen(p) - qGreen(q)) > 40 || qAbs(qBlue(p) - qBlue(q)) > 40)
                ++n;
        }
    return n;
}

// Pixels where the window on screen (its backing store) differs from the window painted afresh: what a
// repaint left out.
inline int stalePixels(QWidget &w)
{
    const QImage shown = w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage fresh = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (shown.size() != fresh.size())
        return -1;
    int n = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            n += shown.pixel(x, y) != fresh.pixel(x, y);
    return n;
}
}
