#include "iteminfo/marclist.h"

#include "platform/busycursor.h"
#include "runtime/basLibCommon.h"
#include "runtime/db.h"
#include "runtime/marc/marcdisplay.h"
#include "runtime/marc/searchresult.h"

namespace iteminfo {

int ListMarcRecords(const QString &sql)
{
    platform::BusyCursor wait;
    QueryResult found;
    if (basLibCommon::DbSelect(sql, found) < 0) {
        basLibCommon::ShowDbError();
        return 0;
    }
    basBMFunc::gvarMarcNoList = found;
    if (found.recordCount() > 0)
        basBMFunc::GetBriefMarcInfo(sql, 0);
    return found.recordCount();
}
}
