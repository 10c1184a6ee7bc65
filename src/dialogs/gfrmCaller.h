#pragma once
// The window that opened a small dialog which answers by writing public members of its opener by
// name (Qt properties). Empty when the opener is gone.
#include <QPointer>
#include <QWidget>

namespace basLibCommon {
extern QPointer<QWidget> gfrmCaller;
}
