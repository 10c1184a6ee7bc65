// The desk's start-up caches and its cached lookups.
#include "runtime/basLTMoreCodes.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"

#include <exception>

namespace basLTMore {

QueryResult gvarCampus, gvarCreditType;
QueryResult gvarItemList11, gvarItemList12, gvarItemList13, gvarItemList14, gvarItemList15;

namespace {
std::function<QString(const QString &, int)> g_marcTitle;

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

void SetMarcTitleReader(std::function<QString(const QString &, int)> reader) { g_marcTitle = std::move(reader); }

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
        QueryResult *lists[] = {&gvarItemList11, &gvarItemList12, &gvarItemList13, &gvarItemList14, &gvarItemList15};
        for (int i = 0; i < 5; ++i) {
            // The cap applies after the ordering, so a long list shows its first 999 entries.
            const QString sql = QStringLiteral("select itemcontent from tmp_itemlist where itemtype = ")
                + SqlStr(QString::number(11 + i)) + QStringLiteral(" order by itemcontent")
                + (limitFlag == 1 ? QStringLiteral(" limit 999") : QString());
            if (loadReported(sql, *lists[i]) < 0)
                return -1;
        }
        return 0;
    } catch (const std::exception &) {
        return -1;
    }
}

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
    for (int row = 2; row <= gvarCreditType.recordCount() + 1; ++row) {
        // Timers and repaints go on; operator input waits, so no scan runs inside the caller's work.
        basLibCommon::DoEvents(QEventLoop::ExcludeUserInputEvents);
        if (gvarCreditType.text(row, 0) != creditCode)
            continue;
        if (gvarCreditType.text(row, 4) == QLatin1String("1"))
            return static_cast<long>(gvarCreditType.number(row, 3));
        return kCreditNotConfigured;
    }
    return kCreditNotConfigured;
}

QString GetAccountItemText(const QString &readerType, const QString &propNo, const QString &location, int field)
{
    using namespace basLibCommon;
    QString result;
    QueryResult rows;
    if (!readerType.isEmpty()) {
        gstrSql = QStringLiteral(" SELECT redr_type_name FROM reader_type WHERE redr_type_code = ") + SqlStr(readerType);
        if (DbSelect(gstrSql, rows) < 0) {
            ShowDbError();
            return result;
        }
        result = rows.text(2, 0);
    }
    if (!propNo.isEmpty()) {
        gstrSql = QStringLiteral(" SELECT marc_rec_no FROM item WHERE prop_no = ") + SqlStr(propNo);
        if (DbSelect(gstrSql, rows) < 0) {
            ShowDbError();
            return result;
        }
        static const int kinds[] = {0, 1, 3, 4};
        if (field >= 0 && field <= 3 && g_marcTitle)
            result = g_marcTitle(rows.text(2, 0), kinds[field]);
    }
    if (!location.isEmpty()) {
        gstrSql = QStringLiteral(" SELECT location_name FROM location_lst WHERE location = ") + SqlStr(location);
        if (DbSelect(gstrSql, rows) < 0) {
            ShowDbError();
            return result;
        }
        result = rows.text(2, 0);
    }
    return result;
}
}
