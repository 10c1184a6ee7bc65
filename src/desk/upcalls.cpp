/*
 * Holds the one shared registry, built on the first Get(), and runs its settings loads.
 */
#include "desk/upcalls.h"

namespace upcalls {

Registry &Get()
{
    static Registry registry;
    return registry;
}

void Reset() { Get() = Registry(); }

void RunLoads(LoadAt at)
{
    for (const Load &load : Get().loads)
        if (load.at == at && load.run)
            load.run();
}
}
