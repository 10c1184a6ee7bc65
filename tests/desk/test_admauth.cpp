// The supervisor override dialog.
#include "dbfixture.h"
#include "imecommit.h"
#include "modalscript.h"
#include "desk/frmAdmAuth.h"
#include "desk/login.h"
#include "platform/sound.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

using namespace basLibCommon;

namespace {
// Drives the supervisor override dialog through its public widgets and flags against a test
// database. A test takes the shared frmAdmAuth instance and either shows it directly or queues a
// lambda that plays the supervisor, then calls platform::runModal, which runs the lambda while the
// dialog is up. m_blnAdmAuth carries the grant and m_blnCheckAdmAuth the override mode, which
// cancelling switches off; tests that depend on their starting values set them before the dialog
// opens. The seam records the message boxes shown, so it is cleared before a count or text of them
// is judged.
class AdmAuth : public testsupport::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Drops any instance an earlier test left, so that the first instance() call here starts
        // with both flags false and no old text.
        frmAdmAuth::unload();
        platform::seam::clear();
        // Showing the dialog fills the number box from this, so a test that types only a password
        // is authorising as 0002.
        gstrWkrNo = QStringLiteral("0002");
    }
    void TearDown() override
    {
        frmAdmAuth::unload();
        DbTest::TearDown();
    }
    // Reads the wording from the message table, so the expectations follow the database instead of
    // repeating the text here.
    QString message(const char *id)
    {
        return scalar(QStringLiteral("select msg_content from msg_mst where msg_id = '%1'").arg(QString::fromLatin1(id)));
    }
};
}

TEST_F(AdmAuth, OpensForTheLoggedInWorkerWithOkDisabled)
{
    frmAdmAuth *dlg = frmAdmAuth::instance();
    EXPECT_FALSE(dlg->m_blnAdmAuth);
    EXPECT_FALSE(dlg->m_blnCheckAdmAuth);
    // Put in before show() on purpose: the box must be empty and 确认 disabled afterwards, which
    // proves that showing clears an old password.
    dlg->txtPassword->setText(QStringLiteral("left over"));
    dlg->show();
    EXPECT_EQ(dlg->txtUserID->text(), QStringLiteral("0002"));
    EXPECT_TRUE(dlg->txtPassword->text().isEmpty());
    EXPECT_FALSE(dlg->cmdOK->isEnabled());
    // Typed key by key to show that the button follows the content of the box: one character
    // enables it, and deleting that character disables it again.
    QTest::keyClicks(dlg->txtPassword, QStringLiteral("x"));
    EXPECT_TRUE(dlg->cmdOK->isEnabled());
    QTest::keyClick(dlg->txtPassword, Qt::Key_Backspace);
    EXPECT_FALSE(dlg->cmdOK->isEnabled());
    dlg->hide();
}

TEST_F(AdmAuth, WhoMayAuthorise)
{
    exec(QStringLiteral("update lib_worker set code2 = NULL where wkr_no = '0005'"));
    // message is the id of the box a refusal shows, and null for a grant, where no box may appear.
    // A refused worker leaves the cursor in the number box, a wrong password in the password box.
    struct Case {
        const char *worker, *password;
        bool granted;
        const char *message;
        const char *focus = "";  // the box a refusal leaves the cursor in
    } cases[] = {
        {"0002", "2222", true, nullptr},
        {" 0002 ", "2222", true, nullptr},   // tidied when the box is left
        {"ROOT", "ROOT", true, nullptr},     // letter case ignored
        {"0005", "5555", true, nullptr},     // an empty code2 does not bar
        {"0001", "1111", false, "ECM508", "txtUserID"},
        {"0099", "x", false, "ECM500", "txtUserID"},
        {"0004", "4444", false, "ECM501", "txtUserID"},
        {"0002", "2223", false, "ECM502", "txtPassword"},
    };
    for (const auto &c : cases) {
        frmAdmAuth *dlg = frmAdmAuth::instance();
        // The flags start opposite to what is to be proved: a grant has to set m_blnAdmAuth, and a
        // cancel has to clear m_blnCheckAdmAuth.
        dlg->m_blnAdmAuth = false;
        dlg->m_blnCheckAdmAuth = true;
        platform::seam::clear();
        bool shownAfterOk = false;
        QString focus;
        // Queued before runModal, which does not return until the dialog closes. The captures by
        // reference hold because the lambda runs within this round of the loop.
        platform::seam::queueDialog([&](QDialog *d) {
            auto *w = static_cast<frmAdmAuth *>(d);
            w->txtUserID->setText(QString::fromLatin1(c.worker));
            w->txtPassword->setText(QString::fromLatin1(c.password));
            QTest::mouseClick(w->cmdOK, Qt::LeftButton);
            shownAfterOk = w->isVisible();
            focus = w->focusWidget() ? w->focusWidget()->objectName() : QString();
            // A refusal leaves the dialog up, so it must be cancelled here or runModal would not
            // return. Visibility and focus are read first, since cancelling changes them.
            if (shownAfterOk)
                w->cmdCancel_Click();
        });
        platform::runModal(dlg);
        // For 0002 with 2222 the dialog closes on OK and both flags end true; for 0002 with 2223
        // it stays up, is cancelled, and both end false.
        EXPECT_EQ(dlg->m_blnAdmAuth, c.granted) << c.worker;
        EXPECT_EQ(shownAfterOk, !c.granted) << c.worker;
        EXPECT_EQ(dlg->m_blnCheckAdmAuth, c.granted) << c.worker;  // cancel switches override mode off
        if (c.message) {
            EXPECT_EQ(testsupport::lastBoxText(), message(c.message)) << c.worker;
            EXPECT_EQ(focus, QLatin1String(c.focus)) << c.worker;
        }
        else
            EXPECT_TRUE(platform::seam::shownBoxes().isEmpty()) << c.worker;
    }
}

TEST_F(AdmAuth, DigestsAreAcceptedWhenTheLoginUsesThem)
{
    exec(QStringLiteral("update sys_comm_para set sys_para_value = '1' where sys_para_code = '74'"));
    // Has to follow the update above, because the parameters are loaded from the table here.
    ASSERT_EQ(LoadMsgAndSysPara(), 0);
    // The digest is made from "boss" while "Boss" is entered below, so letter case must not matter
    // on this path either.
    exec(QStringLiteral("update lib_worker set password = '%1' where wkr_no = '0002'").arg(LoginDigest(QStringLiteral("boss"))));
    frmAdmAuth *dlg = frmAdmAuth::instance();
    dlg->show();
    // Set after show(), which empties the password box.
    dlg->txtPassword->setText(QStringLiteral("Boss"));
    dlg->cmdOK_Click();
    EXPECT_TRUE(dlg->m_blnAdmAuth);
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(AdmAuth, ReasonIsReadableInTheTooltip)
{
    frmAdmAuth *dlg = frmAdmAuth::instance();
    dlg->lblMessage->setText(QStringLiteral("读者借书数量已达到上限，是否越权处理？"));
    dlg->show();
    QTest::mouseMove(dlg->lblMessage);
    EXPECT_EQ(dlg->lblMessage->toolTip(), dlg->lblMessage->text());
    dlg->hide();
}

TEST_F(AdmAuth, EveryWayOfCancellingClearsBothFlags)
{
    const struct {
        const char *name;
        std::function<void(frmAdmAuth *)> leave;
    } ways[] = {
        {"Cancel button", [](frmAdmAuth *w) { QTest::mouseClick(w->cmdCancel, Qt::LeftButton); }},
        {"Escape", [](frmAdmAuth *w) { QTest::keyClick(w->txtPassword, Qt::Key_Escape); }},
        {"close box", [](frmAdmAuth *w) { w->close(); }},
    };
    for (const auto &way : ways) {
        frmAdmAuth *dlg = frmAdmAuth::instance();
        // Both flags start true, so a way of leaving that forgets one of them is caught, and a
        // grant already given is seen to be withdrawn.
        dlg->m_blnAdmAuth = true;
        dlg->m_blnCheckAdmAuth = true;
        bool closed = false;
        platform::seam::queueDialog([&](QDialog *d) {
            way.leave(static_cast<frmAdmAuth *>(d));
            closed = !d->isVisible();
        });
        platform::runModal(dlg);
        EXPECT_TRUE(closed) << way.name;
        EXPECT_FALSE(dlg->m_blnAdmAuth) << way.name;
        EXPECT_FALSE(dlg->m_blnCheckAdmAuth) << way.name;
    }
}

// 确认 is the dialog's default: Enter in the password box confirms. A code scanned into the box by
// mistake is a wrong password: "ECM502" and a beep, and the dialog stays up for the right one.
TEST_F(AdmAuth, EnterInThePasswordBoxConfirms)
{
    frmAdmAuth *dlg = frmAdmAuth::instance();
    dlg->m_blnCheckAdmAuth = true;
    bool upAfterScan = false;
    QStringList boxesAfterScan;
    int beepsAfterScan = 0;
    platform::seam::queueDialog([&](QDialog *d) {
        auto *w = static_cast<frmAdmAuth *>(d);
        // Reset inside the dialog, so that the beeps counted are those of the scanned code.
        platform::resetSoundLog();
        QTest::keyClicks(w->txtPassword, QStringLiteral("10000001"));
        QTest::keyClick(w->txtPassword, Qt::Key_Return);
        // Text, boxes and beeps are captured before the second try, whose Enter closes the dialog.
        upAfterScan = w->isVisible();
        boxesAfterScan = testsupport::boxTexts();
        beepsAfterScan = platform::beepCount();
        // Any digits still in the box would stand before 2222 and make the right password wrong.
        w->txtPassword->clear();
        QTest::keyClicks(w->txtPassword, QStringLiteral("2222"));
        QTest::keyClick(w->txtPassword, Qt::Key_Return);
    });
    platform::runModal(dlg);
    EXPECT_TRUE(upAfterScan);
    EXPECT_EQ(boxesAfterScan, QStringList{message("ECM502")});
    EXPECT_GT(beepsAfterScan, 0);
    EXPECT_TRUE(dlg->m_blnAdmAuth);
    // Accepted shows that Enter confirmed the dialog, not merely that it was hidden.
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
}

// The number is tidied as soon as its box is left, by Tab or by a click into the password box, so
// the supervisor sees the number that will be checked before he confirms.
TEST_F(AdmAuth, WorkerNumberIsTidiedWhenItsBoxIsLeft)
{
    const struct {
        const char *name;
        std::function<void(frmAdmAuth *)> leave;
    } ways[] = {
        {"Tab", [](frmAdmAuth *w) { QTest::keyClick(w->txtUserID, Qt::Key_Tab); }},
        {"click", [](frmAdmAuth *w) { QTest::mouseClick(w->txtPassword, Qt::LeftButton); }},
    };
    for (const auto &way : ways) {
        frmAdmAuth *dlg = frmAdmAuth::instance();
        dlg->m_blnAdmAuth = false;
        dlg->m_blnCheckAdmAuth = true;
        QString afterLeaving, focusAfterLeaving;
        platform::seam::queueDialog([&](QDialog *d) {
            auto *w = static_cast<frmAdmAuth *>(d);
            // QApplication::focusWidget() below reports focus in the active window only, so the
            // dialog is made active first.
            QApplication::setActiveWindow(w);
            w->txtUserID->setFocus();
            // The box already holds the logged-in worker's number; selecting it lets the typed
            // text replace it instead of joining it.
            w->txtUserID->selectAll();
            QTest::keyClicks(w->txtUserID, QStringLiteral(" root "));
            way.leave(w);
            // Read before the password is typed: " root " must already have become "ROOT" by
            // leaving the box, not by confirming.
            afterLeaving = w->txtUserID->text();
            focusAfterLeaving = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            QTest::keyClicks(w->txtPassword, QStringLiteral("root"));
            QTest::keyClick(w->txtPassword, Qt::Key_Return);
        });
        platform::runModal(dlg);
        EXPECT_EQ(focusAfterLeaving, QStringLiteral("txtPassword")) << way.name;
        EXPECT_EQ(afterLeaving, QStringLiteral("ROOT")) << way.name;
        EXPECT_TRUE(dlg->m_blnAdmAuth) << way.name;
    }
}

// The supervisor's number is a code, as the login's worker box: it takes no input method, and a number
// the method commits all the same (letters or digits) reaches the box whole and is granted.
TEST_F(AdmAuth, TheSupervisorsNumberTakesNoInputMethod)
{
    const struct {
        const char *worker, *password;
    } cases[] = {{"ROOT", "ROOT"}, {"0002", "2222"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.worker);
        frmAdmAuth *dlg = frmAdmAuth::instance();
        dlg->m_blnAdmAuth = false;
        dlg->m_blnCheckAdmAuth = true;
        platform::seam::clear();
        // Starts true, so the check after the dialog fails unless the focused box really was asked
        // and said no.
        bool takes = true;
        QString arrived;
        platform::seam::queueDialog([&](QDialog *d) {
            auto *w = static_cast<frmAdmAuth *>(d);
            QApplication::setActiveWindow(w);
            // Removes the number filled in on showing, so that what arrives is the committed text
            // alone.
            w->txtUserID->clear();
            w->txtUserID->setFocus();
            // Lets the focus change be delivered before the focus object is checked, as the commit
            // below is meant for the number box.
            QApplication::processEvents();
            ASSERT_EQ(QGuiApplication::focusObject(), w->txtUserID);
            takes = testsupport::focusTakesInputMethod();
            testsupport::imeCommit(QString::fromLatin1(c.worker));
            arrived = w->txtUserID->text();
            w->txtPassword->setText(QString::fromLatin1(c.password));
            QTest::mouseClick(w->cmdOK, Qt::LeftButton);
            if (w->isVisible())
                w->cmdCancel_Click();
        });
        platform::runModal(dlg);
        EXPECT_FALSE(takes);
        EXPECT_EQ(arrived, QString::fromLatin1(c.worker));
        EXPECT_TRUE(dlg->m_blnAdmAuth);
    }
}
