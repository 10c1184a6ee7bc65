/*
 * Draws a progress bar from three small pixmaps and keeps its limits, value, style and look.
 * setValue turns the value into m_reached, a pixel offset inside the frame, and asks for a repaint
 * of only the part that changed where it can; paintEvent then draws from m_reached alone and not
 * from the value. m_lastDrawn holds the value last shown and decides whether the bar grew or has
 * to be redrawn whole. The property setters also add their names to the list of changes.
 */
#include "controls/xpprogressbar.h"

#include "platform/modal.h"

#include <QLinearGradient>
#include <QPainter>

namespace controls {

namespace {
const int kFrame = 3;       // corner and edge of the frame, pixels
const int kBlock = 8;       // one block of the moving group
const int kGap = 2;
const int kGroup = 3;       // blocks in the moving group

// The three pieces of a look: a lit start and end cap around a middle piece that is stretched.
void makePieces(QColor base, QPixmap out[3])
{
    // The height is only that of the source pictures; drawBar stretches them to the inside of the
    // frame.
    const int h = 16;
    const QSize sizes[3] = {QSize(2, h), QSize(1, h), QSize(2, h)};
    for (int i = 0; i < 3; ++i) {
        QPixmap p(sizes[i]);
        QPainter g(&p);
        QLinearGradient shade(0, 0, 0, h);
        shade.setColorAt(0, base.lighter(i == 1 ? 170 : 150));
        shade.setColorAt(0.45, base);
        shade.setColorAt(1, base.darker(i == 1 ? 130 : 150));
        g.fillRect(p.rect(), shade);
        out[i] = p;
    }
}

QColor lookColour(int look)
{
    static const QColor colours[8] = {QColor(0x3c, 0xc8, 0x3c), QColor(0x30, 0x60, 0xe0), QColor(0x60, 0x80, 0xb0),
                                      QColor(0xc8, 0xa0, 0x30), QColor(0x50, 0x90, 0x60), QColor(0x90, 0x90, 0x98),
                                      QColor(0xe8, 0x80, 0x20), QColor(0xd0, 0x30, 0x30)};
    // There is no range check here; applyLook lets only 0 to 7 through.
    return colours[look];
}
}

Xp_ProgressBar::Xp_ProgressBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Xp_ProgressBar"));
    applyLook(0);
    resize(150, 20);
}

void Xp_ProgressBar::refuse(const char *text)
{
    platform::MessageBoxRequest box;
    box.title = QStringLiteral("Error");
    box.text = QString::fromLatin1(text);
    box.icon = platform::BoxIcon::Error;
    platform::messageBox(box);
}

// A property set twice appears twice in the list.
void Xp_ProgressBar::markChanged(const QString &name) { m_changed.append(name); }

bool Xp_ProgressBar::setMin(int min)
{
    // Moving the range up needs Max first: from 0-100 to 200-300, setMin(200) is refused while Max
    // is still 100. Moving it down needs Min first.
    if (min > m_max) {
        refuse("Minimum can NOT be biger than maximum !");
        return false;
    }
    if (min < 0) {
        refuse("Minimum can NOT be smaller then 0 !");
        return false;
    }
    m_min = min;
    markChanged(QStringLiteral("Min"));
    return true;
}

bool Xp_ProgressBar::setMax(int max)
{
    if (max < m_min) {
        refuse("Maximum can NOT be smaller than minimum !");
        return false;
    }
    m_max = max;
    markChanged(QStringLiteral("Max"));
    return true;
}

QRect Xp_ProgressBar::inner() const { return rect().adjusted(kFrame, kFrame, -kFrame, -kFrame); }

bool Xp_ProgressBar::setValue(int value)
{
    if (value > m_max) {
        refuse("Value can NOT be higher than Maximum !");
        return false;
    }
    if (value < m_min) {
        refuse("Value can NOT be smaller than minimum !");
        return false;
    }
    m_value = value;
    markChanged(QStringLiteral("Value"));
    const QRect in = inner();
    if (m_style == 0) {
        const int span = m_max - m_min;
        // The product is taken in 64 bits, as width times value can pass the range of int. With
        // 144 pixels and limits 0 to 100, value 25 reaches 36. An empty range gives 0 instead of a
        // division by zero.
        const int to = span > 0 ? int(qint64(in.width()) * (value - m_min) / span) : 0;
        // A shrinking bar needs a full repaint, since the strip below covers only newly filled
        // pixels and would leave the old end standing.
        if (value <= m_min || value < m_lastDrawn) {
            m_reached = to;
            redrawAll();
        } else {
            // only what the new value adds is painted
            const int from = m_reached;
            m_reached = to;
            // From 25 to 50 on 144 pixels the bar goes from 36 to 72, and the strip starts at 36
            // and is 37 wide.
            update(QRect(in.left() + from, in.top(), to - from + 1, in.height()));
        }
    } else if (value == m_max) {
        m_reached = 0;
        redrawAll();
    } else {
        // In the block styles the value does not set the place: each accepted call below the
        // maximum moves the group one step of 10 pixels, even with an unchanged value.
        const int step = kBlock + kGap;
        const int group = kGroup * step;
        const QRect old(in.left() + m_reached, in.top(), group, in.height());
        m_reached += step;
        // The group is 30 pixels long. Inside 144 pixels it runs from 0 to 110; at 120 it would
        // end at 150, so it starts again at 0.
        if (m_reached + group > in.width())
            m_reached = 0;
        // Both places are repainted, the old one to wipe the blocks and the new one to show them.
        update(old);
        update(QRect(in.left() + m_reached, in.top(), group, in.height()));
    }
    // Must come last, because redrawAll sets m_lastDrawn back to the minimum.
    m_lastDrawn = value;
    return true;
}

void Xp_ProgressBar::setStyle(int style)
{
    m_style = style;
    markChanged(QStringLiteral("Style"));
}

void Xp_ProgressBar::setProgressLook(int look)
{
    m_look = look;
    markChanged(QStringLiteral("ProgressLook"));
    applyLook(look);
    update();
}

void Xp_ProgressBar::applyLook(int look)
{
    // Any other number leaves the present pieces alone and keeps lookColour inside its table.
    if (look >= 0 && look < 8)
        makePieces(lookColour(look), pc);
}

QVariantMap Xp_ProgressBar::WriteProperties() const
{
    QVariantMap bag;
    bag.insert(QStringLiteral("Min"), m_min);
    bag.insert(QStringLiteral("Max"), m_max);
    bag.insert(QStringLiteral("Value"), m_value);
    bag.insert(QStringLiteral("Style"), m_style);
    bag.insert(QStringLiteral("ProgressLook"), m_look);
    return bag;
}

void Xp_ProgressBar::ReadProperties(const QVariantMap &bag)
{
    // The members are filled directly, so loading runs no range checks, shows no message boxes and
    // leaves no names in the list of changes.
    m_min = bag.value(QStringLiteral("Min"), 0).toInt();
    m_max = bag.value(QStringLiteral("Max"), 100).toInt();
    m_value = bag.value(QStringLiteral("Value"), 0).toInt();
    m_style = bag.value(QStringLiteral("Style"), 0).toInt();
    m_look = bag.value(QStringLiteral("ProgressLook"), 0).toInt();
    applyLook(m_look);
    m_changed.clear();
    redrawAll();
}

void Xp_ProgressBar::redrawAll()
{
    // With the minimum as the last value drawn, the next accepted value cannot count as a step
    // back.
    m_lastDrawn = m_min;
    update();
}

void Xp_ProgressBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // the next value draws from the left edge again
    m_reached = 0;
    redrawAll();
}

void Xp_ProgressBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect all = rect();
    p.fillRect(all, palette().color(QPalette::Base));
    // the nine-part frame: corners as they are, edges stretched
    p.setPen(QColor(0x7f, 0x9d, 0xb9));
    p.drawRoundedRect(all.adjusted(0, 0, -1, -1), kFrame, kFrame);
    const QRect in = inner();
    // Style 0 with nothing filled shows just the frame; the block styles draw their group at
    // offset 0 too.
    if (m_reached <= 0 && m_style == 0)
        return;
    auto drawBar = [&](int left, int width) {
        if (width <= 0)
            return;
        // Narrow bars get narrower caps, so the pieces never overlap: width 3 gives caps of 1 and
        // a middle of 1, width 1 gives no caps and a middle of 1.
        const int cap = qMin(pc[0].width(), width / 2);
        p.drawPixmap(QRect(left, in.top(), cap, in.height()), pc[0]);
        p.drawPixmap(QRect(left + cap, in.top(), width - 2 * cap, in.height()), pc[1]);
        p.drawPixmap(QRect(left + width - cap, in.top(), cap, in.height()), pc[2]);
    };
    if (m_style == 0) {
        drawBar(in.left(), qMin(m_reached, in.width()));
    } else {
        // Three blocks of 8 pixels start 10 apart, at m_reached, +10 and +20.
        for (int b = 0; b < kGroup; ++b)
            drawBar(in.left() + m_reached + b * (kBlock + kGap), kBlock);
    }
}

} // namespace controls
