#include "circ/register.h"

#include "circ/barcoderules.h"
#include "circ/barreadrule.h"
#include "circ/deskconfig.h"
#include "desk/upcalls.h"

namespace circ {

void Register()
{
    using upcalls::LoadAt;
    auto &loads = upcalls::Get().loads;
    // Plain functions, not wrappers: a test tells the loads apart by the function each one holds.
    loads.append({LoadAt::Start, basLTFunc::LoadReaderIni});
    loads.append({LoadAt::Start, basLTFunc::LoadBookIni});
    loads.append({LoadAt::Login, basLTFunc::LoadSoundSettings});
    loads.append({LoadAt::Login, basLTFunc::LoadBarReadRule});
    loads.append({LoadAt::DeskWindow, basLTMore::InitItemBarcodeRules});
}
}
