#pragma once
#include <QString>

// INI files with the semantics of the Windows private-profile service: GBK text, "[section]" lines and
// "key=value" lines, section and key names compared without regard to case, the first section and the
// first key of a name win, blanks around names and values and one pair of enclosing quotes dropped.
namespace platform {

// Reads a value into a buffer of bufferSize GBK bytes, its closing NUL included: at most
// bufferSize - 1 bytes come back, cut before a character that would not fit whole. A missing file,
// section or key gives the default (its trailing blanks dropped, cut the same way). Answers the number
// of GBK bytes stored in *value.
int getPrivateProfileString(const QString &section, const QString &key, const QString &defaultValue,
                            QString *value, int bufferSize, const QString &file);

// Writes key=value into the section, creating the file (not its folder), the section and the key as
// needed; lines written here end in CR LF, every other line of the file keeps its bytes. Answers false
// when nothing was written: no such folder, an unreadable file, or a name or value that would break the
// file's lines (a line break anywhere, "=" in the key, "]" in the section, an empty name).
bool writePrivateProfileString(const QString &section, const QString &key, const QString &value,
                               const QString &file);
}
