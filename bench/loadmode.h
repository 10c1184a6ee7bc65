#pragma once
// One desk of the load test: for a set time, random lends, returns and renewals of the copies in the
// shared pool (table bench_pool_item) to the readers of the shared pool (table bench_pool_reader),
// reservations of its titles (bench_pool_title) and their cancelling, the collection of copies that
// arrived for a pool reader, and fine payments of the readers who owe (bench_fine_reader), made by
// bench/loadtest in its own copy of the large library.
#include "benchdesk.h"

namespace bench {

struct LoadOptions {
    Server server;
    QString login;
    int seconds = 600;
    quint32 seed = 1;
    QString name;  // the desk's name in its report
    QString samples;  // a file for each call's time, "kind ms" a line; "" none
    int holdBoxesMs = 0;  // every box and dialog stays open this long before its answer
};

// Runs the desk for its time and prints what it did: per transaction the calls that went through and
// those refused (copy already lent, no loan, reader at his limit: expected with a shared pool), every
// box text with its count, its page of today's cash book against the fines it took, and the failures
// (boxes of the central error reporter by text, a question with the answer it took; a cash book that
// differs). With holdBoxesMs, the boxes opened while the desk's transaction held rows, and the longest
// time another desk waited on a row of this desk while a box of it was open. A lost connection to the server is answered 取消 wherever the desk asks to reconnect, and the
// desk stops. 0 when the desk ran its time, 1 when it stopped on a lost connection, 2 when it could not
// start.
int RunLoadDesk(const LoadOptions &options);
}
