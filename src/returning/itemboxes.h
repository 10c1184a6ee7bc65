#pragma once
// The return that the return box and the single box start.
#include <functional>

class frmCircMain;

namespace returning {
// 0 or -1. Tests stand in for it through ItemBoxReturn(); empty: the desk window's own return.
int ReturnFromItemBox(frmCircMain *w);
std::function<int(frmCircMain *)> &ItemBoxReturn();
}
