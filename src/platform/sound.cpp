#include "platform/sound.h"

#include "platform/process.h"

#include <QApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

namespace platform {
namespace {
int g_beeps = 0;
QStringList g_played;

// The benchmark names a stand-in player to time the scans as a desk that plays its sounds does.
QString givenPlayer() { return qEnvironmentVariable("ZOVI_SOUND_PLAYER"); }

bool quiet()
{
    return qEnvironmentVariableIsSet("ZOVI_QUIET")
        || (QApplication::platformName() == QLatin1String("offscreen") && givenPlayer().isEmpty())
        || qobject_cast<QApplication *>(QCoreApplication::instance()) == nullptr;
}

// Looked for once it is found: a search of the path at every scan is a dozen file lookups.
QString player()
{
    static QString found;
    if (found.isEmpty()) {
        const QString given = givenPlayer();
        found = given.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("aplay")) : given;
    }
    return found;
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
    const QString aplay = player();
    if (aplay.isEmpty() || !startDetached(aplay, {QStringLiteral("-q"), path}))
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
