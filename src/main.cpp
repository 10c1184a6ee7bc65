/*
 * Starts the program either as a command-line tool or as the desktop. RunTool gets the arguments
 * and the standard streams first; a status of 0 or more ends the process before an Application
 * exists, a negative one lets the desktop start.
 */
#include "app/tools.h"
#include "app/translation.h"
#include "app/wiring.h"
#include "platform/application.h"
#include "platform/clock.h"
#include "desk/basZE1Main.h"

#include <QApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    platform::readLocalZoneOnce();
    {
        QStringList arguments;
        // The arguments come from argv because QCoreApplication::arguments() needs an application
        // object, which does not exist yet.
        for (int i = 1; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        QFile in, out, err;
        in.open(stdin, QIODevice::ReadOnly);
        out.open(stdout, QIODevice::WriteOnly);
        err.open(stderr, QIODevice::WriteOnly);
        const int status = app::RunTool(arguments, in, out, err);
        if (status >= 0)
            return status;
    }
    platform::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zovi"));
    app::LoadPlatformTranslation();
    app::RegisterAll();
    basZE1Main::Main(QCoreApplication::arguments().mid(1).join(u' '));
    return app.exec();
}
