#include "runtime/dialogs/dialogutil.h"

#include "runtime/forms.h"

#include <QPushButton>

namespace dialogs {

Qt::WindowFlags noCloseBoxFlags()
{
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
}

QPushButton *plainButton(const QString &caption, QWidget *parent, const QString &name)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

void unloadSelf(QWidget *dialog)
{
    QWidget *w = dialog;
    basLibCommon::UnloadForm(w);
}
}
