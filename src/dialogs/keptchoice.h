#pragma once
// A list of one choice (a list box, a tree of packages, the news list) whose chosen entry the window's
// buttons and panel act on: what it shows chosen is always what they act on.
#include <functional>

class QAbstractItemView;
class QModelIndex;

namespace dialogs {

// A Ctrl+click or Ctrl+Space on the chosen entry would leave it current but shown unchosen: it stays
// chosen.
void keepChoiceShown(QAbstractItemView *view);

// keepChoiceShown, and the window's handling of the choice run once for each change of the current
// entry (a click, the arrow keys, a typed letter) and once for a click on the entry already current, not
// twice for one click. A change made while the view's signals are blocked runs nothing.
void onChoice(QAbstractItemView *view, std::function<void(const QModelIndex &)> handler);
}
