#pragma once
// A tool bar of buttons worked by keys as well: each caption's Alt letter presses its button, Tab
// reaches each one and Return presses the one with the focus (an action's tool button takes none of
// these). Each button is named by its key.
#include <QString>

#include <functional>
#include <initializer_list>

class QToolBar;
class QWidget;

namespace dialogs {
struct BarButton {
    const char *key, *caption, *tip;
};
// pressed gets the key of the button pressed.
QToolBar *keyedToolBar(QWidget *parent, std::initializer_list<BarButton> buttons,
                       const std::function<void(const QString &key)> &pressed);
}
