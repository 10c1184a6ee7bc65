/*
 * Holds the one DeskCalls table, created empty on first use.
 */
#include "readerid/deskcalls.h"

namespace readerid {
DeskCalls &Calls()
{
    static DeskCalls calls;
    return calls;
}
}
