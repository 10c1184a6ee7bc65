#pragma once
// The clock that ages answers sent ahead, and that the desk's jobs time their pauses by, held by the
// test: it moves only when the test moves it.
#include "runtime/db.h"

namespace testsupport {

// The steady clock again when it goes.
struct FakeAnswerClock {
    qint64 ms = 0;
    FakeAnswerClock() { basLibCommon::SetAnswerClock([this] { return ms; }); }
    ~FakeAnswerClock() { basLibCommon::SetAnswerClock({}); }
    FakeAnswerClock(const FakeAnswerClock &) = delete;
    FakeAnswerClock &operator=(const FakeAnswerClock &) = delete;
};
}
