#pragma once
#include <QString>

// The per-user settings store: values addressed by application, section and key, kept in one GBK INI
// file per application ("<folder>/<application>.ini") under the user's configuration folder. Section
// and key names compare without regard to case.
namespace platform {

// The stored text, or defaultValue when the key (or the file) is absent.
QString GetSetting(const QString &application, const QString &section, const QString &key,
                   const QString &defaultValue = QString());
// Creates the folder and the file as needed; false when nothing could be written.
bool SaveSetting(const QString &application, const QString &section, const QString &key, const QString &value);

// The folder of the store: the one set here, else "zovi" under the user's configuration folder.
QString settingsFolder();
// Tests point the store at a folder of their own; an empty path restores the default.
void setSettingsFolder(const QString &folder);
}
