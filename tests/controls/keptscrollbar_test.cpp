/*
 * Compares a scroll bar that keeps its painted picture with a plain QScrollBar. Both bars get the
 * same style, size and values, then the same changes one by one, and their images must match after
 * each. A style that counts its drawing then shows that an unchanged bar is painted again without
 * being drawn anew.
 */
#include "controls/keptscrollbar.h"

#include <QImage>
#include <QPalette>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <functional>
#include <gtest/gtest.h>

using controls::KeptScrollBar;

namespace {

// grab() runs the widget's own painting without a window on screen; one fixed pixel format lets
// two images be compared directly.
QImage picture(QWidget& w)
{
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Counts the bars the style draws.
class CountingStyle : public QProxyStyle {
public:
    CountingStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, QPainter* p,
                            const QWidget* w = nullptr) const override
    {
        if (cc == CC_ScrollBar)
            ++bars;
        QProxyStyle::drawComplexControl(cc, opt, p, w);
    }
    // Mutable because the style's drawing function is const. Both bars add to it.
    mutable int bars = 0;
};

} // namespace

// The kept picture is the one QScrollBar paints, and every change to what the bar shows is painted:
// a change the kept picture missed would leave the old bar on screen.
TEST(KeptScrollBar, ShowsWhatQScrollBarPaintsAfterEachChange)
{
    // Declared before the bars so that it outlives them: setStyle does not take ownership.
    CountingStyle style;
    for (Qt::Orientation o : {Qt::Horizontal, Qt::Vertical}) {
        QScrollBar plain(o);
        KeptScrollBar kept(o);
        for (QScrollBar* b : {&plain, static_cast<QScrollBar*>(&kept)}) {
            b->setStyle(&style);
            b->resize(o == Qt::Horizontal ? QSize(300, 14) : QSize(14, 180));
            b->setRange(0, 500);
            b->setPageStep(100);
            b->setValue(40);
        }
        // The changes build on one another. After "value at the end" the value is 500, and the
        // range then grows to 2000 around it, so the slider must move although the value does not.
        const struct {
            const char* name;
            std::function<void(QScrollBar*)> change;
        } changes[] = {
            {"as built", [](QScrollBar*) {}},
            {"value", [](QScrollBar* b) { b->setValue(260); }},
            {"value at the start", [](QScrollBar* b) { b->setValue(0); }},
            {"value at the end", [](QScrollBar* b) { b->setValue(b->maximum()); }},
            {"range", [](QScrollBar* b) { b->setRange(0, 2000); }},
            {"page step", [](QScrollBar* b) { b->setPageStep(700); }},
            {"size", [](QScrollBar* b) { b->resize(b->size() + QSize(40, 40)); }},
            {"disabled", [](QScrollBar* b) { b->setEnabled(false); }},
            {"enabled", [](QScrollBar* b) { b->setEnabled(true); }},
            {"inverted", [](QScrollBar* b) { b->setInvertedAppearance(true); }},
            {"palette", [](QScrollBar* b) {
                 QPalette p = b->palette();
                 p.setColor(QPalette::Button, QColor(0x80, 0xA0, 0xFF));
                 b->setPalette(p);
             }},
            {"right to left", [](QScrollBar* b) { b->setLayoutDirection(Qt::RightToLeft); }},
        };
        for (const auto& c : changes) {
            c.change(&plain);
            c.change(&kept);
            EXPECT_EQ(picture(kept), picture(plain)) << c.name << " orientation " << o;
        }
        // nothing changed: the kept picture is shown again without the style drawing the bar
        picture(kept);
        // Read after one more picture, so that the kept one is up to date, and with no picture of
        // the plain bar in between, which would raise the count too.
        const int drawn = style.bars;
        picture(kept);
        EXPECT_EQ(style.bars, drawn) << "orientation " << o;
    }
}
