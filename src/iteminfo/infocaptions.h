#pragma once
// The column titles of the item window's information grids, per tab key: columns 1 to n.
#include <QString>
#include <QStringList>

namespace iteminfo {

// The titles of vsInfo for the key; an empty list for a key without a grid ("MarcInfo") or unknown.
QStringList InfoCaptions(const QString &key);
// The 20 titles of the copy list vsItemInfo of the holdings tab.
const QStringList &ItemListCaptions();
}
