#pragma once
// A scroll bar that keeps the picture it last painted and shows it again when nothing it is drawn
// from has changed. The grids' bars are repainted far more often than they change: a parent
// repainting its whole area, or the scroll area re-stacking both of its bars on every layout. The
// style draws a bar with translucent strokes that the raster engine spreads over the GUI thread
// pool, which makes one bar cost a millisecond or more on a busy machine.

#include <QImage>
#include <QPixmap>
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

// Gives a view kept scroll bars. The bars it had go, and with them the view's own links to their
// actions and values: a QAbstractItemView subclass links its scroll slots to the new bars itself.
void keepScrollBarPictures(QAbstractScrollArea* view);

} // namespace controls
