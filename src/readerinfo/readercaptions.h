#pragma once
// The column titles of the reader window's information grid, per tab key: columns 1 to n.
#include <QString>
#include <QStringList>

namespace readerinfo {

// The titles of vsInfo for the key; an empty list for an unknown key.
QStringList ReaderInfoCaptions(const QString &key);
}
