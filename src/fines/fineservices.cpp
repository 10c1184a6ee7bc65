#include "fines/fineservices.h"

#include "readerid/readerviolations.h"
#include "runtime/basLibCommon.h"

using namespace basLibCommon;

namespace basLTMore {

int UpdateReaderVoltCount(const QString &certId)
{
    QueryResult count;
    gstrSql = QStringLiteral(" SELECT COUNT(*) FROM reader_volt_lst WHERE cert_id = ") + SqlStr(certId)
        + QStringLiteral(" AND volt_deal_flag > '0' AND volt_deal_flag < '4' ");
    if (DbSelect(gstrSql, count) < 0)
        return -1;
    if (readerid::StoreVoltCount(certId, int(count.number(2, 0))) != 0) {
        ShowDbError();
        return -1;
    }
    return 0;
}

QString ReaderCreditCall(const QString &certId, const QString &creditCode, qint32 points, const QString &content,
                         const QString &creditDate)
{
    return QStringLiteral("XT_reader_credit ") + SqlStr(certId) + u',' + SqlStr(creditCode) + u','
        + SqlStr(QString::number(points)) + u',' + SqlStr(content) + u',' + SqlStr(creditDate) + u','
        + SqlStr(GetSysInfo(4));
}

int UpdateReaderCredit(const QString &certId, const QString &creditCode, qint32 points, const QString &content,
                       const QString &creditDate)
{
    gstrSql = ReaderCreditCall(certId, creditCode, points, content, creditDate);
    return LIB_DB_CallProc(gstrSql) == 0 ? 0 : -1;
}
}
