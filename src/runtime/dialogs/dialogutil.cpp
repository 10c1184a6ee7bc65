/*
 * Building blocks for small dialogs: window flags, buttons that don't react to Enter by default,
 * unloading, and a hidden panel with a multi-selection list over four buttons. The panel makes its
 * buttons through the same helper as the dialogs; nothing here connects a signal, so the behaviour
 * is the caller's.
 */
#include "runtime/dialogs/dialogutil.h"

#include "runtime/forms.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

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

QFrame *choicePanel(QWidget *parent, const char *name, QListWidget *&list, QPushButton *(&buttons)[4],
                    const char *const (&names)[4])
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameShape(QFrame::Box);
    list = new QListWidget(panel);
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    const char *const captions[] = {"全选", "全不选", "确定", "取消"};
    auto *row = new QHBoxLayout;
    // The caller's names must follow the order of the captions: select all, select none, OK,
    // cancel. buttons[2] is therefore OK, whatever object name it is given.
    for (int i = 0; i < 4; ++i) {
        buttons[i] = plainButton(QString::fromUtf8(captions[i]), panel, QString::fromLatin1(names[i]));
        row->addWidget(buttons[i]);
    }
    auto *layout = new QVBoxLayout(panel);
    layout->addWidget(list);
    layout->addLayout(row);
    panel->setVisible(false);
    return panel;
}
}
