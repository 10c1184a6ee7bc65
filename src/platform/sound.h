#pragma once
#include <QString>

namespace platform {
// The system beep; silent where there is no display or sound device.
void beep();
// What a wave file that cannot be played (none there, no player) gives instead.
enum class Unplayable { Beep, Silent };
// Plays a wave file without waiting.
void playSoundAsync(const QString &path, Unplayable instead = Unplayable::Beep);
// Counts beeps and sounds so tests can check them.
int beepCount();
QStringList playedSounds();
void resetSoundLog();
}
