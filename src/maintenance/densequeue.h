#pragma once
// The statements and texts of the queue browser and the queue statistics over job_queue.
#include <QString>

namespace maintenance {

// "yyyy-mm-ddhh:mm:ss" limits compared as text with op_time in that form; both ends included.
struct QueueRange {
    QString from, to;
};

// The browser's search: type -1 both kinds, 0 open-shelf, 1 put-back; waitingOnly limits to '3'.
QString QueueListSql(const QueueRange &range, int type, bool waitingOnly);

// The browser's status text: the kind word ("开架"/"回库") and the status caption; "" for a code
// without one.
QString QueueStatusText(const QString &iType, const QString &status);
// "回库" for i_type '1', otherwise "开架".
QString QueueKindWord(const QString &iType);

// The statistics: counts by i_type and status over whole days (from 00:00:00 to 24:00:00 as text);
// typeCode / statusCode "" for no limit.
QString QueueCountSql(const QString &fromDay, const QString &toDay, const QString &typeCode,
                      const QString &statusCode);
// The statistics' names: "开架队列"/"回库队列" by the first character of i_type ("" for another);
// the status word, or the stored code for a status without one.
QString QueueTypeName(const QString &iType);
QString QueueStatusWord(const QString &status);
}
