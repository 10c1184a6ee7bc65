#pragma once
// A scroll bar that keeps the picture it last painted and shows it again when nothing it is drawn
// from has changed. The grids' bars are repainted far more often than they change: a parent
// repainting its whole area, or the scroll area re-stacking both of its bars on every layout. The
// style draws a bar with translucent strokes that the raster engine spreads over the GUI thread
// pool, which makes one bar cost a millisecond or more on a busy machine.

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QScrollBar>
#include <QStyleOptionSlider>

class QAbstractScrollArea;

namespace controls {

class KeptScrollBar : public QScrollBar {
public:
    explicit KeptScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    // Everything of the style option that the style reads, with the style itself and the pixel ratio.
    struct Look {
        QStyleOptionSlider opt;
        const QStyle* style = nullptr;
        qreal dpr = 1;
        bool operator==(const Look& o) const;
    };
    bool keepsPictures(const Look& look) const;
    QPixmap render(const Look& look);

    QPixmap m_picture;
    Look m_look;
    QImage m_groove;
    Look m_grooveLook;
};

// Held while a scroll area may lay its children out. The area raises the boxes of both its bars at
// every layout, which swaps them and repaints both, though they lie beside each other and beside the
// viewport and nothing on screen changes. While held, a box marks no repaint of its own; when it is
// let go, a box that moved, resized, showed or hid is repainted where it was and where it is, and
// the repaint a box's showing posted for later joins the next paint instead of one of its own.
class BarBoxesInPlace {
public:
    explicit BarBoxesInPlace(QAbstractScrollArea* view);
    ~BarBoxesInPlace();
    BarBoxesInPlace(const BarBoxesInPlace&) = delete;
    BarBoxesInPlace& operator=(const BarBoxesInPlace&) = delete;

private:
    struct Box {
        QPointer<QWidget> widget;
        QRect geometry;
        bool visible = false;
        bool held = false;                   // already held by an outer guard
    };
    QPointer<QAbstractScrollArea> m_view;    // a queued call may take the view away
    Box m_boxes[2];
};

// Gives a view kept scroll bars. The bars it had go, and with them the view's own links to their
// actions and values: a QAbstractItemView subclass links its scroll slots to the new bars itself.
void keepScrollBarPictures(QAbstractScrollArea* view);

} // namespace controls
