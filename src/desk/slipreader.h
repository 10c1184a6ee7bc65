#pragma once
// The reader a list row's slip names in the item-by-item receipt (dept, name, cert_id), kept as the
// row's data: a kept return list and a renewal by barcode list loans of readers other than the one
// last loaded.
#include <QStringList>
#include <QVariant>

namespace basZE1Main {
inline QVariant SlipReader(const QString &dept, const QString &name, const QString &certId)
{
    return QStringList{dept, name, certId};
}
}
