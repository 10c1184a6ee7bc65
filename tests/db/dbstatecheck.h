#pragma once
// Test aids for the database layer's own state.
#include "answerclock.h"
#include "runtime/db.h"
#include "runtime/dbconnection.h"

#include <gtest/gtest.h>

namespace testsupport {

// Fails the test when the layer found its invariants broken since this was made.
struct StateBreaches {
    long before = basLibCommon::dbl::Connection::instance().breaches;
    void expectNoBreach() const
    {
        EXPECT_EQ(basLibCommon::dbl::Connection::instance().breaches, before) << "see the log for the breach";
    }
};
}
