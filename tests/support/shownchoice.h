#pragma once
// The rows a list shows chosen, read from what it paints: a choice the operator cannot see is no choice
// staff made.
#include "controls/flexgrid.h"
#include "imecommit.h"

#include <QApplication>
#include <QImage>
#include <QList>
#include <QPalette>
#include <QTableView>
#include <QTest>

namespace testsupport {

// A row painted chosen shows the highlight one pixel inside its cell, clear of its text and lines.
inline bool paintedChosen(const QImage &image, const QPalette &pal, const QRect &cell)
{
    if (!cell.isValid() || !image.rect().contains(cell.topLeft() + QPoint(1, 2)))
        return false;
    const QColor c = image.pixelColor(cell.left() + 1, cell.top() + 2);
    return c == pal.color(QPalette::Active, QPalette::Highlight) || c == pal.color(QPalette::Inactive, QPalette::Highlight);
}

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
        if (paintedChosen(image, pal, v->visualRect(v->model()->index(r, col))))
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
            if (paintedChosen(image, pal, cell))
                rows << r;
            break;
        }
    }
    return rows;
}

// Typed into a list as a search of its own, after a pause: each character as a key with its text, Return
// when enter, then an input method's word.
inline void typeIntoList(QTableView *view, const QString &keys, bool enter, const QString &imeWord)
{
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    view->setFocus(Qt::OtherFocusReason);
    for (const QChar ch : keys) {
        const char latin = ch.toLatin1();
        QTest::sendKeyEvent(QTest::Click, view, latin ? QTest::asciiToKey(latin) : Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    if (enter)
        QTest::keyClick(view, Qt::Key_Return);
    if (!imeWord.isEmpty())
        imeCommit(imeWord, {imeWord.left(1)});
    QApplication::processEvents();
}
}
