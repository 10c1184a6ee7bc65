#pragma once
#include <QString>

// One shown field of the reader panel. Element 0 of the panel's list holds in Row and Col the largest
// row and column of the shown fields.
struct RedrInfoField {
    QString Caption;
    QString Code;
    QString Value;
    int Row = 0;
    int Col = 0;
};
