/*
 * Counts the paint events a shown QLabel receives after each showPicture call, through an event
 * filter installed once the first paints are over.
 */
#include "controls/labelpicture.h"

#include <QLabel>
#include <QPixmap>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class PaintCount : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        paints += e->type() == QEvent::Paint;
        // False passes the event on, so the label still paints itself.
        return false;
    }
};

QPixmap filled(QColor colour)
{
    QPixmap p(20, 20);
    p.fill(colour);
    return p;
}

} // namespace

// The picture the label shows is not painted again; another picture, even of the same size, is shown.
TEST(LabelPicture, ShowsAnotherPictureAndLeavesTheSameOneAlone)
{
    const QPixmap cover = filled(Qt::red), photo = filled(Qt::blue);
    QLabel label;
    label.resize(40, 40);
    controls::showPicture(&label, cover);
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    // Paints left over from showing the label must run before counting starts, or the zero
    // expected below could fail.
    QCoreApplication::processEvents();
    PaintCount count;
    label.installEventFilter(&count);

    controls::showPicture(&label, cover);
    QCoreApplication::processEvents();
    EXPECT_EQ(count.paints, 0);

    controls::showPicture(&label, photo);
    QCoreApplication::processEvents();
    // Copies of a pixmap share its cache key, while two separately filled ones differ even at
    // equal size.
    EXPECT_EQ(label.pixmap().cacheKey(), photo.cacheKey());
    EXPECT_GT(count.paints, 0);
}
