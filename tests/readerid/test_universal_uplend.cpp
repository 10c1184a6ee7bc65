// The upload window of refused universal-card transactions.
#include "dbfixture.h"
#include "deskfixture.h"
#include "modalscript.h"
#include "keyentry.h"
#include "platformqueue.h"
#include "press.h"
#include "unicardserver.h"

#include "controls/spreadsheet.h"
#include "desk/deskglobals.h"
#include "desk/frmCircMain.h"
#include "readerid/frmUpLend.h"
#include "readerid/register.h"
#include "readerid/universalcard.h"
#include "platform/sound.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace basLTFunc;
using namespace basLibCommon;
using testsupport::UnicardServer;

namespace {
const QString US = QString(QChar(31));

// Rows are put into lt_up_error with queue() before open(), since the window fills its lists when
// it is created; rows added later need LoadUpErrors. After an upload or delete, left() reads the
// table itself, so a test can compare what is stored with what the window shows.
class UpLendWindow : public testsupport::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        platform::seam::clear();
        // The default is set before the window exists so that its control starts with the short
        // limit; without it each unanswered request would hold the test for the usual 30000.
        InetControl::setDefaultRequestTimeout(400);
    }
    void TearDown() override
    {
        if (frmUpLend::exists())
            frmUpLend::unload();
        // The default is shared by all inet controls, so later tests would inherit the short limit
        // if it were not put back.
        InetControl::setDefaultRequestTimeout(30000);
        basZE1Main::gstrGeneralUrl.clear();
        DbTest::TearDown();
    }
    // The kind picks the list: 1 loans, 2 returns, 3 fines. The date is text with the time joined
    // on directly, as the table keeps it.
    void queue(const QString &kind, const QString &message, const QString &date)
    {
        exec(QStringLiteral("insert into lt_up_error (error_id, error_string, error_date) values (%1, %2, %3)")
                 .arg(SqlStr(kind), SqlStr(message), SqlStr(date)));
    }
    // The messages still waiting for one kind, in the order they were queued; rowid gives that
    // order even where the dates are equal.
    QStringList left(const QString &kind)
    {
        QStringList out;
        const QueryResult r = check("select error_string from lt_up_error where error_id = " + SqlStr(kind) + " order by rowid");
        // The result is read from row 2 on, with columns from 0, so record 0 is text(2, 0).
        for (int i = 0; i < r.recordCount(); ++i)
            out << r.text(i + 2, 0);
        return out;
    }
    frmUpLend *open(const UnicardServer &server)
    {
        // The address must stand before the window is first asked for, so that nothing it does can
        // use one left empty by an earlier test.
        basZE1Main::gstrGeneralUrl = server.baseUrl();
        return frmUpLend::instance();
    }
};

// Used both to fill the table and to state what is expected, so stored, shown and sent texts are
// compared in full, closing separator included.
QString loan(const char *prop) { return GeneralMsg({prop, "G1", "LIB01"}); }
}

TEST_F(UpLendWindow, RefusedRowStaysAndTheOthersAreSentToForceLendAndRemoved)
{
    // two rows share their date: only the one sent may go
    queue("1", loan("P0000001"), "2024-05-0110:00:00");
    queue("1", loan("P0000002"), "2024-05-0110:00:00");
    queue("1", loan("P0000003"), "2024-05-0209:00:00");
    queue("2", GeneralMsg({"P0000009", "G1", "LIB01", "0001-LIB01", "0", "0"}), "2024-05-0110:00:00");
    // Only the middle loan is refused, which shows that a refusal neither stops the rows after it
    // nor takes back the one before.
    UnicardServer server("accept", {}, {"--refuse", "P0000002"});
    ASSERT_TRUE(server.running());
    frmUpLend *w = open(server);
    ASSERT_EQ(w->spdLend->maxRows(), 3);
    // Column 1 shows the date and column 2 the stored message.
    EXPECT_EQ(w->spdLend->text(1, 3), "2024-05-0209:00:00");
    EXPECT_EQ(w->spdLend->text(2, 1), loan("P0000001"));
    EXPECT_EQ(w->spdRet->maxRows(), 1);
    EXPECT_TRUE(w->cmdUp->isEnabled());
    // Uploading needs only a filled list, but deleting waits until a row is chosen.
    EXPECT_FALSE(w->cmdDel->isEnabled());

    // The box opens inside the handler, so its answer has to be queued beforehand: 1 agrees, 2
    // cancels.
    platform::seam::queueBoxAnswer(1);
    w->cmdUp_Click();
    EXPECT_EQ(testsupport::boxTexts(), QStringList({QStringLiteral("是否上载借书日志上载?"),
                                                   QStringLiteral("上载失败!\n拒绝:P0000002"),
                                                   QStringLiteral("操作完成!")}));
    // P0000001 has the same date as the refused row, so a delete that went by kind and date alone
    // would have removed both.
    EXPECT_EQ(left("1"), QStringList({loan("P0000002")}));
    EXPECT_EQ(left("2").size(), 1);  // the other tab is untouched
    const auto sent = server.requests();
    // The refused row was sent as well: three requests, one failure box.
    ASSERT_EQ(sent.size(), 3);
    for (const auto &r : sent)
        EXPECT_EQ(r.page, "/general/force_lend.php");
    EXPECT_EQ(sent.at(0).message, loan("P0000001"));
    EXPECT_EQ(sent.at(2).message, loan("P0000003"));
    ASSERT_EQ(w->spdLend->maxRows(), 1);  // refreshed
    EXPECT_EQ(w->spdLend->text(2, 1), loan("P0000002"));
}

TEST_F(UpLendWindow, ReturnsGoToRetAndFinesToDealAsStored)
{
    const QString ret = GeneralMsg({"P0000009", "G1", "LIB01", "0001-LIB01", "1.5", "3"});
    const QString fine = GeneralMsg({"P0000008", "G1", "LIB01", QStringLiteral("0001-LIB01"), "0.5"});
    queue("2", ret, "2024-05-0110:00:00");
    // The fine is stored already encoded while the return above is stored plain, yet both must
    // reach the server as the same readable message.
    queue("3", URLEncode(fine), "2024-05-0110:00:00");
    UnicardServer server;
    frmUpLend *w = open(server);
    EXPECT_EQ(w->tabGeneralLT->count(), 3);
    // Real clicks and keys need a shown window, and the events are run so that the tab rectangles
    // are laid out before they are asked for.
    w->show();
    QApplication::processEvents();
    QTabBar *tabs = w->tabGeneralLT->tabBar();

    // The shown tab decides both which rows are uploaded and to which page: tab 1 goes to ret.php,
    // tab 2 to deal.php.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    platform::seam::queueBoxAnswer(1);
    QTest::mouseClick(w->cmdUp, Qt::LeftButton);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    EXPECT_EQ(w->spdFine->text(2, 1), URLEncode(fine));
    platform::seam::queueBoxAnswer(1);
    testsupport::typeKey(w, Qt::Key_U, Qt::AltModifier);  // 上载(&U)
    const auto sent = server.requests();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent.at(0).page, "/general/ret.php");
    EXPECT_EQ(sent.at(0).message, ret);
    EXPECT_EQ(sent.at(1).page, "/general/deal.php");
    EXPECT_EQ(sent.at(1).message, fine);  // not encoded twice
    EXPECT_EQ(scalar("select count(*) from lt_up_error"), "0");
}

TEST_F(UpLendWindow, CancelBusyAndAnUnreachableServerKeepTheRows)
{
    queue("1", loan("P0000001"), "2024-05-0110:00:00");
    queue("1", loan("P0000002"), "2024-05-0110:00:01");
    UnicardServer server("timeout");
    frmUpLend *w = open(server);

    // Cancelling ends the handler at the question: one box, nothing sent.
    platform::seam::queueBoxAnswer(2);
    w->cmdUp_Click();
    EXPECT_EQ(testsupport::boxTexts().size(), 1);
    EXPECT_TRUE(server.requests().isEmpty());

    platform::seam::clear();
    // The busy state is set by hand without a real request. It has to be taken back before the
    // last part, which needs the control free to send.
    w->inetGeneral->setStillExecuting(true);
    platform::seam::queueBoxAnswer(1);
    w->cmdUp_Click();
    w->inetGeneral->setStillExecuting(false);
    EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("网络忙,上载失败"));
    EXPECT_EQ(testsupport::boxTexts().size(), 2);  // no closing message
    EXPECT_EQ(left("1").size(), 2);
    // The flag is global; left on, it would mean the upload returned with its transaction still
    // open.
    EXPECT_FALSE(gblnInTrans);

    // no answer: the first row's delete is undone, the error reported, the rest not tried
    platform::seam::clear();
    QElapsedTimer clock;
    clock.start();
    platform::seam::queueBoxAnswer(1);
    w->cmdUp_Click();
    // The bound is well above the 400 set in SetUp and far below the usual 30000, so it fails if
    // the short limit is not used.
    EXPECT_LT(clock.elapsed(), 2000);
    // Two rows wait but one request went out: after a timeout the loop stops, unlike after a
    // refusal.
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(left("1").size(), 2);
    EXPECT_FALSE(gblnInTrans);
    EXPECT_EQ(testsupport::boxTexts().size(), 2);  // the question and the error
    EXPECT_EQ(w->spdLend->maxRows(), 2);
}

TEST_F(UpLendWindow, GarbageAnswerIsANetworkFaultAndTheRowStays)
{
    queue("1", loan("P0000001"), "2024-05-0110:00:00");
    // Here the server does answer, only not in the message format. That counts as a failure of the
    // row and not of the upload, so the closing message still appears.
    UnicardServer server("garbage");
    frmUpLend *w = open(server);
    platform::seam::queueBoxAnswer(1);
    w->cmdUp_Click();
    EXPECT_EQ(testsupport::boxTexts(), QStringList({QStringLiteral("是否上载借书日志上载?"),
                                                   QStringLiteral("上载失败!\n网络故障"),
                                                   QStringLiteral("操作完成!")}));
    EXPECT_EQ(left("1").size(), 1);
}

// A card server answering with an error page (404, 500): each row fails with the network fault and
// stays, the next row is still sent, and the upload ends as usual.
TEST_F(UpLendWindow, AnErrorPageIsANetworkFaultForItsRowAndTheNextRowIsSent)
{
    for (const char *status : {"500", "404"}) {
        SCOPED_TRACE(status);
        // The rows of the first pass stay in the table because their upload fails, so the second
        // pass has to clear them.
        exec("delete from lt_up_error");
        queue("1", loan("P0000001"), "2024-05-0110:00:00");
        queue("1", loan("P0000002"), "2024-05-0110:00:01");
        UnicardServer server("status", {}, {"--status", status});
        ASSERT_TRUE(server.running());
        // instance() would hand back the window of the first pass with its old list, so it is
        // unloaded to be built anew for this server.
        if (frmUpLend::exists())
            frmUpLend::unload();
        frmUpLend *w = open(server);
        w->show();
        platform::seam::clear();
        platform::seam::queueBoxAnswer(1);
        QTest::mouseClick(w->cmdUp, Qt::LeftButton);
        // One question, one fault for each of the two rows, then the closing message.
        EXPECT_EQ(testsupport::boxTexts(), QStringList({QStringLiteral("是否上载借书日志上载?"),
                                                       QStringLiteral("上载失败!\n网络故障"),
                                                       QStringLiteral("上载失败!\n网络故障"),
                                                       QStringLiteral("操作完成!")}));
        EXPECT_EQ(server.requests().size(), 2);
        EXPECT_EQ(left("1"), QStringList({loan("P0000001"), loan("P0000002")}));
        EXPECT_FALSE(gblnInTrans);
        EXPECT_EQ(w->spdLend->maxRows(), 2);
    }
}

TEST_F(UpLendWindow, DeleteRemovesExactlyTheRowsClickedInTheShownTab)
{
    // All loans share one date, so a delete can only hit the right rows by telling them apart some
    // other way; the return in the other list must survive too.
    queue("1", loan("P0000001"), "2024-05-0110:00:00");
    queue("1", loan("P0000002"), "2024-05-0110:00:00");
    queue("1", loan("P0000003"), "2024-05-0110:00:00");
    queue("2", loan("P0000004"), "2024-05-0110:00:00");
    UnicardServer server;
    frmUpLend *w = open(server);
    w->show();
    QApplication::processEvents();
    EXPECT_FALSE(w->cmdDel->isEnabled());
    // Rows 1 and 3 are chosen and row 2 left out, so deleting the whole span between the clicks
    // would be noticed.
    testsupport::clickCell(*w->spdLend, 2, 1);
    testsupport::clickCell(*w->spdLend, 2, 3, Qt::ControlModifier);
    EXPECT_TRUE(w->cmdDel->isEnabled());

    // the returns' tab has nothing chosen: 删除 waits for a row there
    QTabBar *tabs = w->tabGeneralLT->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_FALSE(w->cmdDel->isEnabled());
    // The choice made in the first tab survives the visit to the second, and the button follows it
    // back.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    EXPECT_TRUE(w->cmdDel->isEnabled());

    platform::seam::queueBoxAnswer(2);  // Cancel changes nothing
    QTest::mouseClick(w->cmdDel, Qt::LeftButton);
    EXPECT_EQ(left("1").size(), 3);

    platform::seam::queueBoxAnswer(1);
    QTest::mouseClick(w->cmdDel, Qt::LeftButton);
    EXPECT_EQ(left("1"), QStringList({loan("P0000002")}));
    EXPECT_EQ(left("2").size(), 1);
    EXPECT_EQ(w->spdLend->maxRows(), 1);
    // The list was loaded again after the delete, and a fresh list has no row chosen.
    EXPECT_FALSE(w->cmdDel->isEnabled());

    // the keys choose nothing here, so 删除 stays off: only a row the list shows chosen is deleted
    w->spdLend->view()->setFocus();
    // In an ordinary Qt item view these keys select all, extend the selection and move it.
    for (const auto &[key, mods] : {std::pair{Qt::Key_A, Qt::KeyboardModifiers(Qt::ControlModifier)},
                                    std::pair{Qt::Key_Down, Qt::KeyboardModifiers(Qt::ShiftModifier)},
                                    std::pair{Qt::Key_Up, Qt::KeyboardModifiers()}}) {
        QTest::keyClick(w->spdLend->view(), key, mods);
        EXPECT_FALSE(w->cmdDel->isEnabled()) << key;
        EXPECT_EQ(w->spdLend->selectedRowCount(), 0) << key;
    }
    // a press that slips onto the next row: 删除 follows what the list shows chosen
    queue("1", loan("P0000005"), "2024-05-0110:00:00");
    // The row was added behind the window's back, so the list has to be read again before it can
    // be clicked.
    w->LoadUpErrors();
    testsupport::pressSlipsTo(*w->spdLend, 2, 1, 2, 2);
    // How many rows a slipped press chooses is left open; what must hold is that the button is on
    // exactly when the list has a chosen row.
    EXPECT_EQ(w->cmdDel->isEnabled(), w->spdLend->selectedRowCount() > 0);
    // The plain click replaces whatever the slip left chosen, and Shift then extends from row 1 to
    // row 2, giving the two rows asserted next.
    testsupport::clickCell(*w->spdLend, 1, 1);
    testsupport::clickCell(*w->spdLend, 1, 2, Qt::ShiftModifier);
    ASSERT_EQ(w->spdLend->selectedRowCount(), 2);
    platform::seam::queueBoxAnswer(1);
    QTest::mouseClick(w->cmdDel, Qt::LeftButton);
    EXPECT_TRUE(left("1").isEmpty());
    EXPECT_EQ(left("2").size(), 1);
    // Deleting concerns the local table only; the server hears of none of it.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(UpLendWindow, EmptyListStillAsksAndCloses)
{
    UnicardServer server;
    frmUpLend *w = open(server);
    EXPECT_FALSE(w->cmdUp->isEnabled());
    platform::seam::queueBoxAnswer(1);
    // The handler is called directly, because a mouse click on the disabled button would not reach
    // it.
    w->cmdUp_Click();
    EXPECT_EQ(testsupport::boxTexts(), QStringList({QStringLiteral("是否上载借书日志上载?"), QStringLiteral("操作完成!")}));
}

namespace {
// The desk's login with the window its registry entry opens.
class UpLendAtLogin : public testsupport::DeskTest
{
protected:
    void SetUp() override
    {
        DeskTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        openWindow();
        // Adds the entry through which the login comes to offer the upload window.
        readerid::Register();
    }
    void TearDown() override
    {
        if (frmUpLend::exists())
            frmUpLend::unload();
        basZE1Main::gstrGeneralUrl.clear();
        DeskTest::TearDown();
    }
};
}

TEST_F(UpLendAtLogin, TheLoginOffersTheWindowWhenAnyKindWaits)
{
    // Only a fine waits, so a check that looked at loans or returns alone would miss it.
    exec(QStringLiteral("insert into lt_up_error (error_id, error_string, error_date) values ('3', 'x', '2024-05-0110:00:00')"));
    // Parameter 25 holds the address of the card service, and an empty one switches the service
    // off.
    setSysPara(QStringLiteral("25"), QString());
    w->pInitialize();  // service off: no question
    EXPECT_TRUE(testsupport::boxTexts().isEmpty());
    EXPECT_TRUE(platform::seam::shownDialogs().isEmpty());

    setSysPara(QStringLiteral("25"), QStringLiteral("http://127.0.0.1:1/"));
    platform::seam::clear();
    // Declining leaves it at the question, and no dialog opens.
    platform::seam::queueBoxAnswer(2);
    w->pInitialize();
    EXPECT_EQ(testsupport::boxTexts(), QStringList({QStringLiteral("有未上载通用证流通记录,是否上载?")}));
    EXPECT_TRUE(platform::seam::shownDialogs().isEmpty());

    platform::seam::clear();
    bool shown = false;
    platform::seam::queueBoxAnswer(1);
    // The script runs inside pInitialize, while shown is still in scope. The flag is needed
    // because the expectation in the script would be passed over unnoticed if no dialog opened.
    platform::seam::queueDialog([&](QDialog *d) {
        shown = d->objectName() == "frmUpLend";
        EXPECT_EQ(static_cast<frmUpLend *>(d)->spdFine->maxRows(), 1);
    });
    w->pInitialize();
    EXPECT_TRUE(shown);
    // The window is gone once the modal call returns, so a later login builds it from the table
    // again.
    EXPECT_FALSE(frmUpLend::exists());
}

// Escape leaves the window as 退出 does: nothing sent, nothing deleted.
TEST_F(UpLendWindow, EscapeLeavesAsExitDoes)
{
    queue("1", loan("P0000001"), "2024-05-0110:00:00");
    UnicardServer server;
    open(server);
    // Queued before ShowModal, which returns only when the window has closed.
    platform::seam::queueDialog([](QDialog *d) {
        auto *w = static_cast<frmUpLend *>(d);
        // A row is chosen and the key goes to the list rather than the dialog, so Escape must get
        // past the grid and must not act on the chosen row.
        testsupport::clickCell(*w->spdLend, 2, 1);
        QTest::keyClick(w->spdLend->view(), Qt::Key_Escape);
        EXPECT_FALSE(w->isVisible());
    });
    frmUpLend::ShowModal();
    EXPECT_FALSE(frmUpLend::exists());
    EXPECT_EQ(left("1").size(), 1);
    EXPECT_TRUE(server.requests().isEmpty());
}

// 上载 and 退出 clicked while a row is being sent: both refused, so the rows go once and the window stays.
TEST_F(UpLendWindow, ClicksMadeWhileARowIsSentAreRefused)
{
    queue("1", loan("P0000001"), "2024-05-0110:00:00");
    // The answer is held back so that there is a time in which the operator can click.
    UnicardServer server("accept", {}, {"--delay", "1"});
    ASSERT_TRUE(server.running());
    // The fixture's short limit could end the request before the delayed answer arrives; TearDown
    // sets the default again.
    InetControl::setDefaultRequestTimeout(30000);
    frmUpLend *w = open(server);
    w->show();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
    const testsupport::QueuedTarget onUp = testsupport::queuedTarget(w->cmdUp);
    const testsupport::QueuedTarget onExit = testsupport::queuedTarget(w->cmdExit);
    // The counter keeps running, so only its growth from here on says anything.
    const int beeps = platform::beepCount();
    platform::seam::queueBoxAnswer(1);
    {
        // the server has the row: the window waits for its answer
        const testsupport::WhileBlocked operatorActs([&server] { return !server.requests().isEmpty(); }, [onUp, onExit] {
            testsupport::queuedClick(onUp);
            testsupport::queuedClick(onExit);
        });
        QTest::mouseClick(w->cmdUp, Qt::LeftButton);
        // Without this the test would pass even if the clicks had never been posted.
        EXPECT_TRUE(operatorActs.fired());
    }
    // Gives clicks still in the queue time to be delivered; a click merely postponed until after
    // the upload would act now and be caught below.
    QTest::qWait(300);
    EXPECT_TRUE(frmUpLend::exists() && w->isVisible()) << "退出 did not act";
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(testsupport::boxTexts(),
              QStringList({QStringLiteral("是否上载借书日志上载?"), QStringLiteral("操作完成!")}));
    EXPECT_EQ(left("1"), QStringList());
    // The refusal is audible: the operator hears a beep instead of seeing another box.
    EXPECT_GT(platform::beepCount(), beeps);
}
