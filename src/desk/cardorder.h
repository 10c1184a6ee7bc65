#pragma once
#include <QString>

namespace basZE1Main {
// ORDER BY terms that put a reader's current card first: the valid card, then the highest state,
// then the newest. alias is the table alias with its dot ("b.") or empty.
QString CurrentCardOrder(const QString &alias);
// The card barcode of the reader's current card that is not cancelled; "" when he has none. -1 after a
// failed query (not reported), else 0.
int CurrentCardOf(const QString &certId, QString &card);
}
