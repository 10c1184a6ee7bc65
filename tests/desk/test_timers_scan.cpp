// The desk's lend delay ticking while a copy's code is being scanned: the tick waits for the code, so
// the code is taken whole and its tail never looked up alone, which under the item barcode range rule
// names another copy.
#include "keyentry.h"
#include "modalscript.h"
#include "platformqueue.h"
#include "tickafterkeys.h"
#include "wireddesk.h"

#include "circ/barcoderules.h"
#include "circ/deskconfig.h"
#include "desk/deskglobals.h"
#include "desk/frmCircMain.h"
#include "dialogs/frmPush.h"
#include "platform/modal.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <functional>

namespace {

class LendDelayDuringAScan : public testsupport::WiredDesk<>
{
protected:
    void SetUp() override
    {
        m_caches = CodeTables | CreditTypes | Campus | OperLocations | MarcIdxPara;
        m_itemBoxes = true;
        WiredDesk::SetUp();
    }
    void beforeWindow() override
    {
        ASSERT_EQ(basLTFunc::LoadBookIni(), 0);
        basZE1Main::gintBookBar = 0;
        // rule 1: a number from 1 to 9999 is a copy's barcode after the prefix 1000
        basLTMore::glngBarUse = 1;
        basLTMore::gcurBarMin = 1;
        basLTMore::gcurBarMax = 9999;
        basLTMore::gstrBarPrefix = QStringLiteral("1000");
        basLTMore::gstrBarSuffix.clear();
        basLTMore::gintBarLength = 0;
        basLTMore::gintBarZjhu = 0;
    }
    void TearDown() override
    {
        basLTMore::glngBarUse = 0;
        basLTMore::gstrBarPrefix.clear();
        DeskTest::TearDown();
    }
};

}

// A shelved copy relabelled 2000nnnn, where 1000nnnn is a copy lent to another reader than the one on
// screen: the tail "nnnn" alone would name that copy, which the single box would return. The lend delay
// (system parameter 5) ticks after the code's fourth key: the code is lent whole, nothing is returned,
// and the tick comes again.
TEST_F(LendDelayDuringAScan, TheCodeIsTakenWholeAndNoOtherCopyIsLentOrReturned)
{
    const QString otherCode = scalar("select i.bar_code from item i join lend_lst l using (prop_no) where "
                                     "l.cert_id <> 'D0001' and i.bar_code like '1000____' order by 1 limit 1");
    ASSERT_FALSE(otherCode.isEmpty());
    const QString other = scalar("select prop_no from item where bar_code = '" + otherCode + "'");
    const QString otherReader = scalar("select cert_id from lend_lst where prop_no = '" + other + "'");
    const QString otherHist = scalar("select count(*) from lend_hist where prop_no_f = '" + other + "'");
    const QString code = QStringLiteral("2000") + otherCode.right(4);
    const struct {
        const char *name;
        const char *mode;
        QLineEdit *frmCircMain::*box;
        const char *shelved;  // the copy relabelled: on the shelf, of a title D0001 does not hold
    } modes[] = {
        {"lend mode", "Lend", &frmCircMain::txtLendBookBarCode, "10000001"},
        {"智能流通", "SimLend", &frmCircMain::txtSimBarCode, "10000013"},
    };
    for (const auto &m : modes) {
        SCOPED_TRACE(m.name);
        const QString shelved = scalar(QStringLiteral("select prop_no from item where bar_code = '%1'").arg(m.shelved));
        ASSERT_FALSE(shelved.isEmpty());
        for (const char *table : {"item", "indi_acct"})
            exec(QStringLiteral("update %1 set bar_code = '%2' where prop_no = '%3'").arg(QLatin1String(table), code, shelved));
        w->tbToolBar_ButtonClick(QString::fromLatin1(m.mode));
        basZE1Main::gstrCurCertId.clear();
        QLineEdit *box = w->*m.box;
        testsupport::scan(m.box == &frmCircMain::txtSimBarCode ? box : w->txtRedrBarCode, QStringLiteral("R0000001"));
        ASSERT_EQ(basZE1Main::gstrCurCertId, QStringLiteral("D0001")) << boxes();
        platform::seam::clear();
        w->tmrLendDelay->setInterval(30000);
        w->tmrLendDelay->start();
        // the reader box open for the next reader: the focus return would take the focus there
        w->txtRedrBarCode->setEnabled(true);
        QApplication::setActiveWindow(w);
        box->setFocus();
        QApplication::processEvents();
        bool ticked = false, comesAgain = false;
        const testsupport::TickAfterKeys tick(box, 4, [&] {
            w->tmrLendDelay_Timer();
            ticked = true;
            comesAgain = w->tmrLendDelay->isActive();
        });
        testsupport::PacedKeys scanner(10);
        scanner.type(testsupport::queuedTarget(box), code + QStringLiteral("\r"));
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        ASSERT_TRUE(ticked) << boxes();
        EXPECT_TRUE(comesAgain) << "the tick comes again";
        EXPECT_EQ(scalar("select cert_id from lend_lst where prop_no = '" + shelved + "'"), QStringLiteral("D0001"))
            << boxes();
        EXPECT_EQ(scalar("select cert_id from lend_lst where prop_no = '" + other + "'"), otherReader);
        EXPECT_EQ(scalar("select count(*) from lend_hist where prop_no_f = '" + other + "'"), otherHist);
        EXPECT_EQ(boxes(), "");
        for (const char *table : {"item", "indi_acct"})
            exec(QStringLiteral("update %1 set bar_code = '%2' where prop_no = '%3'").arg(QLatin1String(table), QLatin1String(m.shelved), shelved));
    }
}

// Whatever a timer of the desk would do (clear the boxes for the next reader, take the focus back to
// the reader box, ask for the re-login, show the arrival notice), a tick of it between two keys of a code
// leaves the code whole in its box and the focus there.
TEST_F(LendDelayDuringAScan, EveryTimerOfTheDeskLeavesACodeBeingScannedWhole)
{
    exec(QStringLiteral("UPDATE preg_arri_lst SET pregarri_deal_flag = '0', resp_wkr = 'OPAC'"));
    w->tbToolBar_ButtonClick(QStringLiteral("Lend"));
    testsupport::scan(w->txtRedrBarCode, QStringLiteral("R0000001"));
    ASSERT_EQ(basZE1Main::gstrCurCertId, QStringLiteral("D0001")) << boxes();
    platform::seam::clear();
    const double hours = basZE1Main::gdblReLoginHours;
    testsupport::expectEveryTickLeavesAScanWhole(w, w->txtLendBookBarCode, QStringLiteral("20000001"), [&] {
        w->tmrLendDelay->setInterval(30000);
        w->tmrLendDelay->start();
        // the reader box open for the next reader: the focus return would take the focus there
        w->txtRedrBarCode->setEnabled(true);
        basZE1Main::gdblReLoginHours = 1;
        basZE1Main::glngReLoginTicks = 59;
        basZE1Main::gintFirstPreg = 1;
        w->m_lngLinkTicks = 0;
    });
    EXPECT_EQ(basZE1Main::gstrCurCertId, QStringLiteral("D0001"));
    EXPECT_EQ(platform::seam::shownDialogs(), QStringList()) << "no re-login over the code";
    basZE1Main::gdblReLoginHours = hours;
    w->tmrReLogin->stop();
    w->tmrLendDelay->stop();
    frmPush::unload();
}
