#pragma once
// The self-drawn progress bar control: a framed bar in one of eight looks that grows from the left
// (Style 0) or runs a short group of blocks along itself (any other Style). A value or limit out of
// range is refused with a message box and leaves the property as it was.
#include <QPixmap>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

namespace controls {

class Xp_ProgressBar : public QWidget
{
    Q_OBJECT
public:
    explicit Xp_ProgressBar(QWidget *parent = nullptr);

    int Min() const { return m_min; }
    int Max() const { return m_max; }
    int value() const { return m_value; }
    int Style() const { return m_style; }
    int ProgressLook() const { return m_look; }
    // Each answers false after refusing the value.
    bool setMin(int min);
    bool setMax(int max);
    bool setValue(int value);
    void setStyle(int style);
    // 0 master, 1 blue, 2 bluemet, 3 goldmet, 4 grmet, 5 greymet, 6 orangemet, 7 redmet; another
    // number is stored but keeps the pieces in use.
    void setProgressLook(int look);

    // The property bag: keys "Min", "Max", "Value", "Style" and "ProgressLook"; a missing key takes its
    // default (0, 100, 0, 0, 0).
    QVariantMap WriteProperties() const;
    void ReadProperties(const QVariantMap &bag);
    // Properties set since the last save, in the order they were set.
    QStringList changedProperties() const { return m_changed; }

    // What the bar shows: the right edge of the filled part (Style 0) or the left edge of the block
    // group (other styles), in pixels from the inner left edge.
    int reached() const { return m_reached; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refuse(const char *text);
    void markChanged(const QString &name);
    void applyLook(int look);
    void redrawAll();
    QRect inner() const;

    int m_min = 0, m_max = 100, m_value = 0, m_style = 0, m_look = 0;
    QPixmap pc[3];      // start, middle and end piece of the look in use
    int m_lastDrawn = 0;
    int m_reached = 0;
    QStringList m_changed;
};

} // namespace controls
