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
}
