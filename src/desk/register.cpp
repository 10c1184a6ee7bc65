#include "desk/register.h"

#include "desk/basZE1Main.h"
#include "runtime/marc/MarcRecord.h"

namespace desk {

void Register()
{
    // hooks of the runtime below the desk
    basBMFunc::RegisterConnectProbes(basZE1Main::HasLendLstAllView);
}
}
