#pragma once
// Pictures in labels (the reader's photo, the book's cover).

class QLabel;
class QPixmap;

namespace controls {

// Shows the picture in the label unless it shows that picture already: QLabel::setPixmap repaints
// the label, and what lies behind it, even for the picture it has.
void showPicture(QLabel* label, const QPixmap& picture);

} // namespace controls
