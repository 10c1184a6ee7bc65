#pragma once
// Flags the search windows share.
namespace basLibCommon {
// 1 when a search window about to open is to run its prepared search at once; the window that runs
// it sets it back to 0.
extern int gintAutoQuery;
}
