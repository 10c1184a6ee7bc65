#pragma once
// Writing the sound files the desk loads (basLTFunc::LoadSoundSettings): GBK, CR LF, replaced whole.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace settings {

// The lines of snd.ini or snd_loca.ini for the dialog's list: "key,file" for each assignment (key,
// file) that has a file, in the list's order, then the old file's lines whose key is none of listKeys,
// unchanged and in their order, so sounds the dialog does not show are kept. Keys are compared from
// their character nameFrom on: the loader reads a location line's code after its first character,
// whatever that is, so "X01" names the same location as "L01".
QStringList MergeSoundLines(const QList<QPair<QString, QString>> &assignments, const QStringList &listKeys,
                            const QStringList &oldLines, int nameFrom = 0);
// Replaces name in the sound folder with the lines; false when it could not be written (the folder
// is never created).
bool WriteSoundFile(const QString &name, const QStringList &lines);
}
