// The reservation shelf, the queue statistics and the item window, opened from the desk's menu, are
// windows of their own: not kept above the desk, they can go behind it. Closing the desk still closes
// them.
#include "wireddesk.h"

#include "desk/frmCircMain.h"
#include "iteminfo/frmBookInfo.h"
#include "maintenance/frmDenseStat.h"
#include "platform/modal.h"
#include "reservations/frmPregBrowse.h"

#include <QApplication>
#include <QPointer>

using iteminfo::frmBookInfo;

namespace {
class UnownedWindows : public testsupport::WiredDesk<>
{
protected:
    void SetUp() override
    {
        m_caches = CodeTables | CreditTypes | Campus | OperLocations | MarcIdxPara;
        WiredDesk::SetUp();
    }
};
}

TEST_F(UnownedWindows, OpenBesideTheDeskAndCloseWithIt)
{
    const struct {
        const char *command;
        std::function<QWidget *()> window;
    } cases[] = {
        {"mnuPregShelf", [] { return frmPregBrowse::exists() ? frmPregBrowse::instance() : nullptr; }},
        {"mnuDenseStat", [] { return frmDenseStat::exists() ? static_cast<QWidget *>(frmDenseStat::instance()) : nullptr; }},
        {"mnuInfoSeekBook", [] { return frmBookInfo::exists() ? static_cast<QWidget *>(frmBookInfo::instance()) : nullptr; }},
    };
    QList<QPointer<QWidget>> opened;
    for (const auto &c : cases) {
        w->cmdBar_ItemClick(QLatin1String(c.command));
        QApplication::processEvents();
        QWidget *f = c.window();
        ASSERT_NE(f, nullptr) << c.command;
        EXPECT_TRUE(f->isVisible()) << c.command;
        EXPECT_TRUE(f->isWindow()) << c.command;
        EXPECT_EQ(f->parentWidget(), nullptr) << c.command << ": kept above the desk by it";
        opened << f;
    }
    // opened again from the desk, still its own window
    w->cmdBar_ItemClick(QStringLiteral("mnuPregShelf"));
    EXPECT_EQ(frmPregBrowse::instance()->parentWidget(), nullptr);
    // one of them hidden, as a window may be while loaded
    opened.last()->hide();

    platform::seam::queueBoxAnswer(1);
    EXPECT_TRUE(w->close());
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (int i = 0; i < opened.size(); ++i)
        EXPECT_FALSE(opened[i]) << cases[i].command << " outlives the desk";
    EXPECT_FALSE(frmPregBrowse::exists());
    EXPECT_FALSE(frmDenseStat::exists());
    EXPECT_FALSE(frmBookInfo::exists());
}
