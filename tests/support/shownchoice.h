#pragma once
// The rows a list shows chosen, read from what it paints: a choice the operator cannot see is no choice
// staff made.
#include "controls/flexgrid.h"

#include <QImage>
#include <QList>
#include <QPalette>
#include <QTableView>

namespace testsupport {

// The data rows of a grid painted in the highlight colour (read one pixel inside each row's first shown
// cell, clear of its text and lines).
inline QList<int> shownChosenRows(controls::FlexGrid &g)
{
    QTableView *v = g.view();
    const QImage image = v->viewport()->grab().toImage();
    const QPalette pal = v->palette();
    int col = 0;
    while (col < g.cols() - 1 && g.colHidden(col))
        ++col;
    QList<int> rows;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const QRect cell = v->visualRect(v->model()->index(r, col));
        if (!cell.isValid() || !image.rect().contains(cell.topLeft() + QPoint(1, 2)))
            continue;
        const QColor c = image.pixelColor(cell.left() + 1, cell.top() + 2);
        if (c == pal.color(QPalette::Active, QPalette::Highlight) || c == pal.color(QPalette::Inactive, QPalette::Highlight))
            rows << r;
    }
    return rows;
}

// The same for a list whose first column may be scrolled out of sight or hold the focused cell, whose
// focus frame lies where the pixel is read: each row is read in the first column it shows in the
// viewport other than the current cell's.
inline QList<int> shownChosenRowsBesideFocus(controls::FlexGrid &g)
{
    QTableView *v = g.view();
    const QImage image = v->viewport()->grab().toImage();
    const QPalette pal = v->palette();
    QList<int> rows;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        for (int col = 0; col < g.cols(); ++col) {
            if (g.colHidden(col) || (r == g.row() && col == g.col()))
                continue;
            const QRect cell = v->visualRect(v->model()->index(r, col));
            if (!cell.isValid() || !image.rect().contains(cell.topLeft() + QPoint(1, 2)))
                continue;
            const QColor c = image.pixelColor(cell.left() + 1, cell.top() + 2);
            if (c == pal.color(QPalette::Active, QPalette::Highlight) || c == pal.color(QPalette::Inactive, QPalette::Highlight))
                rows << r;
            break;
        }
    }
    return rows;
}
}
