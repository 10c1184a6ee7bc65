#pragma once
// Display fields of the titles in a list, each record read once however many rows name it.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace reservations {

// The fields read for one list, by record number. Once a read has failed no record of the list is read
// again: each would fail the same way, a round trip apiece.
struct TitleFields {
    QHash<QString, QStringList> byRecord;
    bool failed = false;
};

// The display fields `kinds` (basBMFunc::GetMarcTitle's numbers) of record recNo, in that order; read
// on first use and kept in cache. A record that cannot be read gives empty fields; a failed read is
// reported (ShowDbError), once for the list.
const QStringList &DisplayFieldsOf(TitleFields &cache, const QString &recNo, const QList<int> &kinds);
// Reads the records of a list not yet in the cache together, so that DisplayFieldsOf finds them there;
// a record that cannot be read so is left to DisplayFieldsOf. A failed read is reported as there.
void ReadDisplayFields(TitleFields &cache, const QStringList &recNos, const QList<int> &kinds);
}
