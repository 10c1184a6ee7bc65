#include "app/wiring.h"

#include "cashbook/register.h"
#include "circ/register.h"
#include "desk/register.h"
#include "desk/upcalls.h"
#include "extensions/addins/register.h"
#include "extensions/themes/register.h"
#include "extensions/news/register.h"
#include "extensions/updates/register.h"
#include "fines/register.h"
#include "iteminfo/register.h"
#include "logs/register.h"
#include "maintenance/register.h"
#include "printing/register.h"
#include "readerid/register.h"
#include "readerinfo/register.h"
#include "reservations/register.h"
#include "returning/register.h"
#include "settings/register.h"

namespace app {

// Each folder fills its own entries of desk/upcalls.h, in the order of the libraries' link lines: the
// `loaded` callbacks and the settings loads run in the order they were added, so a folder's run after
// those of the folders it builds on.
void RegisterAll()
{
    upcalls::Reset();
    desk::Register();
    circ::Register();
    printing::Register();
    readerid::Register();
    returning::Register();
    fines::Register();
    reservations::Register();
    iteminfo::Register();
    readerinfo::Register();
    cashbook::Register();
    maintenance::Register();
    settings::Register();
    logs::Register();
    addins::Register();
    themes::Register();
    news::Register();
    updates::Register();
}
}
