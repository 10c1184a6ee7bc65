#pragma once
// The program's windows on screen now, so a walk can tell which ones a step opened.
#include <QApplication>
#include <QSet>
#include <QWidget>

namespace testsupport {
inline QSet<QWidget *> shownWindows()
{
    QSet<QWidget *> shown;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible())
            shown.insert(top);
    return shown;
}
}
