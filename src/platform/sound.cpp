#include "platform/sound.h"

#include "platform/process.h"

#include <QApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QThreadPool>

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
    const QString given = givenPlayer();
    if (!given.isEmpty())
        return given;
    static QString found;
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(QStringLiteral("aplay"));
    return found;
}

// Starting a player takes a fifth of a millisecond, most of it waiting for the program to be loaded;
// one thread of its own starts them in turn while the scan goes on. Sounds asked for just before the
// program ends are still started: the thread is waited for at the end.
struct Starter : QThreadPool {
    Starter()
    {
        setMaxThreadCount(1);
        setExpiryTimeout(-1);
    }
};

QThreadPool &starter()
{
    static Starter pool;
    return pool;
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
    if (aplay.isEmpty())
        return cannot();
    starter().start([aplay, path, cannot] {
        if (startDetached(aplay, {QStringLiteral("-q"), path}))
            return;
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, cannot, Qt::QueuedConnection);
    });
}

int beepCount() { return g_beeps; }
QStringList playedSounds() { return g_played; }
void resetSoundLog()
{
    g_beeps = 0;
    g_played.clear();
}
}
