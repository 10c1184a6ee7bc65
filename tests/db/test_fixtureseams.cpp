// A database case starts with every folder's stand-ins empty and empties them when it ends, so a
// stand-in never runs in the next case, nor outlives the fixture or the locals it captured.
#include "dbfixture.h"
#include "platform/seams.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
struct ProbeSeams {
    std::function<int()> Answer;
};

// The fixture's own start and end, as a case of any database test program runs them.
class ProbeCase : public testsupport::DbTest
{
public:
    void TestBody() override {}
    void begin() { SetUp(); }
    void end() { TearDown(); }
};
}

TEST(DbFixture, ACaseStartsAndEndsWithEveryStandInEmpty)
{
    auto &seams = platform::seam::folderSeams<ProbeSeams>();
    seams.Answer = [] { return 1; };  // left behind by an earlier case
    ProbeCase probe;
    probe.begin();
    EXPECT_FALSE(seams.Answer);
    {
        int local = 2;
        seams.Answer = [&local] { return local; };
    }
    probe.end();
    EXPECT_FALSE(seams.Answer) << "a stand-in capturing a finished case's local outlived it";
}
