/*
 * Words the queries of the queue browser and the queue statistics and turns their codes into
 * captions. Both queries compare op_time as text in one fixed form, so limits must be given in
 * that form. The two sides share statusCaption but treat a code without a caption differently.
 */
#include "maintenance/densequeue.h"

#include "runtime/basLibCommon.h"

using basLibCommon::SqlStr;

namespace maintenance {

namespace {
// Year to second in fixed width with no blank between day and time, so text order equals time
// order. Limits with a blank in between would compare wrongly.
const QString kOpTime = QStringLiteral("to_char(op_time,'yyyy-mm-ddhh24:mi:ss')");

QString statusCaption(const QString &status)
{
    if (status == QLatin1String("3"))
        return QStringLiteral("申请中");
    if (status == QLatin1String("7"))
        return QStringLiteral("处理中");
    if (status == QLatin1String("8"))
        return QStringLiteral("完成");
    if (status == QLatin1String("9"))
        return QStringLiteral("故障终止");
    if (status == QLatin1String("A"))
        return QStringLiteral("申请取消");
    return {};
}
}

// Status is compared as text, so '3' and above takes in 'A' as well as the digits from 3 up, and
// leaves out 0 to 2. A type other than 0 or 1 adds no condition, which gives both kinds.
QString QueueListSql(const QueueRange &range, int type, bool waitingOnly)
{
    QString sql = QStringLiteral(" select i_type, addr, barcode, maintitle, author, callnos, ") + kOpTime
        + QStringLiteral(", status, to_char(id) ") + QStringLiteral(" from job_queue ") + QStringLiteral(" where ")
        + kOpTime + QStringLiteral(" >= ") + SqlStr(range.from) + QStringLiteral(" and ") + kOpTime
        + QStringLiteral(" <= ") + SqlStr(range.to) + QStringLiteral(" and status >= '3' ");
    if (type == 0)
        sql += QStringLiteral(" and i_type = '0' ");
    else if (type == 1)
        sql += QStringLiteral(" and i_type = '1' ");
    if (waitingOnly)
        sql += QStringLiteral(" and status = '3' ");
    return sql + QStringLiteral(" order by addr,op_time ");
}

QString QueueKindWord(const QString &iType)
{
    return iType == QLatin1String("1") ? QStringLiteral("回库") : QStringLiteral("开架");
}

// For example "1" and "3" give 回库申请中. A status without a caption gives an empty text, not the kind
// word alone.
QString QueueStatusText(const QString &iType, const QString &status)
{
    const QString caption = statusCaption(status);
    return caption.isEmpty() ? QString() : QueueKindWord(iType) + caption;
}

// Unlike the browser's list this has no lower limit on the status, so its counts can include
// statuses the list leaves out.
QString QueueCountSql(const QString &fromDay, const QString &toDay, const QString &typeCode,
                      const QString &statusCode)
{
    // "24:00:00" sorts after "23:59:59", so the last day is counted to its end, while the next day
    // already differs in its date part and stays out.
    QString sql = QStringLiteral(" SELECT a.i_type,a.status,COUNT(*)") + QStringLiteral("  FROM  job_queue a")
        + QStringLiteral("  WHERE to_char(a.op_time,'yyyy-mm-ddhh24:mi:ss') >= ") + SqlStr(fromDay + QStringLiteral("00:00:00"))
        + QStringLiteral("  AND   to_char(a.op_time,'yyyy-mm-ddhh24:mi:ss') <= ") + SqlStr(toDay + QStringLiteral("24:00:00"));
    if (!statusCode.isEmpty())
        sql += QStringLiteral(" AND a.status = ") + SqlStr(statusCode);
    if (!typeCode.isEmpty())
        sql += QStringLiteral(" AND a.i_type = ") + SqlStr(typeCode);
    return sql + QStringLiteral(" GROUP BY a.i_type,a.status ") + QStringLiteral(" ORDER BY a.i_type");
}

// Another type gives an empty text here, where QueueKindWord would say 开架.
QString QueueTypeName(const QString &iType)
{
    const QString first = iType.left(1);
    if (first == QLatin1String("0"))
        return QStringLiteral("开架队列");
    if (first == QLatin1String("1"))
        return QStringLiteral("回库队列");
    return {};
}

// Falling back to the stored code keeps a counted row recognisable when its status has no caption.
QString QueueStatusWord(const QString &status)
{
    const QString word = statusCaption(status);
    return word.isEmpty() ? status : word;
}
}
