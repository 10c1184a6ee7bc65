#pragma once
// A folder's stand-ins: one struct of std::function members (its <Folder>Seams) that a test fills to
// replace the folder's own code. An empty member means the folder's own code runs. The folder's
// Seams() answers the one instance held here, so that a test can empty every folder's at once.
#include <functional>

namespace platform::seam {

void enrolFolderSeams(std::function<void()> empty);
// Every folder's stand-ins made so far back to empty (tests, before and after each case).
void resetFolderSeams();

template <class T> T &folderSeams()
{
    static T seams;
    static const bool enrolled = (enrolFolderSeams([] { seams = T{}; }), true);
    (void)enrolled;
    return seams;
}
}
