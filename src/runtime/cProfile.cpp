/*
 * Reads and writes single values of an INI file through the platform's private-profile calls.
 * Nothing is cached: each call goes by the path in File, so that has to be set first, directly or
 * through ReadFile.
 */
#include "runtime/cProfile.h"

#include "platform/privateprofile.h"

#include <QFileInfo>
#include <QLocale>
#include <cmath>

long cProfile::SetValue(const QString &keyName, const QString &valueName, const QString &value, bool create)
{
    Q_UNUSED(create);
    return platform::writePrivateProfileString(keyName, valueName, value, File) ? 1 : 0;
}

bool cProfile::ReadFile(const QString &path)
{
    File = path;
    return Read();
}

bool cProfile::Read() const
{
    return !File.isEmpty() && QFileInfo(File).isFile();
}

QString cProfile::GetValues(const QString &keyName, const QString &valueName, const QString &defaultValue) const
{
    QString value;
    if (platform::getPrivateProfileString(keyName, valueName, QString(), &value, kBufferSize, File) == 0)
        return defaultValue;
    return value;
}

qint16 cProfile::GetValueI(const QString &keyName, const QString &valueName, qint16 defaultValue) const
{
    QString value;
    // A result of 0 means there was no text, which gives defaultValue; text that is present but
    // not a number gives 0 further down.
    if (platform::getPrivateProfileString(keyName, valueName, QString(), &value, kBufferSize, File) == 0)
        return defaultValue;
    bool ok = false;
    const double number = QLocale::c().toDouble(value.trimmed(), &ok);
    if (!ok || !std::isfinite(number))
        return 0;
    const double rounded = std::nearbyint(number);  // the default rounding mode: halves to even
    // Tested after rounding, because the cast below is undefined outside the 16-bit range: 32767.4
    // becomes 32767 and passes, 32767.5 becomes 32768 and gives 0.
    if (rounded < -32768.0 || rounded > 32767.0)
        return 0;
    return qint16(rounded);
}
