#pragma once
// Helpers to script and read the boxes a test provokes.
#include "platform/modal.h"

#include <QStringList>

namespace testsupport {
// The texts of the boxes shown since the last clear, in order.
inline QStringList boxTexts()
{
    QStringList out;
    for (const auto &b : platform::seam::shownBoxes())
        out << b.text;
    return out;
}
inline QString lastBoxText()
{
    const auto &boxes = platform::seam::shownBoxes();
    return boxes.isEmpty() ? QString() : boxes.back().text;
}
}
