#include "platform/sound.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace platform {
namespace {
int g_beeps = 0;
QStringList g_played;

bool quiet()
{
    return qEnvironmentVariableIsSet("ZOVI_QUIET") || QApplication::platformName() == QLatin1String("offscreen")
        || qobject_cast<QApplication *>(QCoreApplication::instance()) == nullptr;
}
}

void beep()
{
    ++g_beeps;
    if (!quiet())
        QApplication::beep();
}

void playSoundAsync(const QString &path, Unplayable instead)
{
    g_played << path;
    const auto cannot = [instead] {
        if (instead == Unplayable::Beep)
            beep();
    };
    if (!QFileInfo(path).isFile())
        return cannot();
    if (quiet())
        return;
    const QString aplay = QStandardPaths::findExecutable(QStringLiteral("aplay"));
    if (aplay.isEmpty() || !QProcess::startDetached(aplay, {QStringLiteral("-q"), path}))
        cannot();
}

int beepCount() { return g_beeps; }
QStringList playedSounds() { return g_played; }
void resetSoundLog()
{
    g_beeps = 0;
    g_played.clear();
}
}
