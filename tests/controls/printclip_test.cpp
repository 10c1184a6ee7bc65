// What a printed page asks of the printer per cell: a long report's pages hold hundreds of cells.
#include "controls/flexgrid.h"
#include "controls/printcontrol.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <gtest/gtest.h>

using controls::FlexGrid;
using controls::PrintControl;

namespace {

// A printer that only counts: the texts drawn, the clips set and the fonts chosen.
class CountingEngine : public QPaintEngine {
public:
    CountingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    int texts = 0, clips = 0, fonts = 0;
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& s) override
    {
        if (s.state() & (DirtyClipRegion | DirtyClipPath))
            ++clips;
        if (s.state() & DirtyFont)
            ++fonts;
    }
    void drawTextItem(const QPointF&, const QTextItem&) override { ++texts; }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    Type type() const override { return User; }
};

class CountingDevice : public QPaintDevice {
public:
    CountingEngine engine;
    QPaintEngine* paintEngine() const override { return const_cast<CountingEngine*>(&engine); }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return 12000;
        case PdmHeight: return 17000;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 1440;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 1000;
        }
    }
};

} // namespace

// Texts that fit their cells print without a clip and in the one font set once; a text too wide for
// its cell is still cut at the cell.
TEST(PrintClip, CellsThatFitPrintWithoutAClipEachAndTheFontIsSetOnce)
{
    struct Case {
        const char* name;
        QString lastText;
        bool clipped;
    } cases[] = {
        {"every text fits", QStringLiteral("短"), false},
        {"the last cell's text runs past its cell",
         QStringLiteral("一段比这一格宽得多的文字一段比这一格宽得多的文字一段比这一格宽得多的文字"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlexGrid grid;
        grid.setRows(21);
        grid.setCols(3);
        grid.setFixedRows(1);
        grid.setFixedCols(0);
        for (int col = 0; col < 3; ++col)
            grid.setColWidth(col, 1500);
        for (int r = 0; r < grid.rows(); ++r)
            for (int col = 0; col < 3; ++col)
                grid.setText(r, col, QStringLiteral("%1").arg(r * 3 + col));
        grid.setText(20, 2, c.lastText);

        PrintControl vp;
        vp.reset();
        vp.startDoc();
        vp.renderControl(grid);
        vp.endDoc();
        ASSERT_EQ(vp.pageCount(), 1);

        CountingDevice device;
        QPainter p(&device);
        vp.paintPage(p, 0, 1.0);
        p.end();
        const CountingEngine& e = device.engine;
        EXPECT_GE(e.texts, 63);
        EXPECT_LE(e.fonts, 2);   // the header's or footer's font, then the cells'
        if (c.clipped)
            EXPECT_GE(e.clips, 1);
        else
            EXPECT_EQ(e.clips, 0);
    }
}
