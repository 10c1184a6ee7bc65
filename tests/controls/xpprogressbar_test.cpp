/*
 * Drives the progress bar through its setters and reads the outcome back from the reached width,
 * the property map and the recorded message boxes. A refused setter returns false, shows one error
 * box and leaves both the properties and the drawn width as they were.
 */
#include "controls/xpprogressbar.h"
#include "platform/modal.h"

#include <functional>
#include <gtest/gtest.h>

using controls::Xp_ProgressBar;

TEST(XpProgressBar, OutOfRangeSettingsAreRefusedWithTheirMessage)
{
    // Each value lies just outside the range set up below, Min 10 and the default Max 100: 101 and
    // 9 miss it by one.
    const struct {
        const char *name;
        std::function<bool(Xp_ProgressBar &)> set;
        const char *message;
    } cases[] = {
        {"value above Max", [](Xp_ProgressBar &b) { return b.setValue(101); }, "Value can NOT be higher than Maximum !"},
        {"value below Min", [](Xp_ProgressBar &b) { return b.setValue(9); }, "Value can NOT be smaller than minimum !"},
        {"Min above Max", [](Xp_ProgressBar &b) { return b.setMin(101); }, "Minimum can NOT be biger than maximum !"},
        {"Min below 0", [](Xp_ProgressBar &b) { return b.setMin(-1); }, "Minimum can NOT be smaller then 0 !"},
        {"Max below Min", [](Xp_ProgressBar &b) { return b.setMax(9); }, "Maximum can NOT be smaller than minimum !"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Xp_ProgressBar bar;
        bar.resize(200, 20);
        // Min is accepted although Value still starts at 0, below it.
        ASSERT_TRUE(bar.setMin(10));
        ASSERT_TRUE(bar.setValue(50));
        const QVariantMap before = bar.WriteProperties();
        const int reached = bar.reached();
        // Cleared after the set-up so that the single box expected below can only come from the
        // refused call.
        platform::seam::clear();
        EXPECT_FALSE(c.set(bar));
        ASSERT_EQ(platform::seam::shownBoxes().size(), 1);
        EXPECT_EQ(platform::seam::shownBoxes()[0].text, QString::fromLatin1(c.message));
        EXPECT_EQ(platform::seam::shownBoxes()[0].title, QStringLiteral("Error"));
        EXPECT_EQ(platform::seam::shownBoxes()[0].icon, platform::BoxIcon::Error);
        EXPECT_EQ(bar.WriteProperties(), before);
        EXPECT_EQ(bar.reached(), reached);
    }
}

TEST(XpProgressBar, GrowsFromTheLeftAndStartsOverWhenTheValueFalls)
{
    Xp_ProgressBar bar;
    bar.resize(206, 20);  // 200 pixels inside the frame
    ASSERT_TRUE(bar.setValue(25));
    // A quarter of the range fills a quarter of the width: 25 of 100 over 200 pixels gives 50.
    EXPECT_EQ(bar.reached(), 50);
    ASSERT_TRUE(bar.setValue(100));
    EXPECT_EQ(bar.reached(), 200);
    ASSERT_TRUE(bar.setValue(10));
    EXPECT_EQ(bar.reached(), 20);

    // the block style moves its group one step per value and starts over at Max
    bar.setStyle(1);
    ASSERT_TRUE(bar.setValue(11));
    const int first = bar.reached();
    ASSERT_TRUE(bar.setValue(12));
    EXPECT_GT(bar.reached(), first);
    ASSERT_TRUE(bar.setValue(100));
    EXPECT_EQ(bar.reached(), 0);
}

TEST(XpProgressBar, PropertyBagKeepsTheFiveProperties)
{
    Xp_ProgressBar bar;
    EXPECT_EQ(bar.WriteProperties(), (QVariantMap{{"Min", 0}, {"Max", 100}, {"Value", 0}, {"Style", 0}, {"ProgressLook", 0}}));
    bar.setMax(500);
    bar.setValue(7);
    bar.setProgressLook(9);  // no such look: stored all the same
    // Min and Style were not touched, so they are not listed.
    EXPECT_EQ(bar.changedProperties(), QStringList({"Max", "Value", "ProgressLook"}));

    Xp_ProgressBar copy;
    copy.ReadProperties(bar.WriteProperties());
    EXPECT_EQ(copy.WriteProperties(), bar.WriteProperties());
    // Loading resets the comparison: Max is 500 here, not the default 100, yet nothing counts as
    // changed.
    EXPECT_TRUE(copy.changedProperties().isEmpty());
    // Keys absent from the map fall back to their defaults instead of keeping the loaded values:
    // Value goes from 7 to 0.
    copy.ReadProperties({{"Max", 40}});
    EXPECT_EQ(copy.WriteProperties(), (QVariantMap{{"Min", 0}, {"Max", 40}, {"Value", 0}, {"Style", 0}, {"ProgressLook", 0}}));
}
