#pragma once
// Test aids for the database layer's own state.
#include "runtime/db.h"
#include "runtime/dbconnection.h"

#include <gtest/gtest.h>

namespace testsupport {

// Ages the answers sent ahead without waiting; the steady clock again when it goes.
struct FakeAnswerClock {
    qint64 ms = 0;
    FakeAnswerClock() { basLibCommon::SetAnswerClock([this] { return ms; }); }
    ~FakeAnswerClock() { basLibCommon::SetAnswerClock({}); }
};

// Fails the test when the layer found its invariants broken since this was made.
struct StateBreaches {
    long before = basLibCommon::dbl::Connection::instance().breaches;
    void expectNoBreach() const
    {
        EXPECT_EQ(basLibCommon::dbl::Connection::instance().breaches, before) << "see the log for the breach";
    }
};
}
