#include "dialogs/keyedtoolbar.h"

#include "dialogs/dialogutil.h"

#include <QPushButton>
#include <QToolBar>

namespace dialogs {

QPushButton *addKeyedButton(QToolBar *bar, const BarButton &b, const std::function<void(const QString &key)> &pressed)
{
    const QString key = QString::fromLatin1(b.key);
    QPushButton *button = plainButton(QString::fromUtf8(b.caption), bar, key);
    button->setToolTip(QString::fromUtf8(b.tip));
    // a click leaves the focus where it was, in the box the next scan goes to; Tab still reaches it
    button->setFocusPolicy(Qt::TabFocus);
    bar->addWidget(button);
    QObject::connect(button, &QPushButton::clicked, bar, [pressed, key] { pressed(key); });
    return button;
}

QToolBar *keyedToolBar(QWidget *parent, std::initializer_list<BarButton> buttons,
                       const std::function<void(const QString &key)> &pressed)
{
    auto *bar = new QToolBar(parent);
    for (const BarButton &b : buttons)
        addKeyedButton(bar, b, pressed);
    return bar;
}
}
