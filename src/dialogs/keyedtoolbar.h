#pragma once
// A tool bar of buttons worked by keys as well: each caption's Alt letter presses its button, Tab
// reaches each one and Return presses the one with the focus (an action's tool button takes none of
// these). A click with the mouse takes no focus. Each button is named by its key.
#include <QString>

#include <functional>
#include <initializer_list>

class QPushButton;
class QToolBar;
class QWidget;

namespace dialogs {
struct BarButton {
    const char *key, *caption, *tip;
};
// pressed gets the key of the button pressed.
QToolBar *keyedToolBar(QWidget *parent, std::initializer_list<BarButton> buttons,
                       const std::function<void(const QString &key)> &pressed);
// One more such button at the end of bar.
QPushButton *addKeyedButton(QToolBar *bar, const BarButton &button, const std::function<void(const QString &key)> &pressed);
}
