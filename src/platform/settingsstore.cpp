#include "platform/settingsstore.h"

#include "platform/privateprofile.h"

#include <QDir>
#include <QStandardPaths>

namespace platform {
namespace {
QString g_folder;

QString storeFile(const QString &application)
{
    return settingsFolder() + u'/' + application + QStringLiteral(".ini");
}

// Large enough for any value the program stores (font names, paths, positions).
constexpr int kValueBytes = 32768;
}

QString settingsFolder()
{
    if (!g_folder.isEmpty())
        return g_folder;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/zovi");
}

void setSettingsFolder(const QString &folder) { g_folder = folder; }

QString GetSetting(const QString &application, const QString &section, const QString &key,
                   const QString &defaultValue)
{
    // A marker no stored value can hold tells an absent key from one stored empty.
    static const QString absent = QStringLiteral("\x01absent\x01");
    QString value;
    getPrivateProfileString(section, key, absent, &value, kValueBytes, storeFile(application));
    return value == absent ? defaultValue : value;
}

bool SaveSetting(const QString &application, const QString &section, const QString &key, const QString &value)
{
    if (!QDir().mkpath(settingsFolder()))
        return false;
    return writePrivateProfileString(section, key, value, storeFile(application));
}
}
