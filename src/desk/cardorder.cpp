/*
 * Builds the sort that ranks a reader's cards and applies it, cut to one row, to find the current
 * card's barcode.
 */
#include "desk/cardorder.h"

#include "runtime/basLibCommon.h"

namespace basZE1Main {

QString CurrentCardOrder(const QString &alias)
{
    // decode gives 0 for flag '1' and 1 for the rest, so flags 2, 1, 3 come out as 1, 3, 2.
    return QStringLiteral("decode(%1cert_flag,'1',0,1),%1cert_flag desc,%1oper_date desc").arg(alias);
}

int CurrentCardOf(const QString &certId, QString &card)
{
    using namespace basLibCommon;
    QueryResult cards;
    if (DbSelect(QStringLiteral(" SELECT redr_cert_id FROM reader_cert WHERE cert_id=") + SqlStr(certId)
                     + QStringLiteral(" AND cert_flag<>") + SqlStr(QStringLiteral("0")) + QStringLiteral(" ORDER BY ")
                     + CurrentCardOrder(QString()) + QStringLiteral(" LIMIT 1"),
                 cards) < 0)
        return -1;
    card = cards.text(2, 0);
    return 0;
}
}
