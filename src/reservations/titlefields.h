#pragma once
// Display fields of the titles in a list, each record read once however many rows name it.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace reservations {

using TitleFields = QHash<QString, QStringList>;

// The display fields `kinds` (basBMFunc::GetMarcTitle's numbers) of record recNo, in that order; read
// on first use and kept in cache. A record that cannot be read gives empty fields.
const QStringList &DisplayFieldsOf(TitleFields &cache, const QString &recNo, const QList<int> &kinds);
// Reads the records of a list not yet in the cache together, so that DisplayFieldsOf finds them there;
// a record that cannot be read so is left to DisplayFieldsOf.
void ReadDisplayFields(TitleFields &cache, const QStringList &recNos, const QList<int> &kinds);
}
