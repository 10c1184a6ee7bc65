#pragma once
// The desk's query windows timed on the large library: each window opened and driven through its own
// controls, timed until it has painted its result.
#include "benchdesk.h"

#include <QString>

namespace bench {

struct WindowOptions {
    Server server;
    QString login;
    int iterations = 50;  // random keys per keyed look-up
    unsigned seed = 1;
};

int RunWindowBench(const WindowOptions &o);
}
