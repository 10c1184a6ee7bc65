#pragma once
// A one-line label that keeps its whole text (text(), the tooltip) and shows as much of it as its width
// holds, ended by "…": the totals of large sums stay readable from their start instead of being cut.
#include <QLabel>
#include <QPainter>
#include <QStyle>

namespace cashbook {

class ElidedLabel : public QLabel
{
public:
    using QLabel::QLabel;
    // What the label shows of its text at its present width.
    QString shownText() const
    {
        return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        style()->drawItemText(&p, contentsRect(), int(alignment()), palette(), isEnabled(), shownText(),
                              foregroundRole());
    }
};

}
