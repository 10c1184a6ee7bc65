#include "desk/basZE1Main.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zovi"));
    QApplication::setApplicationDisplayName(QStringLiteral("流通管理系统"));
    basZE1Main::Main(QCoreApplication::arguments().mid(1).join(u' '));
    return app.exec();
}
