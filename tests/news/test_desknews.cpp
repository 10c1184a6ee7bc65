// The news centre from the desk's tool menu.
#include "deskfixture.h"

#include "desk/frmCircMain.h"
#include "desk/upcalls.h"
#include "extensions/news/frmNewsManager.h"
#include "extensions/news/register.h"
#include "platform/gbk.h"
#include "runtime/basLibCommon.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTreeWidget>

namespace {

class DeskNews : public testsupport::DeskTest
{
protected:
    void SetUp() override
    {
        DeskTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function. Without this
        // check the setup would go on without a usable desk.
        if (IsSkipped() || HasFatalFailure())
            return;
        news::Register();
        QDir(news::InfoCenterFolder()).removeRecursively();
        QDir().mkpath(news::NewsFolder());
    }
    void TearDown() override
    {
        // The window goes first, while the folder and the channel list it was opened on are still
        // there. The channel list is global and has to be emptied for the next test.
        frmNewsManager::unload();
        QDir(news::InfoCenterFolder()).removeRecursively();
        news::gvarNewsChannels = QueryResult();
        upcalls::Reset();
        DeskTest::TearDown();
    }
    void writeSettings(const QString &lastNewsTime)
    {
        QFile f(news::InfoCenterFolder() + "setting.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is written in GBK, with a single channel on the local machine. That one entry
        // is the record counted after the command.
        f.write(platform::toGbk("[NewsChannel]\r\nCheckCycle=30\r\nTimeout=0\r\nLastNewsTime=" + lastNewsTime +
                                "\r\n[Channels]\r\nlib=http://127.0.0.1:9/news/\r\n"));
    }
};

TEST_F(DeskNews, CommandReadsTheSettingsAndShowsTheOneWindow)
{
    // Written before the window opens, so that its first load has one item to list.
    ASSERT_TRUE(news::WriteNewsXml({"7", "闭馆通知", "元旦闭馆", "", "2025-01-01 08:00", "馆办", "T"}));
    writeSettings("2025-03-01 10:00");
    openWindow();
    w->cmdBar_ItemClick("mnuToolNews");
    frmNewsManager *m = frmNewsManager::existing();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->isVisible());
    EXPECT_FALSE(m->isModal());
    EXPECT_EQ(m->parentWidget(), w);
    EXPECT_EQ(m->LastNewsTime(), "2025-03-01 10:00");
    EXPECT_EQ(news::gvarNewsChannels.recordCount(), 1);
    ASSERT_EQ(m->lvTree->topLevelItemCount(), 1);
    EXPECT_EQ(m->lblSubject->text(), "闭馆通知");

    // Again: the same window, the settings read anew, the list not reloaded.
    ASSERT_TRUE(news::WriteNewsXml({"8", "新", "", "", "", "", "T"}));
    writeSettings("2025-04-01 09:00");
    w->cmdBar_ItemClick("mnuToolNews");
    EXPECT_EQ(frmNewsManager::existing(), m);
    EXPECT_EQ(m->LastNewsTime(), "2025-04-01 09:00");
    // Item 8 is on disk by now, so a reload would make this 2. The changed LastNewsTime shows that
    // the command did run again.
    EXPECT_EQ(m->lvTree->topLevelItemCount(), 1);
}
}
