// The desk's start-up caches and its cached lookups.
#include "runtime/basLTMoreCodes.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"

#include <exception>

namespace basLTMore {

// Readers address these caches by column position, so the column order in each SELECT below has to
// stay in step with the column numbers used in GetCampusField and GetCreditNum.
QueryResult gvarCampus, gvarCreditType;
QueryResult gvarItemList11, gvarItemList12, gvarItemList13, gvarItemList14, gvarItemList15;

namespace {
// Leaves the statement in gstrSql and its result in gintRet, globals shared with the rest of the
// runtime. ShowDbError has already reported and cleared a failure by the time -1 comes back, so
// callers only pass the -1 on.
int loadReported(const QString &sql, QueryResult &cache)
{
    using namespace basLibCommon;
    gstrSql = sql;
    gintRet = DbSelect(gstrSql, cache);
    if (gintRet < 0) {
        ShowDbError();
        return -1;
    }
    return 0;
}
}

int LoadLocations(int operType) { return basCodeFunc::LoadOperLocations(operType); }

int LoadCampus()
{
    return loadReported(
        QStringLiteral("SELECT CAMPUS_CODE, CAMPUS_NAME, take_location, campus_remark FROM campus ORDER BY campus_code"),
        gvarCampus);
}

int LoadCreditTypes()
{
    return loadReported(QStringLiteral("SELECT credit_code, credit_name, credit_type, credit_num, credit_flag "
                                       "FROM reader_credit_type WHERE credit_flag = ")
                            + basLibCommon::SqlStr(QStringLiteral("1")) + QStringLiteral(" ORDER BY credit_code"),
                        gvarCreditType);
}

int LoadItemLists(int &limitFlag)
{
    using namespace basLibCommon;
    try {
        // The position in this array fixes the item type: i = 2 reads itemtype '13' into
        // gvarItemList13. Reordering the pointers would put lists under the wrong fields.
        QueryResult *lists[] = {&gvarItemList11, &gvarItemList12, &gvarItemList13, &gvarItemList14, &gvarItemList15};
        for (int i = 0; i < 5; ++i) {
            // The cap applies after the ordering, so a long list shows its first 999 entries.
            const QString sql = QStringLiteral("select itemcontent from tmp_itemlist where itemtype = ")
                + SqlStr(QString::number(11 + i)) + QStringLiteral(" order by itemcontent")
                + (limitFlag == 1 ? QStringLiteral(" limit 999") : QString());
            // The first failure ends the loop. Lists read before it keep their new rows, and later
            // ones are not touched.
            if (loadReported(sql, *lists[i]) < 0)
                return -1;
        }
        return 0;
    } catch (const std::exception &) {
        return -1;
    }
}

// Reads column 2 of the location cache, next to the name in column 1. A code that is not found
// comes back unchanged.
QString GetLocationProperty(const QString &code) { return basCodeFunc::LookupCode(basCodeFunc::gvarLocation, 0, code, 2); }
QString GetLimitTypeName(const QString &code) { return basCodeFunc::LookupCode(basCodeFunc::gvarLimitType, 0, code, 1); }

QString GetCampusField(const QString &code, int field)
{
    return basCodeFunc::LookupCode(gvarCampus, 0, code, field == 0 ? 1 : 2);
}

QString ReaderCreditNumSql(const QString &certId)
{
    return QStringLiteral(" select CREDIT_NUM from reader where cert_id = ") + basLibCommon::SqlStr(certId);
}

long GetCreditNum(const QString &creditCode)
{
    // Records sit in rows 2 to recordCount() + 1, so three records are rows 2, 3 and 4. An empty
    // cache skips the loop.
    for (int row = 2; row <= gvarCreditType.recordCount() + 1; ++row) {
        // Timers and repaints go on; operator input waits, so no scan runs inside the caller's work.
        basLibCommon::DoEvents(QEventLoop::ExcludeUserInputEvents);
        if (gvarCreditType.text(row, 0) != creditCode)
            continue;
        // The first row with the code decides. If its flag is not "1", the answer is
        // kCreditNotConfigured, and no later row is tried.
        if (gvarCreditType.text(row, 4) == QLatin1String("1"))
            return static_cast<long>(gvarCreditType.number(row, 3));
        return kCreditNotConfigured;
    }
    return kCreditNotConfigured;
}

}
