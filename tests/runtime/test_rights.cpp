// Module rights, window placement and the one shared instance of a window.
#include "modalscript.h"
#include "runtime/basLibCommon.h"
#include "runtime/forms.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <gtest/gtest.h>

using namespace basLibCommon;

namespace {
// Fills the message and rights caches by hand, so the checks run without a database. Both are
// globals, which is why TearDown empties them again.
class Rights : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gvarMsgCache = QueryResult(1, 2);
        gvarMsgCache.set(2, 0, QStringLiteral("ECM504"));
        gvarMsgCache.set(2, 1, QStringLiteral("您没有该操作的权限!权限代码:%S"));
        // The worker's list holds two codes, 4000 and 4001, in rows 2 and 3, since data rows start
        // at index 2.
        gvarUserAuth = QueryResult(2, 1);
        gvarUserAuth.set(2, 0, QStringLiteral("4000"));
        gvarUserAuth.set(2 + 1, 0, QStringLiteral("4001"));
        gblnWkrCode2 = false;
        platform::seam::clear();
    }
    void TearDown() override
    {
        gvarMsgCache = QueryResult();
        gvarUserAuth = QueryResult();
        gstrWkrNo.clear();
    }
};
}

TEST_F(Rights, RootHoldsEveryRightOthersTheirList)
{
    // Codes match as a whole: "400" is refused although 4000 is listed. The kind can overrule the
    // list: 4 grants the unlisted 4002, 3 refuses the listed 4001, and 5 follows gblnWkrCode2.
    struct Case {
        const char *worker, *code;
        int kind;
        bool code2, expected, boxShown;
    } cases[] = {
        {"ROOT", "9999", 0, false, true, false},
        {"ROOT", "9999", 7, false, true, false},
        {"root", "9999", 0, false, false, true},  // only the exact upper-case name is the administrator
        {"root", "4001", 0, false, true, false},
        {"0001", "4000", 0, false, true, false},
        {"0001", "400", 0, false, false, true},
        {"0001", "4002", 4, false, true, false},
        {"0001", "4002", 5, false, false, false},  // the override grant never shows a message
        {"0001", "4002", 5, true, true, false},
        {"0001", "4001", 3, false, false, true},
    };
    for (const auto &c : cases) {
        // Cleared for each case, so a box found afterwards belongs to this case.
        platform::seam::clear();
        gstrWkrNo = QString::fromUtf8(c.worker);
        gblnWkrCode2 = c.code2;
        const QString code = QString::fromUtf8(c.code);
        EXPECT_EQ(CheckModuleRight(code, c.kind, true), c.expected) << c.worker << " " << c.code << " " << c.kind;
        EXPECT_EQ(!platform::seam::shownBoxes().isEmpty(), c.boxShown) << c.worker << " " << c.code << " " << c.kind;
        if (c.boxShown)
            EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("您没有该操作的权限!权限代码:") + code);
    }
    platform::seam::clear();
    gstrWkrNo = QStringLiteral("0001");
    // The last argument controls just the message: with false the right is still refused, but no
    // box appears.
    EXPECT_FALSE(CheckModuleRight(QStringLiteral("4097"), 0, false));
    EXPECT_TRUE(platform::seam::shownBoxes().isEmpty());
}

TEST(CenterForm, PositionsInTwips)
{
    // Left is half the spare width, cut toward zero: (12000 - 6001) / 2 gives 2999 and (1000 -
    // 2001) / 2 gives -500. In mode 0 the top is half the spare height, less 270 when it exceeds
    // that: 500 becomes 230, but 200 stays.
    struct Case {
        const char *name;
        int screenW, screenH, formW, formH, mode, top, left, expectedTop;
    } cases[] = {
        {"raised by 270", 12000, 9000, 6001, 8000, 0, 77, 2999, 230},
        {"not raised at 270 or less", 12000, 9000, 6000, 8600, 0, 77, 3000, 200},
        {"other mode keeps the top", 12000, 9000, 6000, 1000, 1, 77, 3000, 77},
        {"larger than the screen", 1000, 1000, 2001, 1000, 0, 0, -500, 0},
    };
    for (const auto &c : cases) {
        const QPoint at = CenterPosition(c.screenW, c.screenH, c.formW, c.formH, c.mode, c.top);
        EXPECT_EQ(at.x(), c.left) << c.name;
        EXPECT_EQ(at.y(), c.expectedTop) << c.name;
    }
}

namespace {
class frmProbe : public QDialog, public OneInstance<frmProbe>
{
public:
    using OneInstance<frmProbe>::instance;
    // Static, so the count outlives the window that was closed.
    static int closes;
    bool unloadingSeen = false;

protected:
    void closeEvent(QCloseEvent *e) override
    {
        ++closes;
        // Recorded inside the close event, because that is where a window needs to know whether it
        // is being unloaded or merely closed.
        unloadingSeen = IsUnloading(this);
        QDialog::closeEvent(e);
    }
};
int frmProbe::closes = 0;
}

TEST(UnloadForm, ReleasesTheInstanceAndClearsTheReference)
{
    frmProbe::closes = 0;
    frmProbe *form = frmProbe::instance();
    form->show();
    // UnloadForm empties the variable passed to it, so a second pointer is needed to inspect the
    // old window. A QPointer also turns null once the window is destroyed.
    QPointer<frmProbe> old = form;
    EXPECT_TRUE(frmProbe::exists());
    UnloadForm(form);
    EXPECT_EQ(form, nullptr);
    EXPECT_EQ(frmProbe::closes, 1);
    EXPECT_TRUE(old->unloadingSeen);
    EXPECT_FALSE(old->isVisible());
    EXPECT_FALSE(frmProbe::exists());
    EXPECT_NE(frmProbe::instance(), old.data());  // a fresh window at once, the old one goes later
    // No event loop runs in this test, so the deferred deletion has to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
    UnloadForm(form);  // an empty reference is ignored

    // Returns the fresh window that the comparison above created, still in the shared slot.
    frmProbe *current = frmProbe::instance();
    delete current;  // a window deleted some other way frees its slot too
    EXPECT_FALSE(frmProbe::exists());
}
