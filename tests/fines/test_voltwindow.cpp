// The violation list on the real desk, offscreen, wired as the program wires it: opened by the reader
// loading inside the reader transaction, a violation added through the form, then everything settled.
#include "modalscript.h"
#include "wireddesk.h"

#include "circ/signature.h"
#include "controls/spreadsheet.h"
#include "desk/deskglobals.h"
#include "desk/frmAdmAuth.h"
#include "desk/frmCircMain.h"
#include "desk/upcalls.h"
#include "fines/frmVoltEdit.h"
#include "fines/frmVoltFine.h"
#include "platform/modal.h"
#include "runtime/basLibCommon.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <functional>
#include <libpq-fe.h>
#include <thread>

// Fixture for the violation list and its entry form on a wired desk. SetUp picks the caches and
// rights, beforeShow sets the modes the main window starts with, and TearDown unloads both forms.
// Its tests script the dialogs in advance, because a modal dialog holds the calling code until its
// script closes it.
class VoltWindow : public testsupport::WiredDesk<>
{
protected:
    void SetUp() override
    {
        // Both members are filled before WiredDesk::SetUp, which builds the desk from them; set
        // afterwards they would come too late.
        m_caches = CodeTables | CreditTypes | Campus | OperLocations;
        // 4047 is absent here; the two tests that delete a violation set a list of their own that
        // includes it.
        m_rights = QStringList{"4000", "4001", "4002", "4003", "4004", "4043", "4044", "4045", "4046", "4048", "4050"};
        WiredDesk::SetUp();
    }
    void beforeShow() override
    {
        // With 1, loading a reader who has violations opens the list by itself, as the first test
        // needs; the other tests put it back to 0 and open the list by command.
        basZE1Main::gintDealVolt = 1;
        basZE1Main::gintPayMode = 0;
    }
    void TearDown() override
    {
        // The forms go first, while the desk they work on still stands.
        frmVoltEdit::unload();
        frmVoltFine::unload();
        upcalls::Reset();
        DeskTest::TearDown();
    }
};

// D0013 starts with one violation of 20.00. The reader's barcode opens the list, its add button
// opens the form, and the form adds 12.50, so 32.50 is settled. What can only be seen while the
// list is open is copied into locals and checked after it has closed.
TEST_F(VoltWindow, ReaderLoadingOpensTheListWhereAViolationIsAddedAndAllIsSettled)
{
    QStringList typesShown;
    // Starts as true, so the check below also fails if the list's script never ran.
    bool inTransactionWhenShown = true;
    QString lockWhileShown;
    // the list: 新增, then 结算 in cash
    platform::seam::queueDialog([&](QDialog *d) {
        // The scripts are taken in the order they were queued: the list opens first, the form
        // second, from inside this script.
        auto *list = static_cast<frmVoltFine *>(d);
        inTransactionWhenShown = basLibCommon::gblnInTrans;
        // Asks from a second connection whether the reader's row is locked. With nowait a held
        // lock comes back at once as an error text, and an empty answer means the row was free; a
        // plain "for update" would block this thread, which would have to release the lock itself.
        lockWhileShown = testsupport::runOn(otherDesk(), QStringLiteral("select 1 from reader where cert_id='D0013' for update nowait"));
        ASSERT_EQ(list->spdVolt->maxRows(), 1);
        // Returns only when the form's script has confirmed and closed it, so the loop below
        // already sees the new row.
        list->cmdAdd->click();
        for (int r = 1; r <= list->spdVolt->maxRows(); ++r)
            typesShown << list->spdVolt->text(frmVoltFine::ColType, r) + u'|' + list->spdVolt->text(frmVoltFine::ColAmount, r);
        EXPECT_EQ(list->txtTotalFine->text(), QStringLiteral("32.50"));
        // Queued before the click, since the box is answered while the click is still running.
        platform::seam::queueBoxAnswer(1);  // WLT284
        list->cmdHandOver->click();
    });
    // the form: a type, an amount typed, 确认
    platform::seam::queueDialog([](QDialog *d) {
        auto *form = static_cast<frmVoltEdit *>(d);
        form->cboVoltType->setCurrentIndex(form->cboVoltType->findText(QStringLiteral("违反阅览规则")));
        QLineEdit *amount = form->findChild<QLineEdit *>(QStringLiteral("txtRedrVolt5"));
        amount->clear();
        // The "x" checks the filter of the amount box: four characters stay of the five typed.
        QTest::keyClicks(amount, QStringLiteral("12.5x"));
        EXPECT_EQ(amount->text(), QStringLiteral("12.5"));
        form->cmdOK->click();
    });
    w->tbToolBar_ButtonClick(QStringLiteral("Lend"));
    QTest::keyClicks(w->txtRedrBarCode, QStringLiteral("R0000013"));
    // Return loads the reader, and both queued scripts run from here.
    QTest::keyClick(w->txtRedrBarCode, Qt::Key_Return);
    QApplication::processEvents();

    EXPECT_EQ(platform::seam::shownDialogs().size(), 2) << boxes();
    EXPECT_TRUE(inTransactionWhenShown == false) << "the list's load ended the reader transaction";
    EXPECT_TRUE(lockWhileShown.isEmpty()) << qPrintable(lockWhileShown);
    // The order of rows in the grid is not part of the test; sorting puts 损 before 违 whichever
    // came first.
    typesShown.sort();
    EXPECT_EQ(typesShown, (QStringList{QStringLiteral("损坏书刊|20.00"), QStringLiteral("违反阅览规则|12.50")}));
    EXPECT_FALSE(frmVoltFine::exists());
    // Both rows stay in the table after the settlement, each with its own amount and the flag 0.
    EXPECT_EQ(scalar("select string_agg(volt_code || ':' || real_fine_amt || ':' || volt_deal_flag, ',' order by volt_code) "
                     "from reader_volt_lst where cert_id='D0013'"),
              QStringLiteral("01:20.00:0,04:12.50:0"));
    // The payment is booked as one sum for both violations, 20.00 + 12.50.
    EXPECT_EQ(scalar("select payment_item || ':' || payment_type || ':' || payment_money from deposit_account_lst "
                     "where cert_id='D0013'"),
              QStringLiteral("2:0:32.50"));
    EXPECT_EQ(scalar("select volt_flag from reader where cert_id='D0013'"), QStringLiteral("0"));
    EXPECT_FALSE(basLibCommon::gblnInTrans);
}

// Return A's copy, read B, lend mode, the fine command, then the violation command: both act on A, the
// list holds A's current card, and a deletion waits for A's card row, not B's.
TEST_F(VoltWindow, FineCommandsAfterAReturnActOnItsReaderAndHisCard)
{
    setRights({"4000", "4001", "4002", "4003", "4004", "4043", "4044", "4045", "4046", "4047", "4048", "4050"});
    // With these at 0 neither the return nor the reading of B brings up the list, so its script
    // can be queued just before the command that opens it.
    basZE1Main::gintDealVolt = 0;
    basZE1Main::gintRetFine = 0;
    // D0073 (a penalty of 4.00 due) has 10000001 on loan since yesterday
    const QString lent = day(-1) + QStringLiteral("09:00:00");
    // The signature is computed from the same lend date and property number as the row holds, so
    // both must use the one string in lent.
    exec("insert into lend_lst (prop_no, cert_id, lend_date, norm_ret_date, rule_no_f, lend_flag, resp_wkr) values "
         "('P0000001', 'D0073', '" + lent + "', '" + day(20) + "', '0000000001', '"
         + basLTMore::LendSignature(lent, QStringLiteral("P0000001")) + "', '0001')");
    exec("insert into lend_hist (cert_id_f, prop_no_f, lend_date, rule_no_f, resp_wkr) values "
         "('D0073', 'P0000001', '" + lent + "', '0000000001', '0001')");
    // The copy's own flag has to agree with the loan rows for the return to find a copy that is
    // out.
    exec("update item set book_lend_flag = '1' where prop_no = 'P0000001'");

    const auto enter = [](QLineEdit *box, const QString &text) {
        box->setFocus();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
        QApplication::processEvents();
    };
    w->cmdBar_ItemClick(QStringLiteral("mnuRet"));
    enter(w->txtRetBookBarCode, QStringLiteral("10000001"));
    // Everything after this depends on A's return having gone through, so the test stops here if
    // it did not.
    ASSERT_EQ(scalar("select count(*) from lend_lst where prop_no = 'P0000001'"), QStringLiteral("0")) << boxes();
    w->cmdBar_ItemClick(QStringLiteral("mnuLend"));
    enter(w->txtRedrBarCode, QStringLiteral("R0000001"));
    // B is now the reader last read; the commands below must still go to A.
    ASSERT_EQ(basZE1Main::gstrSeekRedrCertId, QStringLiteral("R0000001")) << boxes();
    w->cmdBar_ItemClick(QStringLiteral("mnuLend"));
    w->cmdBar_ItemClick(QStringLiteral("mnuRetFineDeal"));

    QString title, card, afterHeldA, afterHeldB;
    // another desk holds the card row while the row is deleted; it lets go after 300 ms
    const auto deleteWhileHeld = [&](frmVoltFine *list, const QString &heldCard) {
        PGconn *other = otherDesk();
        EXPECT_EQ(testsupport::runOn(other, "begin; select 1 from reader_cert where redr_cert_id = '" + heldCard
                                                + "' for update"),
                  QString());
        // The deletion runs on this thread, so the lock has to be released from another. Until the
        // join only that thread uses the connection, as libpq does not allow two threads on one
        // PGconn at once.
        std::thread release([other] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            testsupport::runOn(other, QStringLiteral("commit"));
        });
        list->spdVolt->setRowSelected(1, true);
        list->spdVolt_Click(1, 1);
        platform::seam::queueBoxAnswer(1);
        list->cmdCancelVolt_Click();
        // Joined before the lambda ends: destroying a running std::thread would terminate the
        // program, and the next call needs the connection again.
        release.join();
    };
    platform::seam::queueDialog([&](QDialog *d) {
        auto *list = static_cast<frmVoltFine *>(d);
        title = list->windowTitle();
        card = list->m_redr_cert_id;
        // A's card comes first because that deletion must fail and leave the row; the second try,
        // with B's card held, then has something to delete.
        deleteWhileHeld(list, QStringLiteral("R8000073"));
        afterHeldA = scalar("select string_agg(volt_deal_flag, ',') from reader_volt_lst where cert_id = 'D0073'");
        deleteWhileHeld(list, QStringLiteral("R0000001"));
        // string_agg over no rows gives null, so "-" stands for a violation that is gone.
        afterHeldB = scalar("select coalesce(string_agg(volt_deal_flag, ','), '-') from reader_volt_lst "
                            "where cert_id = 'D0073'");
        d->reject();
    });
    w->cmdBar_ItemClick(QStringLiteral("mnuRetVoltDeal"));

    EXPECT_TRUE(title.contains(QStringLiteral("D0073"))) << qPrintable(title);
    EXPECT_EQ(card, QStringLiteral("R8000073"));
    EXPECT_EQ(afterHeldA, QStringLiteral("2")) << "A's card row held elsewhere stops the deletion";
    EXPECT_EQ(afterHeldB, QStringLiteral("-")) << "B's card row held elsewhere does not";
    EXPECT_TRUE(testsupport::boxTexts().contains(QStringLiteral("该记录已经被锁定!"))) << boxes();
    EXPECT_FALSE(basLibCommon::gblnInTrans);
}

// A reader on screen without a valid card: the violation command lists him with no card, and a deletion
// locks his reader row instead, waits for another desk that holds it, and refuses when he is gone.
TEST_F(VoltWindow, ADeletionForAReaderWithoutAValidCardLocksHisReaderRow)
{
    setRights({"4000", "4001", "4002", "4003", "4004", "4043", "4044", "4045", "4046", "4047", "4048", "4050"});
    basZE1Main::gintDealVolt = 0;
    // D0073: a penalty of 4.00 and a second one; his only card cancelled
    exec("insert into reader_volt_lst (cert_id, punish_date, volt_code, real_fine_amt, volt_deal_flag, resp_wkr) "
         "values ('D0073', '" + day(-2) + "09:00:00', '04', 3.00, '2', '0001')");
    exec("update reader_cert set cert_flag = '0' where cert_id = 'D0073'");
    // Makes him the current reader directly, since there is no valid card to read.
    basZE1Main::gstrCurCertId = QStringLiteral("D0073");
    const auto voltRows = [this] {
        return scalar("select count(*) from reader_volt_lst where cert_id = 'D0073'");
    };

    // A mark no card has, so the empty string expected at the end can only come from the script.
    QString card = QStringLiteral("?");
    // One deletion attempt: before sets the scene, after cleans up, box is the message expected
    // (empty for no check) and rowsLeft the count of his violations afterwards.
    struct Step {
        const char *name;
        std::function<void()> before;
        std::function<void()> after;
        const char *box;
        const char *rowsLeft;
    };
    PGconn *other = otherDesk();
    // Lives outside the steps because one lambda starts it and another joins it.
    std::thread release;
    // The steps build on each other: two violations stay two while the row is held, drop to one
    // when it is free, and stay one when the reader is gone.
    const Step steps[] = {
        {"his reader row held by another desk",
         [&] {
             EXPECT_EQ(testsupport::runOn(other, "begin; select 1 from reader where cert_id = 'D0073' for update"), QString());
             release = std::thread([other] {
                 std::this_thread::sleep_for(std::chrono::milliseconds(300));
                 testsupport::runOn(other, QStringLiteral("commit"));
             });
         },
         [&] { release.join(); }, "该记录已经被锁定!", "2"},
        {"his reader row free", [] {}, [] {}, "", "1"},
        {"he is gone meanwhile",
         [&] { exec("delete from reader_cert where cert_id = 'D0073'; delete from reader where cert_id = 'D0073'"); },
         [] {}, "读者记录不存在: D0073", "1"},
    };
    platform::seam::queueDialog([&](QDialog *d) {
        auto *list = static_cast<frmVoltFine *>(d);
        card = list->m_redr_cert_id;
        for (const Step &s : steps) {
            SCOPED_TRACE(s.name);
            ASSERT_GE(list->spdVolt->maxRows(), 1);
            // Drops the boxes of the step before, so a message found below belongs to this one.
            platform::seam::clear();
            s.before();
            list->spdVolt->setRowSelected(1, true);
            list->spdVolt_Click(1, 1);
            platform::seam::queueBoxAnswer(1);  // QCM003
            list->cmdCancelVolt->click();
            s.after();
            if (*s.box)
                EXPECT_TRUE(testsupport::boxTexts().contains(QString::fromUtf8(s.box))) << boxes();
            EXPECT_EQ(voltRows(), QString::fromLatin1(s.rowsLeft));
            // Refused or done, a deletion must not leave its transaction open.
            EXPECT_FALSE(basLibCommon::gblnInTrans);
        }
        list->cmdCancel->click();
    });
    w->cmdBar_ItemClick(QStringLiteral("mnuRetVoltDeal"));
    EXPECT_EQ(card, QString()) << "the list was shown, with no valid card to lock";
}
