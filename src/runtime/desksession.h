#pragma once
// The desk's server session as a watcher on another connection finds it, and the rows its transaction
// holds on purpose. Nothing is sent on the desk's connection.
#include "platform/waitsonpurpose.h"

#include <QByteArray>
#include <QString>

namespace basLibCommon {
struct DeskSession {
    int pid = 0;          // the server process; 0 without a connection
    QByteArray conninfo;  // "host=... port=... dbname=... user=..." of the desk's database
    bool mayHoldRows = false;  // a transaction of the desk may be open on the server now (begun there,
                               // or its COMMIT left for the next request)
    QString heldOnPurpose;     // the wait the open transaction's rows are held for, until it ends
};
DeskSession DeskSessionNow();

// The rows the open transaction holds are held on purpose until it ends: a window that keeps what it
// shows locked while it is open, its boxes standing over it.
void HoldRowsOnPurpose(const platform::WaitOnPurpose &wait);
}
