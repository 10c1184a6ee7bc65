#include "desk/frmCircMain.h"
#include "runtime/basLibCommon.h"

namespace {
frmCircMain *g_instance = nullptr;
}

frmCircMain *frmCircMain::instance()
{
    if (!g_instance)
        g_instance = new frmCircMain;
    return g_instance;
}

bool frmCircMain::exists() { return g_instance != nullptr; }

void frmCircMain::unload()
{
    delete g_instance;
    g_instance = nullptr;
}

frmCircMain::frmCircMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmCircMain"));
    setWindowTitle(QStringLiteral("流通管理系统 %1.%2 - zovi").arg(ZOVI_VERSION_MAJOR).arg(ZOVI_VERSION_MINOR));
}

frmCircMain::~frmCircMain()
{
    if (g_instance == this)
        g_instance = nullptr;
}
