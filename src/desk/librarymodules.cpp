#include "desk/librarymodules.h"
#include "desk/frmCircMain.h"

namespace desk {

namespace {
struct LibraryModule {
    const char *code;
    const char *switchKey;  // the module's entry in frmCircMain::SiblingModules()
};

// 0 acquisition, 1 cataloguing, 2 holdings, 3 this desk, 4 to 6 the other circulation modules,
// 7 serials, 8 statistics, 9 system management.
constexpr LibraryModule kModules[10] = {
    {"cf1", "mnuJumpCF"},   {"bm1", "mnuJumpBM"},   {"dc1", "mnuJumpDC"},  {"ze1", "mnuJumpLTJH"},
    {"lt2", "mnuJumpLTGL"}, {"yl1", "mnuJumpLTYL"}, {"wt1", "mnuJumpLTWT"}, {"qk1", "mnuJumpQK"},
    {"tj1", "mnuJumpTJ"},   {"sy1", "mnuJumpSYS"},
};
} // namespace

QString LibraryModuleCode(int module)
{
    return module >= 0 && module < 10 ? QLatin1String(kModules[module].code) : QString();
}

QString LibraryModuleName(int module)
{
    if (module < 0 || module >= 10)
        return QString();
    for (const frmCircMain::SiblingModule &m : frmCircMain::SiblingModules())
        if (qstrcmp(m.key, kModules[module].switchKey) == 0)
            return QString::fromUtf8(m.name);
    return QString();
}

}
