#include "app/translation.h"
#include "app/wiring.h"
#include "platform/clock.h"
#include "desk/basZE1Main.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char **argv)
{
    platform::readLocalZoneOnce();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zovi"));
    app::LoadPlatformTranslation();
    app::RegisterAll();
    basZE1Main::Main(QCoreApplication::arguments().mid(1).join(u' '));
    return app.exec();
}
