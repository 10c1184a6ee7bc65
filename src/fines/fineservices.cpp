/*
 * Builds and sends the statements that fine and violation transactions share. The statement text
 * goes through the global gstrSql, and no function here opens or commits a transaction. Apart from
 * FailWrite, which rolls back and reports, failures come back as -1 for the caller to handle.
 */
#include "fines/fineservices.h"

#include "readerid/readerviolations.h"
#include "runtime/basLibCommon.h"

using namespace basLibCommon;

namespace fines {

void FailWrite()
{
    RollbackAndReport();
}

int CountOpenViolations(const QString &certId, int &count)
{
    QueryResult rows;
    gstrSql = QStringLiteral(" SELECT COUNT(*) FROM reader_volt_lst WHERE cert_id = ") + SqlStr(certId)
        + QStringLiteral(" AND volt_deal_flag > '0' AND volt_deal_flag < '4' ");
    if (DbSelect(gstrSql, rows) < 0)
        return -1;
    // Row 2 is the first data row of a query result.
    count = int(rows.number(2, 0));
    return 0;
}

QString DepositCall(const QString &certId, const QString &item, const QString &type, const QString &time,
                    const QString &bill, Money money, const QString &remark)
{
    return QStringLiteral("INSERT_DEPOSIT_ACCOUNT_LST ") + SqlStr(certId) + u',' + SqlStr(item) + u',' + SqlStr(type)
        + u',' + SqlStr(QStringLiteral("1")) + u',' + SqlStr(time) + u',' + SqlStr(bill) + u',' + SqlStr(gstrWkrNo)
        + u',' + SqlStr(money.text()) + u',' + SqlStr(remark);
}
}

namespace basLTMore {

int UpdateReaderVoltCount(const QString &certId)
{
    int count = 0;
    // A failed count stops here, so no wrong number is stored over the old one.
    if (fines::CountOpenViolations(certId, count) < 0)
        return -1;
    // the caller rolls back before the box, so no row stays locked while it is up
    return readerid::StoreVoltCount(certId, count) != 0 ? -1 : 0;
}

QString ReaderCreditCall(const QString &certId, const QString &creditCode, qint32 points, const QString &content,
                         const QString &creditDate)
{
    // The arguments go by position, so their order is part of the call. The points are sent as
    // quoted text.
    return QStringLiteral("XT_reader_credit ") + SqlStr(certId) + u',' + SqlStr(creditCode) + u','
        + SqlStr(QString::number(points)) + u',' + SqlStr(content) + u',' + SqlStr(creditDate) + u','
        + SqlStr(GetSysInfo(4));
}

int UpdateReaderCredit(const QString &certId, const QString &creditCode, qint32 points, const QString &content,
                       const QString &creditDate)
{
    gstrSql = ReaderCreditCall(certId, creditCode, points, content, creditDate);
    // Every non-zero result of the call is reduced to -1.
    return LIB_DB_CallProc(gstrSql) == 0 ? 0 : -1;
}
}
