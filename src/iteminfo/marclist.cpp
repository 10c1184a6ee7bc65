/*
 * Runs a record number search and shares its result through the global list before fetching the
 * brief records.
 */
#include "iteminfo/marclist.h"

#include "platform/busycursor.h"
#include "runtime/basLibCommon.h"
#include "runtime/db.h"
#include "runtime/marc/marcdisplay.h"
#include "runtime/marc/searchresult.h"

#include <QStringList>

namespace iteminfo {

int ListMarcRecords(const QString &sql, int onFailure)
{
    platform::BusyCursor wait;
    QueryResult found;
    if (basLibCommon::DbSelect(sql, found) < 0) {
        basLibCommon::ShowDbError();
        return onFailure;
    }
    // Reached only after a successful select, so a failed search leaves the previous list in
    // place.
    basBMFunc::gvarMarcNoList = found;
    QStringList numbers;
    for (int r = 0; r < found.recordCount(); ++r)
        numbers << found.text(r + 2, 0);
    const QString list = basBMFunc::RecordNumberList(numbers);
    if (!list.isEmpty())
        basBMFunc::GetBriefMarcInfo(list, 0);
    return found.recordCount();
}
}
