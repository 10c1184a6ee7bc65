// The desk at work while one of its handlers runs: the lend delay waits for the fine dialog a command
// opened, and a command that comes while a lend waits for the universal-card server is refused.
#include "programfixture.h"
#include "press.h"

#include "desk/deskglobals.h"
#include "platform/sound.h"
#include "readerid/universalcard.h"
#include "runtime/basLibCommon.h"
#include "unicardserver.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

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


// A double click on the loan list while a lend waits for the universal-card server opens no temporary
// extension over the half-made loan: it beeps and does nothing, and the loan is whole.
TEST_F(DeskBusy, DoubleClickOnTheLoanListWhileALendWaitsDoesNothing)
{
    testsupport::UnicardServer server(QStringLiteral("accept"), {}, {QStringLiteral("--delay"), QStringLiteral("2")});
    ASSERT_TRUE(server.running());
    lendBySql(QStringLiteral("10000101"), QLatin1String(kFineReader), -3, 20, QStringLiteral("0000000001"));
    start();
    if (HasFatalFailure())
        return;
    scan(box("txtRedrBarCode"), QLatin1String(kFineReaderCard));
    ASSERT_EQ(basZE1Main::gstrCurCertId, kFineReader) << shown();
    ASSERT_GE(w->vsLend->rows(), 2) << "his loan is listed";
    // his loans go to the universal-card server, which answers after two seconds
    basZE1Main::gstrGeneralUrl = server.baseUrl();
    basZE1Main::gstrGeneralLibCode = QStringLiteral("LIB01");
    basZE1Main::gintGeneralRedr = -1;
    const QString copy = QStringLiteral("10000001");

    bool duringTheLend = false;
    int beepsBefore = 0, beepsAfter = 0;
    QStringList opened;
    QTimer::singleShot(500, w, [&] {
        duringTheLend = basLibCommon::gblnInTrans;
        beepsBefore = platform::beepCount();
        testsupport::doubleClickCell(*w->vsLend, 1, 1);
        beepsAfter = platform::beepCount();
        opened = platform::seam::shownDialogs();
    });
    platform::seam::clear();
    scan(box("txtLendBookBarCode"), copy);
    basZE1Main::gstrGeneralUrl.clear();
    basZE1Main::gintGeneralRedr = 0;

    ASSERT_TRUE(duringTheLend) << "the click came while the lend's transaction was open; " << shown();
    EXPECT_TRUE(opened.isEmpty()) << qPrintable(opened.join(u','));
    EXPECT_GT(beepsAfter, beepsBefore);
    EXPECT_EQ(loansOf(copy), 1) << shown();
    EXPECT_FALSE(basLibCommon::gblnInTrans);
}
}
