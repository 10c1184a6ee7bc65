// What a grid asks of the heap as it grows: this program counts the allocations made through
// malloc and realloc, which Qt's containers and strings use.
#include "controls/flexgrid.h"

#include <atomic>
#include <gtest/gtest.h>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#define COUNTS_ALLOCATIONS 1
extern "C" void *__libc_malloc(size_t);
extern "C" void *__libc_realloc(void *, size_t);

namespace {
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
}

extern "C" void *malloc(size_t n)
{
    if (gCounting.load(std::memory_order_relaxed))
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}

extern "C" void *realloc(void *p, size_t n)
{
    if (gCounting.load(std::memory_order_relaxed))
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}
#endif

using controls::FlexGrid;

namespace {

#ifdef COUNTS_ALLOCATIONS
template <typename F>
long allocationsOf(F &&f)
{
    gAllocations = 0;
    gCounting = true;
    f();
    gCounting = false;
    return gAllocations;
}
#endif

} // namespace

// The report preview grows its grid at once to every row of a list, a hundred thousand and more.
// One allocation per row made the heap's own bookkeeping the larger part of the open, and it grew
// faster than the rows did: the rows' cells come in one block, whatever their number.
TEST(FlexGridHeap, RowsGrownAtOnceTakeAFewAllocationsWhateverTheirNumber)
{
#ifndef COUNTS_ALLOCATIONS
    GTEST_SKIP() << "the allocations are counted only with glibc's allocator";
#else
    for (const int rows : {2000, 20000}) {
        SCOPED_TRACE(rows);
        FlexGrid g;
        g.setRedraw(FlexGrid::RedrawOff);
        g.setCols(21);
        const long made = allocationsOf([&] { g.setRows(rows); });
        EXPECT_LT(made, 50);
        // and the cells are there, each its own
        g.setText(rows - 1, 20, QStringLiteral("last"));
        g.setCell(FlexGrid::CellData, rows - 2, 20, rows - 2, 20, 7);
        EXPECT_EQ(g.text(rows - 1, 20), QStringLiteral("last"));
        EXPECT_EQ(g.text(rows - 2, 20), QString());
        EXPECT_FALSE(g.cell(FlexGrid::CellData, rows - 1, 20).isValid());
        EXPECT_EQ(g.cell(FlexGrid::CellData, rows - 2, 20).toInt(), 7);
    }
    // rows added one at a time still grow the block now and then, not on every row
    FlexGrid g;
    g.setRedraw(FlexGrid::RedrawOff);
    g.setCols(21);
    g.setRows(1);
    const long made = allocationsOf([&] {
        for (int r = 0; r < 5000; ++r)
            g.setRows(g.rows() + 1);
    });
    EXPECT_LT(made, 200);
#endif
}
