#pragma once
// What staff do with the mouse and the keys, done to the widget as they do it: a click on a list's cell
// through its view (a press and a release, also a release that slips onto the next cell or off the
// grid), a double click (a click, then the double click and its release), a tick by the mouse or by
// Space, a tool-bar button clicked and then a scan. A test that uses these runs the handler a user
// signal reaches, not one it calls itself.
#include "controls/flexgrid.h"
#include "controls/spreadsheet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPoint>
#include <QTableView>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace testsupport {

// The centre of a view's cell, in the viewport's coordinates; the cell is scrolled into sight first.
inline QPoint cellPoint(QTableView *v, int modelRow, int modelCol)
{
    const QModelIndex index = v->model()->index(modelRow, modelCol);
    v->scrollTo(index);
    return v->visualRect(index).center();
}
// A sheet's cell (column, row), 1-based as the sheet counts them.
inline QPoint cellPoint(controls::SpreadSheet &s, int col, int row) { return cellPoint(s.view(), row - 1, col - 1); }
// A grid's cell (row, column), fixed rows and columns counted.
inline QPoint cellPoint(controls::FlexGrid &g, int row, int col) { return cellPoint(g.view(), row, col); }

// A press at from, the pointer moved to to with the button held, and the release there.
inline void pressMoveRelease(QTableView *v, QPoint from, QPoint to, Qt::KeyboardModifiers mods = {})
{
    QWidget *port = v->viewport();
    QTest::mousePress(port, Qt::LeftButton, mods, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), port->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, mods);
    QApplication::sendEvent(port, &move);
    QTest::mouseRelease(port, Qt::LeftButton, mods, to);
    QApplication::processEvents();
}

// A click on a sheet's cell; mods as held (Shift, Ctrl).
inline void clickCell(controls::SpreadSheet &s, int col, int row, Qt::KeyboardModifiers mods = {})
{
    const QPoint p = cellPoint(s, col, row);
    QTest::mouseClick(s.view()->viewport(), Qt::LeftButton, mods, p);
    QApplication::processEvents();
}
inline void clickCell(controls::FlexGrid &g, int row, int col, Qt::KeyboardModifiers mods = {})
{
    const QPoint p = cellPoint(g, row, col);
    QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, mods, p);
    QApplication::processEvents();
}
inline void doubleClickCell(controls::SpreadSheet &s, int col, int row)
{
    const QPoint p = cellPoint(s, col, row);
    QTest::mouseClick(s.view()->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(s.view()->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseRelease(s.view()->viewport(), Qt::LeftButton, {}, p);
    QApplication::processEvents();
}
inline void doubleClickCell(controls::FlexGrid &g, int row, int col)
{
    const QPoint p = cellPoint(g, row, col);
    QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(g.view()->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseRelease(g.view()->viewport(), Qt::LeftButton, {}, p);
    QApplication::processEvents();
}

// A press on one cell whose release slips onto another (the hand moved while clicking).
inline void pressSlipsTo(controls::SpreadSheet &s, int col, int row, int toCol, int toRow)
{
    const QPoint from = cellPoint(s, col, row);
    pressMoveRelease(s.view(), from, cellPoint(s, toCol, toRow));
}
inline void pressSlipsTo(controls::FlexGrid &g, int row, int col, int toRow, int toCol)
{
    const QPoint from = cellPoint(g, row, col);
    pressMoveRelease(g.view(), from, cellPoint(g, toRow, toCol));
}
// A press on a cell dragged off the grid, released outside its viewport.
inline void pressDraggedOff(controls::SpreadSheet &s, int col, int row)
{
    QTableView *v = s.view();
    pressMoveRelease(v, cellPoint(s, col, row), QPoint(v->viewport()->width() + 40, v->viewport()->height() + 40));
}
inline void pressDraggedOff(controls::FlexGrid &g, int row, int col)
{
    QTableView *v = g.view();
    pressMoveRelease(v, cellPoint(g, row, col), QPoint(v->viewport()->width() + 40, v->viewport()->height() + 40));
}

// A key on a list, as staff press it with the list focused (Down, Shift+Down, PageDown, Ctrl+A, a letter).
inline void keyOnList(QTableView *v, Qt::Key key, Qt::KeyboardModifiers mods = {})
{
    v->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(v, key, mods);
    QApplication::processEvents();
}

// A check box or option ticked (or unticked) by a mouse click on it.
inline void clickBox(QAbstractButton *box)
{
    ASSERT_TRUE(box->isVisible() && box->isEnabled()) << qPrintable(box->objectName()) << " cannot be clicked";
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    QApplication::processEvents();
}
// The same by the keyboard: the box takes the focus and Space toggles it.
inline void spaceBox(QAbstractButton *box)
{
    ASSERT_TRUE(box->isVisible() && box->isEnabled()) << qPrintable(box->objectName()) << " cannot be reached";
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box, Qt::Key_Space);
    QApplication::processEvents();
}

// A button clicked with the mouse, then a code scanned: typed, with Return, into whatever has the focus
// after the click. Returns the widget that received the scan.
inline QWidget *clickThenScan(QAbstractButton *button, const QString &code)
{
    QApplication::setActiveWindow(button->window());
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
    QWidget *focus = QApplication::focusWidget();
    QWidget *target = focus ? focus : button->window();
    QTest::keyClicks(target, code);
    QTest::keyClick(target, Qt::Key_Return);
    QApplication::processEvents();
    return target;
}
}
