#pragma once
// Counts the paints of the wait box's text ("正在查询数据，请稍后……"), whichever box instance is up:
// installed on the application, it tells whether the box was on the screen when a query went out.
#include <QEvent>
#include <QObject>

namespace testsupport {
class WaitTextPaints : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && o->objectName() == QLatin1String("lbls") && o->parent()
            && o->parent()->objectName() == QLatin1String("libWaitMsg"))
            ++paints;
        return false;
    }
};
}
