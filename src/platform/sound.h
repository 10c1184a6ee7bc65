#pragma once
#include <QString>

namespace platform {
// The system beep; silent where there is no display or sound device.
void beep();
// Plays a wave file without waiting; the default beep when it cannot be played.
void playSoundAsync(const QString &path);
// Counts beeps and sounds so tests can check them.
int beepCount();
QStringList playedSounds();
void resetSoundLog();
}
