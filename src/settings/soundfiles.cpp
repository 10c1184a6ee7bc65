/*
 * Builds the lines of a sound file from the new assignments plus the old lines worth keeping, and
 * writes such lines to the sound folder as one replacement.
 */
#include "settings/soundfiles.h"

#include "circ/deskconfig.h"
#include "platform/gbk.h"

#include <QDir>
#include <QSaveFile>
#include <QSet>

namespace settings {

QStringList MergeSoundLines(const QList<QPair<QString, QString>> &assignments, const QStringList &listKeys,
                            const QStringList &oldLines, int nameFrom)
{
    QStringList lines;
    for (const auto &[key, file] : assignments)
        if (!file.isEmpty())
            lines << key + u',' + file;
    // Built from listKeys, not from the assignments: a listed key whose file is now empty loses
    // its old line too.
    QSet<QString> shown;
    for (const QString &key : listKeys)
        shown.insert(key.mid(nameFrom));
    for (const QString &line : oldLines)
        if (!shown.contains(basLTFunc::SplitSoundLine(line).first.mid(nameFrom)))
            lines << line;
    return lines;
}

bool WriteSoundFile(const QString &name, const QStringList &lines)
{
    const QString folder = basLTFunc::SoundFolder();
    if (!QDir(folder).exists())
        return false;
    QSaveFile f(folder + name);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += platform::toGbk(line) + "\r\n";
    f.write(bytes);
    // The old file stays in place until commit, which also returns false after an earlier write
    // error.
    return f.commit();
}
}
