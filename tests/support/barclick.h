#pragma once
// A command of a command bar clicked with the mouse as staff click it: a tool-bar button, or a menu of
// the menu bar opened and its command chosen (through the nested menus that hold it).
#include "controls/commandbar.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace testsupport {

namespace detail {
// The actions to open, from the menu bar's down to the command's own.
inline bool menuPath(const QList<QAction *> &actions, QAction *target, QList<QAction *> &path)
{
    for (QAction *a : actions) {
        if (a == target) {
            path.prepend(a);
            return true;
        }
        if (a->menu() && menuPath(a->menu()->actions(), target, path)) {
            path.prepend(a);
            return true;
        }
    }
    return false;
}
}

// Answers false (with a test failure) when the command is not on the bar or cannot be clicked.
inline bool clickCommand(controls::CommandBar *bar, const QString &key)
{
    controls::CommandBarItem *item = bar->item(key);
    if (!item) {
        ADD_FAILURE() << "no command " << qPrintable(key);
        return false;
    }
    QAction *action = item->action();
    if (!action->isVisible() || !action->isEnabled()) {
        ADD_FAILURE() << "command " << qPrintable(key) << " is hidden or disabled";
        return false;
    }
    if (QToolBar *tools = bar->toolBar()) {
        QWidget *button = tools->widgetForAction(action);
        if (!button || !button->isVisible()) {
            ADD_FAILURE() << "no button for " << qPrintable(key);
            return false;
        }
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QApplication::processEvents();
        return true;
    }
    QMenuBar *menus = bar->menuBar();
    QList<QAction *> path;
    if (!detail::menuPath(menus->actions(), action, path) || path.size() < 2) {
        ADD_FAILURE() << "command " << qPrintable(key) << " is in no menu";
        return false;
    }
    QTest::mouseClick(menus, Qt::LeftButton, {}, menus->actionGeometry(path.first()).center());
    QApplication::processEvents();
    QMenu *open = path.first()->menu();
    for (int i = 1; i < path.size(); ++i) {
        if (!open || !open->isVisible()) {
            ADD_FAILURE() << "the menu holding " << qPrintable(key) << " did not open";
            return false;
        }
        const QPoint at = open->actionGeometry(path[i]).center();
        QTest::mouseMove(open, at);
        QTest::mouseClick(open, Qt::LeftButton, {}, at);
        QApplication::processEvents();
        open = path[i]->menu();
    }
    return true;
}
}
