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

void playSoundAsync(const QString &path)
{
    g_played << path;
    if (!QFileInfo(path).isFile()) {
        beep();
        return;
    }
    if (quiet())
        return;
    const QString aplay = QStandardPaths::findExecutable(QStringLiteral("aplay"));
    if (aplay.isEmpty() || !QProcess::startDetached(aplay, {QStringLiteral("-q"), path}))
        beep();
}

int beepCount() { return g_beeps; }
QStringList playedSounds() { return g_played; }
void resetSoundLog()
{
    g_beeps = 0;
    g_played.clear();
}
}
