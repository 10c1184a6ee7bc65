#include "platform/seams.h"

#include <gtest/gtest.h>

#include <QString>

namespace {
struct FirstSeams {
    std::function<int()> Count;
    std::function<QString(const QString &)> Name;
};
struct SecondSeams {
    std::function<void()> Show;
};
struct LateSeams {
    std::function<bool()> Ready;
};
}

// One reset empties the stand-ins of every folder, including a folder first reached after an earlier
// reset; a folder's Seams() is the one instance, wherever it is asked for.
TEST(Seams, OneResetEmptiesEveryFolderAndTheOwnCodeRunsAgain)
{
    auto &first = platform::seam::folderSeams<FirstSeams>();
    EXPECT_EQ(&first, &platform::seam::folderSeams<FirstSeams>());
    first.Count = [] { return 7; };
    first.Name = [](const QString &s) { return s + s; };
    platform::seam::folderSeams<SecondSeams>().Show = [] {};
    platform::seam::resetFolderSeams();
    EXPECT_FALSE(first.Count);
    EXPECT_FALSE(first.Name);
    EXPECT_FALSE(platform::seam::folderSeams<SecondSeams>().Show);

    platform::seam::folderSeams<LateSeams>().Ready = [] { return true; };
    first.Count = [] { return 1; };
    platform::seam::resetFolderSeams();
    EXPECT_FALSE(platform::seam::folderSeams<LateSeams>().Ready);
    EXPECT_FALSE(first.Count);
}
