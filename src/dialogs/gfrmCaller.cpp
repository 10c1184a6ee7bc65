/*
 * Defines the single shared opener pointer, which starts out empty.
 */
#include "dialogs/gfrmCaller.h"

namespace basLibCommon {
QPointer<QWidget> gfrmCaller;
}
