/*
 * Keeps a mutex-guarded list of callbacks, one added per enrolment, and runs them all on a reset.
 */
#include "platform/seams.h"

#include <mutex>
#include <vector>

namespace platform::seam {

namespace {
std::mutex g_lock;
std::vector<std::function<void()>> &emptiers()
{
    static std::vector<std::function<void()>> all;
    return all;
}
}

void enrolFolderSeams(std::function<void()> empty)
{
    const std::lock_guard<std::mutex> hold(g_lock);
    emptiers().push_back(std::move(empty));
}

void resetFolderSeams()
{
    // Run from a copy with the lock released, so a callback that enrols another cannot deadlock.
    std::vector<std::function<void()>> all;
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        all = emptiers();
    }
    for (const auto &empty : all)
        empty();
}
}
