#pragma once
#include "runtime/basLibCommon.h"

namespace basLibCommon {
// For its life, statements may fail without touching the failure already recorded: on its end the
// record (gudtDbError, gErr and the server's text GetOraErrorNo reads) is as it found it. For a timer's
// statement under a box that reports an earlier failure.
class KeepFailureRecord
{
public:
    KeepFailureRecord();
    ~KeepFailureRecord();
    KeepFailureRecord(const KeepFailureRecord &) = delete;
    KeepFailureRecord &operator=(const KeepFailureRecord &) = delete;

private:
    DbErrorState m_error;
    RuntimeError m_runtime;
    QString m_server;
};
}
