// The printed outer border of a grid: round the table, never over its outermost lines.
#include "controls/flexgrid.h"
#include "controls/printcontrol.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <string>

using controls::FlexGrid;
using controls::PrintControl;
using controls::PrintItem;
using controls::VbColor;

namespace {

constexpr double kScale = 2.0 / controls::twipsPerPixel;   // two image pixels for each screen pixel

QImage renderPage(const PrintControl& vp, int page)
{
    QImage img(int(vp.pageWidth() * kScale) + 1, int(vp.pageHeight() * kScale) + 1, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    vp.paintPage(p, page, kScale);
    return img;
}

// The table's extent on a page: the union of its cells, in twips.
QRect tableOn(const controls::PrintPage& page)
{
    QRect r;
    for (const PrintItem& item : page.items)
        if (item.role == PrintItem::Cell)
            r = r.united(item.rect);
    return r;
}

// As "#rrggbb", so a failure names the colours.
std::string pixelAt(const QImage& img, double xTw, double yTw)
{
    return img.pixelColor(int(xTw * kScale), int(yTw * kScale)).name().toStdString();
}

std::string named(const QColor& c) { return c.name().toStdString(); }

} // namespace

// The style dialog writes the background, the lines' colour and the border's colour together; with
// only the background changed the border keeps the window colour it was made with.
TEST(PrintBorder, BorderFramesTheTableOutsideItsOutermostLinesOnEveryPage)
{
    const VbColor yellow = 0x00FFFF, green = 0x008000, red = 0x0000FF;
    struct Case {
        const char* name;
        VbColor border;
        QColor outside;   // just outside the table, where the border goes
        int marginLeft = 1440;
    } cases[] = {
        {"border left in the window colour is not printed", controls::vbSysWindow, Qt::white},
        {"border in its own colour round the lines", red, QColor(255, 0, 0)},
        {"border in the cells' colour still shows on the paper", yellow, QColor(255, 255, 0)},
        {"border wider than the margin prints where the paper is", red, QColor(255, 0, 0), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlexGrid grid;
        grid.setRows(61);
        grid.setCols(3);
        grid.setFixedRows(1);
        grid.setFixedCols(1);
        grid.setColWidth(0, 600);
        grid.setColWidth(1, 1500);
        grid.setColWidth(2, 1500);
        for (int r = 0; r < grid.rows(); ++r)
            grid.setRowHeight(r, 300);
        grid.setBackColor(yellow);
        grid.setBackColorFixed(yellow);
        grid.setGridColor(green);
        grid.setGridColorFixed(green);
        grid.setSheetBorder(c.border);

        PrintControl vp;
        vp.setMarginLeft(c.marginLeft);
        vp.reset();
        vp.startDoc();
        vp.renderControl(grid);
        vp.endDoc();
        ASSERT_EQ(vp.pageCount(), 2);   // the rows run onto a second page, which repeats the heading

        const std::string line = named(QColor(0, 128, 0)), outside = named(c.outside), paper = named(Qt::white);
        for (int page = 0; page < vp.pageCount(); ++page) {
            SCOPED_TRACE(page);
            const QImage img = renderPage(vp, page);
            const QRect t = tableOn(vp.pages().at(page));
            ASSERT_FALSE(t.isEmpty());
            const double right = t.left() + t.width(), bottom = t.top() + t.height();
            const double midX = t.left() + 600 + 750;   // inside column 1, off every vertical line
            const double midY = t.top() + 300 + 150;    // inside the first data row
            const double in = 7, out = 7;               // half a screen pixel in twips
            // the outermost lines keep the lines' colour
            EXPECT_EQ(pixelAt(img, midX, t.top() + in), line) << "top line";
            EXPECT_EQ(pixelAt(img, midX, bottom - in), line) << "bottom line";
            EXPECT_EQ(pixelAt(img, t.left() + in, midY), line) << "left line";
            EXPECT_EQ(pixelAt(img, right - in, midY), line) << "right line";
            // the border lies outside them, or is the paper where it is not printed
            EXPECT_EQ(pixelAt(img, midX, t.top() - out), outside) << "above";
            EXPECT_EQ(pixelAt(img, midX, bottom + out), outside) << "below";
            EXPECT_EQ(pixelAt(img, right + out, midY), outside) << "right of";
            if (t.left() > 0) {
                EXPECT_EQ(pixelAt(img, t.left() - out, midY), outside) << "left of";
                // and one pixel further out is the paper again
                EXPECT_EQ(pixelAt(img, t.left() - out - controls::twipsPerPixel, midY), paper);
            }
        }
    }
}
