#pragma once
// Requests left for the compact store's controller in job_queue: the request row, its identifier and
// the two ways a request list submits (the whole list, or one row from its own button).
#include <QString>
#include <functional>

namespace maintenance {

enum class RequestKind { OpenShelf, PutBack };

struct QueueRequest {
    QString shelfNo, barcode, callNo, title, author;
    QString state;  // "0" still submittable, "1" submitted (or never to be requested)
};

// A window's request list as the submissions see it.
class RequestList
{
public:
    virtual ~RequestList() = default;
    virtual int requestCount() const = 0;
    virtual QueueRequest request(int row) const = 0;  // row from 0
    virtual void markSubmitted(int row) = 0;          // state "1", the request cell greyed
    // false once the window is gone or closing: a batch then stops without touching it
    virtual bool stillOpen() const { return true; }
};

// "yyyy-mm-dd hh:mm:ss" of the server clock, read once; empty after a reported failure.
QString RequestStamp();
// The stamp's fourteen digits and the counter, four digits (five from 10000 on).
QString RequestId(const QString &stamp, int counter);
// The random part of a single put-back request, 0000 to 9999; the generator is seeded from the clock.
int RandomRequestCounter();

// How many times a taken identifier is replaced by the next one before the insert counts as failed.
constexpr int kIdTries = 20;

// One request in its own transaction. nextCounter gives the counter of each attempt (a taken id asks
// for another). 1 inserted and committed; 0 every id tried was taken (rolled back, nothing pending);
// -1 the insert failed (rolled back, the failure pending for the caller to report).
int InsertRequest(RequestKind kind, const QString &stamp, const QueueRequest &request,
                  const std::function<int()> &nextCounter);

// The whole list: rows with a shelf number and state "0", each its own transaction. A failure is
// reported and asks whether to go on; Cancel ends the batch (-1, no count shown). Otherwise the count
// message is shown and the count answered. An empty list does nothing (0).
int SubmitBatch(RequestKind kind, RequestList &list);

// One row from its request button: 1 submitted ("I已提交至..." shown), 0 nothing to do, -1 failed
// (reported; the open-shelf kind adds "E提交开架队列出错").
int SubmitSingle(RequestKind kind, RequestList &list, int row);
}
