/*
 * Leaves the label alone when cache keys match; a null current pixmap never counts as a match.
 */
#include "controls/labelpicture.h"

#include <QLabel>
#include <QPixmap>

namespace controls {

void showPicture(QLabel* label, const QPixmap& picture)
{
    const QPixmap shown = label->pixmap();
    if (!shown.isNull() && shown.cacheKey() == picture.cacheKey())
        return;
    label->setPixmap(picture);
}

} // namespace controls
