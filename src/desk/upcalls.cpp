#include "desk/upcalls.h"

namespace upcalls {

Registry &Get()
{
    static Registry registry;
    return registry;
}

void Reset() { Get() = Registry(); }
}
