#include "desk/basZE1Main.h"
#include "lending/deskconfig.h"
#include "runtime/marc/MarcRecord.h"
#include "runtime/basLTMoreCodes.h"
#include "runtime/marc/marcdisplay.h"
#include "runtime/marc/marcidxpara.h"

#include <QApplication>
#include <QStringList>

// Subsystems of higher layers make their start-up services known to the start procedure here, so
// that lower layers never include them.
static void registerServices()
{
    basBMFunc::RegisterConnectProbes(basZE1Main::HasLendLstAllView);
    basZE1Main::Services().InitMarcIdxPara = basBMFunc::InitMarcIdxPara;
    basLTFunc::RegisterStartupServices();
    basLTMore::SetMarcTitleReader([](const QString &marcRecNo, int kind) {
        return basBMFunc::GetMarcTitle(basBMFunc::ReadMarcRecord(marcRecNo), kind);
    });
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zovi"));
    registerServices();
    basZE1Main::Main(QCoreApplication::arguments().mid(1).join(u' '));
    return app.exec();
}
