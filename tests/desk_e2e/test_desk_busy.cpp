// The desk at work while one of its handlers runs: the lend delay waits for the fine dialog a command
// opened, a command that comes while a lend waits for the universal-card server is refused, and what
// the operator does while the desk waits (for the card server, a lock, the reconnect, the upgrade
// program) is refused with a beep and does nothing after the wait.
#include "barclick.h"
#include "lockwaits.h"
#include "platformqueue.h"
#include "programfixture.h"
#include "press.h"

#include "desk/deskglobals.h"
#include "platform/inputwait.h"
#include "platform/settingsstore.h"
#include "platform/sound.h"
#include "readerid/universalcard.h"
#include "runtime/basLibCommon.h"
#include "unicardserver.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <libpq-fe.h>

#include <atomic>

namespace {

// D0012 may borrow: an overdue debt of 3.50 under his type's limit.
const char *kFineReaderCard = "R0000012";
const char *kFineReader = "D0012";

class DeskBusy : public ProgramEndToEnd
{
protected:
    // The reader loaded and one copy lent to him, as at the desk.
    void lendOneCopy(const QString &copy)
    {
        scan(box("txtRedrBarCode"), QLatin1String(kFineReaderCard));
        ASSERT_EQ(basZE1Main::gstrCurCertId, kFineReader) << shown();
        platform::seam::clear();
        scan(box("txtLendBookBarCode"), copy);
    }
    int loansOf(const QString &copy)
    {
        return scalar("select count(*) from lend_lst l join item i on i.prop_no = l.prop_no where i.bar_code = '"
                      + copy + "' and l.cert_id = '" + kFineReader + "'").toInt();
    }
    // Waits up to ms for the desk to fall back to an empty lend screen.
    bool fallsBackWithin(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            QTest::qWait(50);
            if (basZE1Main::gstrCurCertId.isEmpty() && w->m_intStatus == 0 && box("txtRedrBarCode")->isEnabled())
                return true;
        }
        return false;
    }

    // What the operator does while the desk waits, put into the platform's queue as the mouse and the
    // scanner put it: a double click on the loan list's first loan (单本临时延期), a wheel turn over the
    // list, and a code scanned into the box that has the focus. The targets are taken now, in the GUI
    // thread; the step may run in any thread.
    std::function<void()> operatorInput(const QString &code)
    {
        const testsupport::QueuedTarget onLoan =
            testsupport::queuedTarget(w->vsLend->view()->viewport(), testsupport::cellPoint(*w->vsLend, 1, 1));
        return [onLoan, code] {
            testsupport::queuedDoubleClick(onLoan);
            testsupport::queuedWheel(onLoan);
            testsupport::queuedScan(onLoan, code);
        };
    }
    // The events the wait held reach the desk, if they do at all, once it is back in its event loop.
    static void settle() { QTest::qWait(400); }

    // Nothing of the input acted: no window opened, no box beyond those of the handler that waited, the
    // reader on screen as before and the scanned copy not lent; the refusal beeped.
    void expectNothingActed(const QString &reader, const QString &copy, int beepsBefore,
                            const QStringList &boxesOfTheWait = {})
    {
        EXPECT_TRUE(platform::seam::shownDialogs().isEmpty()) << qPrintable(platform::seam::shownDialogs().join(u','));
        EXPECT_EQ(testsupport::boxTexts(), boxesOfTheWait) << shown();
        EXPECT_EQ(basZE1Main::gstrCurCertId, reader);
        EXPECT_EQ(scalar("select count(*) from lend_lst l join item i on i.prop_no = l.prop_no where i.bar_code = '"
                         + copy + "'"),
                  "0")
            << "the copy scanned during the wait is not lent";
        EXPECT_GT(platform::beepCount(), beepsBefore);
        EXPECT_FALSE(basLibCommon::gblnInTrans);
    }
    // D0012 on screen with a loan of his in the list's first row.
    void readerWithALoan()
    {
        lendBySql(QStringLiteral("10000101"), QLatin1String(kFineReader), -3, 20, QStringLiteral("0000000001"));
        start();
        if (HasFatalFailure())
            return;
        scan(box("txtRedrBarCode"), QLatin1String(kFineReaderCard));
        ASSERT_EQ(basZE1Main::gstrCurCertId, kFineReader) << shown();
        ASSERT_GE(w->vsLend->rows(), 2) << "his loan is listed";
        platform::seam::clear();
    }
    static testsupport::WhileBlocked duringTheWait(std::function<void()> step)
    {
        return testsupport::WhileBlocked([] { return platform::inputWaitRuns(); }, std::move(step));
    }
    // Another desk holds what its statements lock, in one open transaction; start() sets the desk to the
    // work that waits for it. Once the desk's session waits: the operator's input (a scan of `next`),
    // 300 ms more of waiting, and the other desk lets go. Nothing of the input acts afterwards; the boxes
    // the work itself showed are kept apart when workShowsBoxes.
    void expectInputMadeWhileTheDeskWaitsDoesNothing(const QStringList &otherHolds, const std::function<void()> &start,
                                                     const QString &next, bool workShowsBoxes = false)
    {
        const QString deskPid = testsupport::deskSessionPid();
        testsupport::OtherDesk other(dsn());
        ASSERT_EQ(other.holds(otherHolds), QString());
        box("txtLendBookBarCode")->setFocus();
        const int beeps = platform::beepCount();
        std::atomic<bool> waited{false};
        {
            const testsupport::WhileBlocked otherDesk([&other, deskPid] { return other.waitedForBy(deskPid); },
                                                      [&other, &waited, input = operatorInput(next)] {
                                                          waited = true;
                                                          input();
                                                          QThread::msleep(300);
                                                          other.letsGo();
                                                      });
            start();
            QTest::qWaitFor([&] { return waited.load(); }, 8000);
        }
        const QStringList boxesOfTheWork = workShowsBoxes ? testsupport::boxTexts() : QStringList();
        settle();
        ASSERT_TRUE(waited) << "the desk never waited for the other desk; " << shown();
        expectNothingActed(QLatin1String(kFineReader), next, beeps, boxesOfTheWork);
    }
};

TEST_F(DeskBusy, LendDelayWaitsForTheFineDialogOpenedByItsCommand)
{
    exec("update sys_comm_para set sys_para_value = '1000' where sys_para_code = '5'");
    start();
    if (HasFatalFailure())
        return;
    const QString copy = QStringLiteral("10000004");  // on the shelf
    lendOneCopy(copy);
    ASSERT_EQ(loansOf(copy), 1) << shown();
    ASSERT_TRUE(w->tmrLendDelay->isActive()) << "the loan arms the lend delay";

    // F8 opens the fine dialog; the cashier counts the money for two seconds, then settles in cash.
    platform::seam::clear();
    QString readerAfterWait;
    platform::seam::queueDialog([&](QDialog *d) {
        auto *fine = qobject_cast<frmLendFine *>(d);
        ASSERT_NE(fine, nullptr) << d->objectName().toStdString();
        QTest::qWait(2000);
        readerAfterWait = basZE1Main::gstrCurCertId;
        fine->cboFineType->setCurrentIndex(fine->cboFineType->findText(QStringLiteral("现金")));
        fine->txtBillNo->setText(QStringLiteral("BUSY01"));
        platform::seam::queueBoxAnswer(1);  // yes, settle what is selected
        fine->cmdOK->click();
    });
    QTest::keyClick(w, Qt::Key_F8);
    ASSERT_EQ(platform::seam::shownDialogs().value(0), QStringLiteral("frmLendFine")) << shown();
    EXPECT_EQ(readerAfterWait, kFineReader) << "the desk kept the reader behind the dialog";
    for (const QString &text : testsupport::boxTexts())
        EXPECT_FALSE(text.contains(QStringLiteral("无未处理超期违约金"))) << shown();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from exceed_fine_lst where cert_id = '%1' and bill_no = 'BUSY01' "
                                    "and debt_deal_flag = '1'").arg(QLatin1String(kFineReader))),
              "1")
        << "the settlement is stored; " << shown();
    EXPECT_EQ(scalar(QStringLiteral("select debt_flag from reader where cert_id = '%1'").arg(QLatin1String(kFineReader))),
              "0.00");
    EXPECT_EQ(loansOf(copy), 1);
    EXPECT_FALSE(basLibCommon::gblnInTrans);

    // Once the desk is at rest the lend delay takes it back to an empty lend screen.
    EXPECT_TRUE(fallsBackWithin(2500)) << basZE1Main::gstrCurCertId.toStdString();
    EXPECT_FALSE(w->tmrLendDelay->isActive());
}

TEST_F(DeskBusy, CommandSentWhileALendWaitsForItsCardServerIsRefused)
{
    testsupport::UnicardServer server(QStringLiteral("accept"), {}, {QStringLiteral("--delay"), QStringLiteral("2")});
    ASSERT_TRUE(server.running());
    start();
    if (HasFatalFailure())
        return;
    scan(box("txtRedrBarCode"), QLatin1String(kFineReaderCard));
    ASSERT_EQ(basZE1Main::gstrCurCertId, kFineReader) << shown();
    // his loans go to the universal-card server, which answers after two seconds
    basZE1Main::gstrGeneralUrl = server.baseUrl();
    basZE1Main::gstrGeneralLibCode = QStringLiteral("LIB01");
    basZE1Main::gintGeneralRedr = -1;
    const QString copy = QStringLiteral("10000001");  // on the shelf

    // Half a second into the wait: the fine command, and the minute that makes the re-login due.
    basZE1Main::gdblReLoginHours = 1;
    basZE1Main::glngReLoginTicks = 59;
    bool sentDuringTheLend = false;
    int beepsBefore = 0, beepsAfter = 0;
    QTimer::singleShot(500, w, [&] {
        sentDuringTheLend = basLibCommon::gblnInTrans;
        beepsBefore = platform::beepCount();
        w->cmdBar_ItemClick(QStringLiteral("mnuRetFineDeal"));
        beepsAfter = platform::beepCount();
        w->tmrReLogin_Timer();
    });
    platform::seam::clear();
    scan(box("txtLendBookBarCode"), copy);
    basZE1Main::gstrGeneralUrl.clear();
    basZE1Main::gintGeneralRedr = 0;
    basZE1Main::gdblReLoginHours = 0;
    w->tmrReLogin->stop();

    ASSERT_TRUE(sentDuringTheLend) << "the command came while the lend's transaction was open";
    EXPECT_EQ(beepsAfter, beepsBefore + 1) << "the command is refused with a beep";
    EXPECT_TRUE(platform::seam::shownDialogs().isEmpty()) << "neither the fine dialog nor the re-login window";
    EXPECT_EQ(basZE1Main::glngReLoginTicks, 59) << "the re-login's minute is counted once the desk is at rest";
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(loansOf(copy), 1) << "the loan is whole; " << shown();
    EXPECT_EQ(scalar("select count(*) from log_detl l join item i on i.prop_no = l.prop_no where l.log_type = '41001' "
                     "and i.bar_code = '" + copy + "'"),
              "1");
    EXPECT_FALSE(basLibCommon::gblnInTrans);
}


// While a lend waits for the universal-card server the operator double-clicks the loan list, turns the
// wheel and scans the next copy: none of it opens the temporary extension or lends the copy after the
// lend, which is whole.
TEST_F(DeskBusy, InputMadeWhileALendWaitsForTheCardServerDoesNothingAfterIt)
{
    testsupport::UnicardServer server(QStringLiteral("accept"), {}, {QStringLiteral("--delay"), QStringLiteral("2")});
    ASSERT_TRUE(server.running());
    readerWithALoan();
    if (HasFatalFailure())
        return;
    // his loans go to the universal-card server, which answers after two seconds
    basZE1Main::gstrGeneralUrl = server.baseUrl();
    basZE1Main::gstrGeneralLibCode = QStringLiteral("LIB01");
    basZE1Main::gintGeneralRedr = -1;
    const QString copy = QStringLiteral("10000001"), next = QStringLiteral("10000004");
    const int beeps = platform::beepCount();
    {
        const testsupport::WhileBlocked operatorActs = duringTheWait(operatorInput(next));
        scan(box("txtLendBookBarCode"), copy);
        EXPECT_TRUE(operatorActs.fired());
    }
    settle();
    basZE1Main::gstrGeneralUrl.clear();
    basZE1Main::gintGeneralRedr = 0;

    EXPECT_EQ(loansOf(copy), 1) << shown();
    EXPECT_EQ(server.requests().size(), 1);
    expectNothingActed(QLatin1String(kFineReader), next, beeps);
}

// A lend that waits for the reader's loans another desk holds: what the operator does until that desk
// lets go is refused, and the lend, refused for the lock, is all that happened.
TEST_F(DeskBusy, InputMadeWhileALendWaitsForALockDoesNothingAfterIt)
{
    readerWithALoan();
    if (HasFatalFailure())
        return;
    const QString copy = QStringLiteral("10000001");
    // the other desk holds the reader's loans, which the lend's check locks
    expectInputMadeWhileTheDeskWaitsDoesNothing(
        {QStringLiteral("select 1 from lend_lst where cert_id = '%1' for update").arg(QLatin1String(kFineReader))},
        [&] { scan(box("txtLendBookBarCode"), copy); }, QStringLiteral("10000004"), true);
    EXPECT_EQ(loansOf(copy), 0);
}

// 重新连接一卡通 sleeps a second while the card services start again: a card scanned meanwhile is not read
// after it.
TEST_F(DeskBusy, ACardScannedDuringTheReconnectIsNotReadAfterIt)
{
    deskSetting("Card", QStringLiteral("1"));  // the command is shown with the one-card interface
    start();
    if (HasFatalFailure())
        return;
    box("txtRedrBarCode")->setFocus();
    const testsupport::QueuedTarget onDesk = testsupport::queuedTarget(box("txtRedrBarCode"));
    const int beeps = platform::beepCount();
    {
        const testsupport::WhileBlocked operatorActs =
            duringTheWait([onDesk] { testsupport::queuedScan(onDesk, QLatin1String(kFineReaderCard)); });
        ASSERT_TRUE(testsupport::clickCommand(w->cmdBar, QStringLiteral("menuReconn")));
        EXPECT_TRUE(operatorActs.fired());
    }
    settle();
    EXPECT_EQ(box("txtRedrBarCode")->text(), QString());
    expectNothingActed(QString(), QStringLiteral("-"), beeps);
}

// The upgrade program runs to its end: what the operator does meanwhile does nothing after it.
TEST_F(DeskBusy, InputMadeWhileTheUpgradeProgramRunsDoesNothingAfterIt)
{
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("upgrade.sh"));
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nsleep 1\n");
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner);
    readerWithALoan();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(platform::SaveSetting(QStringLiteral("zovi"), QStringLiteral("Settings"), QStringLiteral("UpdateExcute"),
                                      program));
    box("txtLendBookBarCode")->setFocus();
    const QString next = QStringLiteral("10000004");
    const int beeps = platform::beepCount();
    {
        const testsupport::WhileBlocked operatorActs = duringTheWait(operatorInput(next));
        // the key reaches the dispatcher from an add-in's menu item; the desk's own bar has none
        w->cmdBar_ItemClick(QStringLiteral("mnuToolUpgrade"));
        EXPECT_TRUE(operatorActs.fired()) << "the upgrade program ran";
    }
    settle();
    expectNothingActed(QLatin1String(kFineReader), next, beeps);
}

// A copy scanned while another desk holds the table of copies: the lend waits in a plain statement
// until it lets go. What the operator does meanwhile does nothing after it; the lend itself is whole.
TEST_F(DeskBusy, InputMadeWhileAStatementWaitsDoesNothingAfterIt)
{
    readerWithALoan();
    if (HasFatalFailure())
        return;
    const QString copy = QStringLiteral("10000001");
    // the copy comes as the scanner gives it, so its handler runs from the event loop
    expectInputMadeWhileTheDeskWaitsDoesNothing(
        {QStringLiteral("lock table item in access exclusive mode")},
        [&] { testsupport::queuedScan(testsupport::queuedTarget(box("txtLendBookBarCode")), copy); },
        QStringLiteral("10000004"));
    EXPECT_EQ(loansOf(copy), 1) << shown();
}

// The desk's keep-alive tick runs its statement under no handler of the operator's: while the server
// keeps it waiting, what the operator does is refused, and nothing of it acts after the tick.
TEST_F(DeskBusy, InputMadeWhileATimersStatementWaitsDoesNothingAfterIt)
{
    readerWithALoan();
    if (HasFatalFailure())
        return;
    bool ticked = false;
    // a tick as its timer gives it, from the event loop
    expectInputMadeWhileTheDeskWaitsDoesNothing({QStringLiteral("lock table oracle.dual in access exclusive mode")},
                                                [&] {
                                                    QTimer::singleShot(0, w, [&] {
                                                        w->tmLink_Timer();
                                                        ticked = true;
                                                    });
                                                },
                                                QStringLiteral("10000004"));
    EXPECT_TRUE(ticked);
}

// A commit left for the next request goes on its own once the handler that left it is done; when the
// server keeps it waiting (here a check deferred to the commit waits for another desk), what the
// operator does meanwhile is refused too, and the commit is whole.
TEST_F(DeskBusy, InputMadeWhileALeftCommitWaitsDoesNothingAfterIt)
{
    readerWithALoan();
    if (HasFatalFailure())
        return;
    exec(QStringLiteral("create table commit_gate (n int)"));
    exec(QStringLiteral("create table commit_gate_written (n int)"));
    exec(QStringLiteral("create function t_commit_gate() returns trigger language plpgsql as $$ begin "
                        "lock table commit_gate in access share mode; return null; end $$"));
    exec(QStringLiteral("create constraint trigger commit_gate after insert on commit_gate_written deferrable "
                        "initially deferred for each row execute function t_commit_gate()"));
    expectInputMadeWhileTheDeskWaitsDoesNothing({QStringLiteral("lock table commit_gate in access exclusive mode")},
                                                [] {
                                                    ASSERT_EQ(basLibCommon::DbBeginTrans(), 0);
                                                    ASSERT_EQ(basLibCommon::LIB_DB_Execute(QStringLiteral(
                                                                  "insert into commit_gate_written values (1)")),
                                                              0);
                                                    ASSERT_EQ(basLibCommon::DbCommitTransWithNext(), 0);
                                                },
                                                QStringLiteral("10000004"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from commit_gate_written")), QStringLiteral("1"));
}
}

