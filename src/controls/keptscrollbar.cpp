#include "controls/keptscrollbar.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QStyle>

namespace controls {

KeptScrollBar::KeptScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

bool KeptScrollBar::Look::operator==(const Look& o) const
{
    const QStyleOptionSlider& a = opt;
    const QStyleOptionSlider& b = o.opt;
    return style == o.style && dpr == o.dpr && a.rect == b.rect && a.state == b.state && a.direction == b.direction
           && a.orientation == b.orientation && a.minimum == b.minimum && a.maximum == b.maximum
           && a.sliderPosition == b.sliderPosition && a.sliderValue == b.sliderValue && a.singleStep == b.singleStep
           && a.pageStep == b.pageStep && a.upsideDown == b.upsideDown && a.tickPosition == b.tickPosition
           && a.tickInterval == b.tickInterval && a.notchTarget == b.notchTarget && a.dialWrapping == b.dialWrapping
           && a.keyboardModifiers == b.keyboardModifiers && a.subControls == b.subControls
           && a.activeSubControls == b.activeSubControls && a.fontMetrics == b.fontMetrics && a.palette == b.palette;
}

// The Fusion style draws a bar from its style option alone; another style may animate it or draw
// the groove from the slider's place, so it paints itself.
bool KeptScrollBar::keepsPictures(const Look& look) const
{
    const QStyle* style = look.style;
    if (const auto* proxy = qobject_cast<const QProxyStyle*>(style))
        style = proxy->baseStyle();
    return style->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0
           && !look.style->styleHint(QStyle::SH_ScrollBar_Transient, &look.opt, this);
}

void KeptScrollBar::paintEvent(QPaintEvent* e)
{
    // Which part the pointer is over or presses is QScrollBar's own knowledge: while the pointer may
    // play a part, it paints itself.
    if (underMouse() || isSliderDown() || QGuiApplication::mouseButtons() != Qt::NoButton) {
        m_picture = QPixmap();
        QScrollBar::paintEvent(e);
        return;
    }
    Look look;
    initStyleOption(&look.opt);
    look.opt.subControls = QStyle::SC_All;
    look.opt.activeSubControls = QStyle::SC_None;
    look.style = style();
    look.dpr = devicePixelRatio();
    if (!keepsPictures(look)) {
        m_picture = QPixmap();
        QScrollBar::paintEvent(e);
        return;
    }
    if (m_picture.isNull() || !(look == m_look)) {
        m_picture = render(look);
        m_look = look;
    }
    QPainter p(this);
    p.drawPixmap(0, 0, m_picture);
}

// The raster engine hands a run of more than about a hundred spans to the GUI thread pool, and on a
// busy machine waking the pool costs several times the drawing itself. The groove's translucent
// strokes along the whole bar are such runs; the groove does not depend on the range or the
// position, so it is kept on its own and only the slider and the arrows are drawn over it again.
// Drawn in the style's own order, groove first, the layers give the same pixels as one drawing.
QPixmap KeptScrollBar::render(const Look& look)
{
    Look groove = look;
    groove.opt.subControls = QStyle::SC_ScrollBarGroove;
    groove.opt.minimum = groove.opt.maximum = groove.opt.sliderPosition = groove.opt.sliderValue = 0;
    groove.opt.singleStep = groove.opt.pageStep = 0;
    const auto draw = [&](QImage& image, const QStyleOptionSlider& opt) {
        QPainter p(&image);
        // what a painter opened on the widget starts with
        p.setPen(palette().color(foregroundRole()));
        p.setBackground(palette().brush(backgroundRole()));
        p.setFont(font());
        p.setLayoutDirection(layoutDirection());
        look.style->drawComplexControl(QStyle::CC_ScrollBar, &opt, &p, this);
    };
    if (m_groove.isNull() || !(groove == m_grooveLook)) {
        m_groove = QImage(size() * look.dpr, QImage::Format_ARGB32_Premultiplied);
        m_groove.setDevicePixelRatio(look.dpr);
        m_groove.fill(Qt::transparent);
        QStyleOptionSlider opt = look.opt;
        opt.subControls = QStyle::SC_ScrollBarGroove;
        draw(m_groove, opt);
        m_grooveLook = groove;
    }
    QImage picture = m_groove.copy();
    QStyleOptionSlider rest = look.opt;
    rest.subControls &= ~QStyle::SubControls(QStyle::SC_ScrollBarGroove);
    draw(picture, rest);
    return QPixmap::fromImage(std::move(picture));
}

BarBoxesInPlace::BarBoxesInPlace(QAbstractScrollArea* view) : m_view(view)
{
    const QScrollBar* bars[2] = {view->horizontalScrollBar(), view->verticalScrollBar()};
    for (int i = 0; i < 2; ++i) {
        Box& box = m_boxes[i];
        box.widget = bars[i]->parentWidget();
        if (!box.widget || box.widget == view)
            continue;
        box.geometry = box.widget->geometry();
        box.visible = box.widget->isVisible();
        box.held = box.widget->testAttribute(Qt::WA_UpdatesDisabled);
        // the attribute alone: setUpdatesEnabled() would reach the bar inside, whose own changes repaint
        box.widget->setAttribute(Qt::WA_UpdatesDisabled, true);
    }
}

BarBoxesInPlace::~BarBoxesInPlace()
{
    if (!m_view)
        return;
    const QRect cells = m_view->viewport()->geometry();
    for (Box& box : m_boxes) {
        QWidget* w = box.widget;
        if (!w || w == m_view || box.held)
            continue;
        w->setAttribute(Qt::WA_UpdatesDisabled, false);
        const bool visible = w->isVisible();
        // a bar laid over the cells (a transient style's) is stacked over them for a reason
        const bool over = (box.visible && box.geometry.intersects(cells)) || (visible && w->geometry().intersects(cells));
        if (over || visible != box.visible || (visible && w->geometry() != box.geometry)) {
            if (box.visible)
                m_view->update(box.geometry);
            if (visible)
                m_view->update(w->geometry());
        }
        // Showing a box posts its repaint and its bar's for later, which would come after the
        // window's paint and paint them again in a pass of their own; the area is marked above.
        // (Sending them now instead would put later posted calls behind the paint request.)
        if (visible && !box.visible) {
            QCoreApplication::removePostedEvents(w, QEvent::UpdateLater);
            for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                QCoreApplication::removePostedEvents(child, QEvent::UpdateLater);
        }
    }
}

void keepScrollBarPictures(QAbstractScrollArea* view)
{
    view->setHorizontalScrollBar(new KeptScrollBar(Qt::Horizontal));
    view->setVerticalScrollBar(new KeptScrollBar(Qt::Vertical));
}

} // namespace controls
