/*
 * Writes requests into job_queue, each in a transaction of its own. SubmitBatch and SubmitSingle
 * choose the rows, take one server time for the whole call and pass InsertRequest a source of
 * counters; stamp and counter together form the row's id. When an id is taken, InsertRequest asks
 * that source again, and the list's row is marked only after the commit.
 */
#include "maintenance/jobqueue.h"

#include "runtime/basLibCommon.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QStringList>

using namespace basLibCommon;

namespace maintenance {

namespace {
// A row that is taken answers no id, so a taken id never aborts the transaction.
QString insertSql(RequestKind kind, const QString &id, const QueueRequest &r, const QString &stamp)
{
    const bool open = kind == RequestKind::OpenShelf;
    // The values follow the column list by position: seven quoted fields, then type, time, status
    // and remark. The kind decides the type ('0' or '1') and the remark.
    return QStringLiteral(" insert into job_queue ( id, barcode, maintitle, author, callnos, "
                          " addr, u_id, i_type, op_time, status, hh_remark ) values (")
        + QStringList{SqlStr(id), SqlStr(r.barcode), SqlStr(r.title), SqlStr(r.author), SqlStr(r.callNo),
                      SqlStr(r.shelfNo), SqlStr(gstrWkrNo)}
              .join(u',')
        + (open ? QStringLiteral(", '0' ,to_timestamp(") : QStringLiteral(", '1' ,to_timestamp(")) + SqlStr(stamp)
        + QStringLiteral(",'yyyy-mm-dd hh24:mi:ss'), '3', ")
        + (open ? QStringLiteral("'开架队列'") : QStringLiteral("'回库队列'"))
        + QStringLiteral(" ) on conflict (id) do nothing returning id");
}

QString kindText(RequestKind kind)
{
    return kind == RequestKind::OpenShelf ? QStringLiteral("开架队列") : QStringLiteral("回库队列");
}
}

QString RequestStamp()
{
    const QString stamp = GetSysInfo(9).toString();
    if (stamp.isEmpty())
        ShowDbError();
    return stamp;
}

// Counter 7 becomes 0007; rightJustified pads but does not cut, so 12345 keeps its five digits.
QString RequestId(const QString &stamp, int counter)
{
    QString digits;
    for (QChar c : stamp)
        if (c.isDigit())
            digits += c;
    return digits + QString::number(counter).rightJustified(4, u'0');
}

int RandomRequestCounter()
{
    // Static, so the clock seeds it once and later calls continue the same sequence.
    static QRandomGenerator generator(quint32(QDateTime::currentMSecsSinceEpoch()));
    return int(generator.bounded(10000));
}

int InsertRequest(RequestKind kind, const QString &stamp, const QueueRequest &request,
                  const std::function<int()> &nextCounter)
{
    for (int attempt = 0; attempt < kIdTries; ++attempt) {
        gstrSql = insertSql(kind, RequestId(stamp, nextCounter()), request, stamp);
        DbBeginTrans();
        QueryResult inserted;
        if (DbSelect(gstrSql, inserted) < 0) {
            DbRollback();
            return -1;
        }
        // No returned id means the id was taken. The empty transaction is closed before the next
        // attempt begins another with a new counter.
        if (inserted.recordCount() == 0) {
            DbRollback();
            continue;
        }
        if (DbCommitTrans() < 0) {
            DbRollback();
            return -1;
        }
        return 1;
    }
    return 0;
}

int SubmitBatch(RequestKind kind, RequestList &list)
{
    if (list.requestCount() == 0)
        return 0;
    const QString stamp = RequestStamp();
    if (stamp.isEmpty())
        return -1;
    // If the second of three rows finds 0002 taken, it goes in as 0003 and the third row gets
    // 0004.
    int counter = 1, submitted = 0;
    // every attempt takes the next counter, a failed or taken one too
    const auto next = [&counter] { return counter++; };
    for (int row = 0; row < list.requestCount(); ++row) {
        // DoEvents lets the user close the window or change the list, so both are checked again
        // before the row is read.
        DoEvents();
        if (!list.stillOpen())
            return -1;
        if (row >= list.requestCount())
            break;
        const QueueRequest r = list.request(row);
        if (r.shelfNo.isEmpty() || r.state != QLatin1String("0"))
            continue;
        const int rc = InsertRequest(kind, stamp, r, next);
        if (rc == 1) {
            list.markSubmitted(row);
            ++submitted;
            continue;
        }
        if (rc < 0)
            ShowDbError();
        else
            ShowMsg(QStringLiteral("E请求号已被占用"));
        if (ShowMsg(QStringLiteral("Q提交") + kindText(kind) + QStringLiteral("出错，是否继续?")) != 1)
            return -1;
        // The window may have closed while the question was open. Rows committed earlier stay
        // submitted, though the answer is -1.
        if (!list.stillOpen())
            return -1;
    }
    ShowMsg(QStringLiteral("I已提交至") + kindText(kind) + QStringLiteral("(条数):") + QString::number(submitted));
    return submitted;
}

int SubmitSingle(RequestKind kind, RequestList &list, int row)
{
    const bool open = kind == RequestKind::OpenShelf;
    if (open && list.requestCount() == 0)
        return 0;
    if (row < 0 || row >= list.requestCount())
        return 0;
    const QueueRequest r = list.request(row);
    // The open-shelf kind reads the state as a number, so a blank counts as 0 and is accepted; the
    // put-back kind refuses exactly "1".
    if (open ? r.state.trimmed().toInt() != 0 : r.state == QLatin1String("1"))
        return 0;
    const QString stamp = RequestStamp();
    if (stamp.isEmpty())
        return -1;
    int counter = 1;
    // Put-back attempts draw a random counter each time, while open-shelf ones count up from 1.
    const std::function<int()> next = open ? std::function<int()>([&counter] { return counter++; })
                                           : std::function<int()>(RandomRequestCounter);
    const int rc = InsertRequest(kind, stamp, r, next);
    if (rc != 1) {
        if (rc < 0)
            ShowDbError();
        else
            ShowMsg(QStringLiteral("E请求号已被占用"));
        if (open)
            ShowMsg(QStringLiteral("E提交开架队列出错"));
        return -1;
    }
    list.markSubmitted(row);
    ShowMsg(QStringLiteral("I已提交至") + kindText(kind));
    return 1;
}
}
