#pragma once
// The return that the return box and the single box start.
class frmCircMain;

namespace returning {
// The desk window's own return, or its stand-in: 0 or -1.
int ReturnFromItemBox(frmCircMain *w);
}
