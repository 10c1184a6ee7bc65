/*
 * Keeps a box's declaration as an int in a dynamic Qt property and finds it again by climbing from
 * the widget to its spin or combo box, then to the item view it edits in.
 */
#include "platform/boxtakes.h"

#include <QAbstractItemView>
#include <QVariant>
#include <QWidget>

namespace platform {

namespace {
const char kTakes[] = "zoviBoxTakes";

BoxTakes own(const QObject *o)
{
    // A property never set reads as an invalid QVariant, whose toInt() is 0: Undeclared must keep
    // that value.
    return o ? BoxTakes(o->property(kTakes).toInt()) : BoxTakes::Undeclared;
}
}

void markBoxTakes(QObject *box, BoxTakes takes) { box->setProperty(kTakes, int(takes)); }

BoxTakes boxTakes(const QWidget *box)
{
    const QWidget *at = box;
    BoxTakes t = own(at);
    // the line of a spin, date or combo box: the box says
    if (t == BoxTakes::Undeclared && at->parentWidget()
        && (at->parentWidget()->inherits("QAbstractSpinBox") || at->parentWidget()->inherits("QComboBox")))
        t = own(at = at->parentWidget());
    // a cell's editor: its view says
    if (t == BoxTakes::Undeclared && at->parentWidget())
        if (auto *view = qobject_cast<const QAbstractItemView *>(at->parentWidget()->parentWidget()))
            if (view->viewport() == at->parentWidget())
                t = own(view);
    return t;
}
}
