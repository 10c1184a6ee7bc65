// A long list's storage, let go and taken again, comes back without fresh pages from the system.
#include <QByteArray>
#include <gtest/gtest.h>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#endif

namespace {
#ifdef Q_OS_LINUX
long threadPageFaults()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_minflt + u.ru_majflt;
}

// The page faults taken while a block of that size is filled and let go.
long faultsFilling(qsizetype bytes)
{
    const long before = threadPageFaults();
    QByteArray block(bytes, 'x');
    const long after = threadPageFaults();
    EXPECT_EQ(block.at(bytes - 1), 'x');
    return after - before;
}
#endif
}

TEST(FreedStorage, ALongListsBlockIsTakenAgainWithoutFreshPages)
{
#ifndef __GLIBC__
    GTEST_SKIP() << "the kept storage is the C library's";
#else
    // as large as a 100,000-row report's cells, of which the system's pages are 4 KB each
    constexpr qsizetype bytes = qsizetype(96) << 20;
    const long first = faultsFilling(bytes);
    const long again = faultsFilling(bytes);
    EXPECT_LT(again, 100) << "the first fill took " << first;
#endif
}
