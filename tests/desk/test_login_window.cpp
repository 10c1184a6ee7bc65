// The login window: the login button's whole procedure, the forced password change, re-login and
// the keyboard rules of its boxes.
#include "dbfixture.h"
#include "imecommit.h"
#include "modalscript.h"
#include "resetseams.h"
#include "desk/basZE1Main.h"
#include "desk/upcalls.h"
#include "desk/frmCircLogo.h"
#include "desk/frmCircMain.h"
#include "desk/seams.h"
#include "desk/login.h"
#include "runtime/basCodeFunc.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace basLibCommon;

namespace {
// Drives the real login form against the test database. The two desk hooks are replaced by
// counters, so a test can tell whether a login prepared the desk and whether it gave it the focus.
class LoginWindow : public testsupport::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        qputenv("ZOVI_CLIENTNAME", "ZOVIDESK");
        SetCommandLine(QStringLiteral("-t"));
        platform::seam::clear();
        frmCircLogo::unload();
        // Emptied so that a test finding locations afterwards knows the login loaded them.
        basCodeFunc::gvarLocation = QueryResult();
        frmCircMain::instance();
        testsupport::ResetSeams();
        // Both hooks capture this fixture, so TearDown has to reset them before it is destroyed.
        // They are installed after the reset of the seams, not before it.
        desk::Seams().InitializeDesk = [this] { ++m_initialized; };
        desk::Seams().InitDeskFocus = [this] { ++m_focused; };
        gblnDlgOK = false;
    }
    void TearDown() override
    {
        upcalls::Reset();
        testsupport::ResetSeams();
        frmCircLogo::unload();
        frmCircMain::unload();
        // No event loop runs between tests, so the objects waiting for deferred deletion are
        // deleted here, before the database fixture is taken down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetCommandLine(QString());
        qunsetenv("ZOVI_CLIENTNAME");
        DbTest::TearDown();
    }
    // Returns the form in login mode with both boxes filled, neither shown nor submitted. The
    // caller shows it where focus or visibility matters.
    frmCircLogo *loginPanel(const char *worker, const char *password)
    {
        frmCircLogo *logo = frmCircLogo::instance();
        logo->SetMode(QStringLiteral("登录"));
        logo->setWorker(QString::fromLatin1(worker));
        logo->setPassword(QString::fromLatin1(password));
        return logo;
    }
    void setPara(const char *code, const char *value)
    {
        exec(QStringLiteral("update sys_comm_para set sys_para_value = '%1' where sys_para_code = '%2'")
                 .arg(QString::fromLatin1(value), QString::fromLatin1(code)));
        ASSERT_EQ(LoadMsgAndSysPara(), 0);
    }
    QString message(const char *id)
    {
        return scalar(QStringLiteral("select msg_content from msg_mst where msg_id = '%1'").arg(QString::fromLatin1(id)));
    }
    int m_initialized = 0;
    int m_focused = 0;
};
}

// The whole path of a good login: the form unloads itself, the main window appears, the desk is
// initialised and focused once, and one operation log entry names the workstation and its
// location. The blank before 0001 must not reach the worker global.
TEST_F(LoginWindow, SuccessfulLoginHandsOverToTheMainWindow)
{
    frmCircLogo *logo = loginPanel(" 0001", "1111");
    logo->show();
    logo->cmdLogin_Click();
    EXPECT_TRUE(platform::seam::shownBoxes().isEmpty()) << qPrintable(testsupport::lastBoxText());
    EXPECT_TRUE(gblnDlgOK);
    EXPECT_FALSE(frmCircLogo::exists());
    // The form is already unloaded but its pointer is still read here and for the status log. That
    // works only while unload() leaves the object alive until the deferred deletions in TearDown.
    EXPECT_FALSE(logo->isVisible());
    EXPECT_TRUE(frmCircMain::instance()->isVisible());
    EXPECT_EQ(gobjMainForm.data(), frmCircMain::instance());
    EXPECT_EQ(m_initialized, 1);
    EXPECT_EQ(m_focused, 1);
    EXPECT_EQ(gstrWkrNo, QStringLiteral("0001"));
    EXPECT_EQ(gstrLoginTime.size(), 18);
    EXPECT_GT(basCodeFunc::gvarLocation.recordCount(), 0);
    EXPECT_GT(basCodeFunc::gvarOperLoca.recordCount(), 0);
    EXPECT_EQ(logo->m_statusLog,
              (QStringList{"正在登录...", "用户成功登录，初始化代码数据...", "初始化主窗体..."}));
    EXPECT_EQ(scalar(QStringLiteral("select data1 || '/' || computer || '/' || location_name from log_detl "
                                    "where log_type = '60042' and wkr_no = '0001'")),
              QStringLiteral("zovi/ZOVIDESK/") + basCodeFunc::GetLocationName(QStringLiteral("L01")));
}

// The cursor goes where the worker can correct something: to the worker box when the right 4000 is
// missing, to the password box when the password is wrong. Neither refusal may initialise the
// desk.
TEST_F(LoginWindow, RefusalsKeepTheWindowWithTheFocusWhereItHelps)
{
    frmCircLogo *logo = loginPanel("0003", "3333");  // no right 4000
    logo->cmdLogin_Click();
    // The message holds the placeholder %S, which the login fills with the number of the missing
    // right.
    EXPECT_EQ(testsupport::lastBoxText(), message("ECM504").replace(QStringLiteral("%S"), QStringLiteral("4000")));
    EXPECT_EQ(logo->focusWidget(), logo->cboUser);
    EXPECT_EQ(logo->m_statusLog.last(), QStringLiteral("用户登录"));
    EXPECT_TRUE(frmCircLogo::exists());
    EXPECT_FALSE(gblnDlgOK);

    platform::seam::clear();
    logo->setWorker(QStringLiteral("0001"));
    logo->setPassword(QStringLiteral("wrong"));
    logo->cmdLogin_Click();
    EXPECT_EQ(testsupport::lastBoxText(), message("ECM502"));
    EXPECT_EQ(logo->focusWidget(), logo->txtPwd);
    EXPECT_EQ(m_initialized, 0);
}

TEST_F(LoginWindow, WorkstationThatIsNoCirculationDeskEndsTheProgramExceptForRoot)
{
    qputenv("ZOVI_CLIENTNAME", "CATALOG01");
    // This row lets 0001 work at CATALOG01, so the login gets past the worker's own workstation
    // check and is stopped by the desk check instead.
    exec(QStringLiteral("insert into user_comp_lst (wkr_no, comp_name) values ('0001', 'CATALOG01')"));
    frmCircLogo *logo = loginPanel("0001", "1111");
    // Under test the end of the program arrives as an exception, so the case can go on after it.
    EXPECT_THROW(logo->cmdLogin_Click(), ProgramEnded);
    EXPECT_EQ(testsupport::lastBoxText(), message("ILT003"));
    // The exception left the form loaded, and the ROOT login should start with a fresh one.
    frmCircLogo::unload();

    platform::seam::clear();
    logo = loginPanel("ROOT", "root");
    logo->cmdLogin_Click();
    EXPECT_TRUE(gblnDlgOK);
    EXPECT_EQ(gstrCurLoca, QStringLiteral("99999"));
}

// The client name is upper-cased before it is looked up, while both tables hold it in lower case
// here. The lookups must therefore ignore case, or a workstation stored this way could not log in.
TEST_F(LoginWindow, WorkstationNamesStoredInLowerCaseStillServe)
{
    qputenv("ZOVI_CLIENTNAME", "smalldesk");
    exec(QStringLiteral("insert into loca_comp_lst (comp_name, location) values ('smalldesk', 'L01')"));
    exec(QStringLiteral("insert into user_comp_lst (wkr_no, comp_name) values ('0001', 'smalldesk')"));
    loginPanel("0001", "1111")->cmdLogin_Click();
    EXPECT_TRUE(gblnDlgOK) << qPrintable(testsupport::lastBoxText());
}

// The password 1111 is correct but has four characters and no letter, so the form turns to the
// change panel instead of refusing. Saving abc123, six characters with letters and digits, returns
// to the login panel with the password filled in. The worker still has to press login again.
TEST_F(LoginWindow, PasswordAgainstThePolicyForcesAChange)
{
    setPara("73", "01106");
    frmCircLogo *logo = loginPanel("0001", "1111");
    logo->cmdLogin_Click();
    EXPECT_EQ(logo->mode(), QStringLiteral("修改密码"));
    EXPECT_EQ(logo->lblStatus->text(), QStringLiteral("请重新设置密码，长度不少于6位,包含字母、数字"));
    // The demand is shown in red, which sets it apart from an ordinary status text.
    EXPECT_TRUE(logo->lblStatus->styleSheet().contains(QStringLiteral("255, 0, 0")));
    EXPECT_FALSE(gblnDlgOK);

    logo->txtNewPwd->setText(QStringLiteral("abc123"));
    logo->txtPwdConfirm->setText(QStringLiteral("abc123"));
    logo->cmdSave_Click();
    EXPECT_EQ(logo->mode(), QStringLiteral("登录"));
    EXPECT_EQ(logo->txtPwd->text(), QStringLiteral("abc123"));
    EXPECT_TRUE(logo->txtNewPwd->text().isEmpty());
    logo->cmdLogin_Click();
    EXPECT_TRUE(gblnDlgOK);
    EXPECT_EQ(scalar(QStringLiteral("select password from lib_worker where wkr_no = '0001'")), QStringLiteral("abc123"));
}

// A new password is stored without its ASCII blanks around it, but a full-width blank at its end is
// part of it: the login box is refilled with what was stored, and the next login succeeds.
TEST_F(LoginWindow, ANewPasswordEndingInAFullWidthBlankLogsIn)
{
    // The policy rejects 1111, which is what brings up the change panel for this test.
    setPara("73", "01106");
    frmCircLogo *logo = loginPanel("0001", "1111");
    logo->cmdLogin_Click();
    ASSERT_EQ(logo->mode(), QStringLiteral("修改密码"));
    // One ASCII blank at each end and a full-width blank before the last one. QString::trimmed()
    // would strip the full-width blank too, so the form cannot use it here: the stored text would
    // be shorter than the one expected below.
    const QString typed = QStringLiteral(" abc123\u3000 ");
    for (QLineEdit *box : {logo->txtNewPwd, logo->txtPwdConfirm}) {
        box->setFocus();
        // each character as a keyboard (or an input method) types it
        for (const QChar ch : typed)
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        // The box itself keeps the blanks; they are taken off when the password is saved.
        ASSERT_EQ(box->text(), typed);
    }
    QTest::mouseClick(logo->cmdSave, Qt::LeftButton);
    ASSERT_EQ(logo->mode(), QStringLiteral("登录")) << qPrintable(testsupport::lastBoxText());
    EXPECT_EQ(scalar(QStringLiteral("select password from lib_worker where wkr_no = '0001'")),
              QStringLiteral("abc123\u3000"));
    // The refill must equal the stored text exactly. With the typed text or a fully trimmed one in
    // the box, the login below would compare unequal.
    EXPECT_EQ(logo->txtPwd->text(), QStringLiteral("abc123\u3000"));
    platform::seam::clear();
    QTest::mouseClick(logo->cmdLogin, Qt::LeftButton);
    EXPECT_TRUE(gblnDlgOK) << qPrintable(testsupport::lastBoxText());
}

// F1 in the password box and the change link do the same thing. The worker must first prove the
// old password, and a wrong one counts towards the lock just as at login.
TEST_F(LoginWindow, ChangePasswordActionAndItsKey)
{
    frmCircLogo *logo = loginPanel("", "");
    QTest::keyClick(logo->txtPwd, Qt::Key_F1);
    // Asserted, since the next line takes the first element.
    ASSERT_EQ(platform::seam::shownBoxes().size(), 1);
    EXPECT_EQ(platform::seam::shownBoxes()[0].title, QStringLiteral("提示"));
    EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("请输入正确的名称以及口令！"));

    platform::seam::clear();
    logo->setWorker(QStringLiteral("0001"));
    logo->setPassword(QStringLiteral("bad"));
    QTest::keyClick(logo->txtPwd, Qt::Key_F1);
    EXPECT_EQ(testsupport::lastBoxText(), message("ECM502"));
    EXPECT_EQ(scalar(QStringLiteral("select error_count from login_log where wkr_no = '0001'")), QStringLiteral("1"));
    EXPECT_EQ(logo->mode(), QStringLiteral("登录"));

    logo->setPassword(QStringLiteral("1111"));
    logo->lblUpdate_Click();
    EXPECT_EQ(logo->mode(), QStringLiteral("修改密码"));
    // The form is not shown in this test, so isVisible() would be false for any of its labels.
    // isVisibleTo() tells whether this one was hidden itself.
    EXPECT_FALSE(logo->lblExit->isVisibleTo(logo));
    logo->cmdCancel_Click();
    EXPECT_EQ(logo->mode(), QStringLiteral("登录"));
}

TEST_F(LoginWindow, WorkerBoxStopsAtFourCharacters)
{
    frmCircLogo *logo = loginPanel("", "");
    QLineEdit *box = logo->cboUser->lineEdit();
    QWidget *keys = logo->cboUser;  // the box with the focus: the keys reach the combo box first
    // The fifth key is dropped, leaving 0001. Backspace then makes room, and the 9 gives 0009.
    QTest::keyClicks(keys, QStringLiteral("00012"));
    EXPECT_EQ(logo->cboUser->currentText(), QStringLiteral("0001"));
    QTest::keyClick(keys, Qt::Key_Backspace);
    QTest::keyClicks(keys, QStringLiteral("9"));
    EXPECT_EQ(logo->cboUser->currentText(), QStringLiteral("0009"));
    // a full box still deletes and is left by Tab
    box->setCursorPosition(0);
    // Deleting at the front gives 009, and the 1 typed there makes 1009. The limit is on the
    // length, not on the position of the cursor.
    QTest::keyClick(keys, Qt::Key_Delete);
    EXPECT_EQ(logo->cboUser->currentText(), QStringLiteral("009"));
    QTest::keyClicks(keys, QStringLiteral("1"));
    ASSERT_EQ(logo->cboUser->currentText(), QStringLiteral("1009"));
    logo->show();
    // Tab moves the focus only in an active window, so the form is shown and activated first.
    QApplication::setActiveWindow(logo);
    keys->setFocus();
    QTest::keyClick(keys, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), logo->txtPwd);
    // Typing replaces the selected four characters, so the limit must count what would remain. The
    // result is the single r.
    box->selectAll();
    QTest::keyClicks(keys, QStringLiteral("r"));
    EXPECT_EQ(logo->cboUser->currentText(), QStringLiteral("r"));
}

// A full worker box still takes the Ctrl keys of any box: after a refused login the worker selects the
// number, copies it, types over it and takes it back; a paste is typed in and stops at four characters.
TEST_F(LoginWindow, AFullWorkerBoxTakesCtrlKeys)
{
    frmCircLogo *logo = loginPanel("0001", "bad");
    logo->show();
    QApplication::setActiveWindow(logo);
    // The refused login brings the form to the state described above, with the number still in the
    // worker box.
    logo->cmdLogin_Click();
    ASSERT_EQ(testsupport::lastBoxText(), message("ECM502"));
    QWidget *keys = logo->cboUser;
    QLineEdit *box = logo->cboUser->lineEdit();
    keys->setFocus();
    box->setCursorPosition(4);
    // Emptied so that the 0001 found after Ctrl+C can have come only from this copy.
    QGuiApplication::clipboard()->clear();

    QTest::keyClick(keys, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(box->selectedText(), QStringLiteral("0001")) << "Ctrl+A selects the number";
    QTest::keyClick(keys, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("0001")) << "Ctrl+C copies it";
    // The first 0 replaces the selection and the other keys fill the box again, so typing over a
    // full box must not be blocked.
    QTest::keyClicks(keys, QStringLiteral("0002"));
    ASSERT_EQ(logo->cboUser->currentText(), QStringLiteral("0002"));
    // One Ctrl+Z brings back the whole old number, so the four typed characters have to form a
    // single undo step.
    QTest::keyClick(keys, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(logo->cboUser->currentText(), QStringLiteral("0001")) << "Ctrl+Z takes the typing back";

    // This drops the selection. The box is full again and a paste has nothing to replace, so no
    // character may go in.
    box->end(false);
    QGuiApplication::clipboard()->setText(QStringLiteral("0003"));
    QTest::keyClick(keys, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(logo->cboUser->currentText(), QStringLiteral("0001")) << "nothing pasted past four characters";
    box->selectAll();
    // Five digits and a line end over a selected number: the first four go in as 0004, the rest is
    // dropped.
    QGuiApplication::clipboard()->setText(QStringLiteral("00045\n"));
    QTest::keyClick(keys, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(logo->cboUser->currentText(), QStringLiteral("0004")) << "Ctrl+V over the selection";
}

// Worker numbers are codes: the worker box takes no input method, and text committed to it all the same
// is typed into its four characters as keys are.
TEST_F(LoginWindow, WorkerBoxTakesInputMethodTextAsTypedKeys)
{
    frmCircLogo *logo = loginPanel("", "");
    logo->show();
    QApplication::setActiveWindow(logo);
    logo->cboUser->setFocus();
    QApplication::processEvents();
    // The combo box has to be the focus object, otherwise the check for the input method would ask
    // some other widget.
    ASSERT_EQ(QGuiApplication::focusObject(), logo->cboUser);
    EXPECT_FALSE(testsupport::focusTakesInputMethod());
    // The full-width stop counts as one character like any key, so this text fills the box exactly
    // and is kept as committed.
    testsupport::imeCommit(QStringLiteral("12。5"), {QStringLiteral("12.5")});
    EXPECT_EQ(logo->cboUser->currentText(), QStringLiteral("12。5"));
    testsupport::imeCommit(QStringLiteral("书"), {QStringLiteral("s"), QStringLiteral("shu")});
    EXPECT_EQ(logo->cboUser->currentText(), QStringLiteral("12。5")) << "a fifth character went in";
    logo->cboUser->lineEdit()->selectAll();
    // Five full-width digits are cut to four and are not turned into ASCII ones.
    testsupport::imeCommit(QStringLiteral("１２００３"));
    EXPECT_EQ(logo->cboUser->currentText(), QStringLiteral("１２００"));
}

// Keys only, as at the desk: the cursor is in a box of every panel shown, and Escape on the
// change-password panel is its 取消, not the exit link that panel hides.
TEST_F(LoginWindow, KeysAloneGoFromPanelToPanel)
{
    frmCircLogo *logo = frmCircLogo::instance();
    // The form is shown with no panel first, so the change to the login panel must itself put the
    // cursor into the worker box.
    logo->SetMode(QString());  // the start-up's progress
    logo->show();
    QApplication::setActiveWindow(logo);
    logo->SetMode(QStringLiteral("登录"));
    // Both helpers look up the focused widget at each call, so the keys go where a person's would.
    // Without a focus the ASSERT leaves the helper instead of using a null pointer.
    auto typeInto = [](const QString &text) {
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClicks(QApplication::focusWidget(), text);
    };
    auto press = [](Qt::Key key) {
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), key);
    };
    typeInto(QStringLiteral("0001"));
    EXPECT_EQ(logo->cboUser->currentText(), QStringLiteral("0001"));
    // Enter in the worker box moves on to the password box, as the next typing shows.
    press(Qt::Key_Return);
    typeInto(QStringLiteral("1111"));
    EXPECT_EQ(logo->txtPwd->text(), QStringLiteral("1111"));
    press(Qt::Key_F1);
    ASSERT_EQ(logo->mode(), QStringLiteral("修改密码"));
    typeInto(QStringLiteral("abc"));
    EXPECT_EQ(logo->txtNewPwd->text(), QStringLiteral("abc"));
    platform::seam::queueBoxAnswer(2);  // were the exit question asked: stay
    press(Qt::Key_Escape);
    EXPECT_TRUE(platform::seam::shownBoxes().isEmpty()) << qPrintable(testsupport::lastBoxText());
    EXPECT_EQ(logo->mode(), QStringLiteral("登录"));
    // Cancelling puts the cursor back at the start of the login panel.
    EXPECT_EQ(QApplication::focusWidget(), logo->cboUser);

    // 确定 becomes the default once the confirmation is typed: Enter in the new password alone saves nothing
    press(Qt::Key_Tab);
    // The old password is still in its box after the cancel, so F1 is accepted again without
    // typing it.
    press(Qt::Key_F1);
    ASSERT_EQ(logo->mode(), QStringLiteral("修改密码"));
    typeInto(QStringLiteral("abc123"));
    press(Qt::Key_Return);
    EXPECT_TRUE(platform::seam::shownBoxes().isEmpty()) << qPrintable(testsupport::lastBoxText());
    EXPECT_EQ(logo->mode(), QStringLiteral("修改密码"));
    press(Qt::Key_Tab);
    typeInto(QStringLiteral("abc123"));
    platform::seam::queueBoxAnswer(1);
    // In the confirmation box Enter saves, and the form returns to the login panel with abc123
    // stored.
    press(Qt::Key_Return);
    EXPECT_EQ(logo->mode(), QStringLiteral("登录"));
    EXPECT_EQ(scalar(QStringLiteral("select password from lib_worker where wkr_no = '0001'")), QStringLiteral("abc123"));
}

// Enter could reach both the password box's own handling and a default button. One message and a
// count of 1 show that the key makes a single attempt, which matters because two would bring the
// lock nearer.
TEST_F(LoginWindow, EnterInThePasswordBoxLogsInOnce)
{
    frmCircLogo *logo = loginPanel("0001", "bad");
    QTest::keyClick(logo->txtPwd, Qt::Key_Return);
    EXPECT_EQ(platform::seam::shownBoxes().size(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select error_count from login_log where wkr_no = '0001'")), QStringLiteral("1"));
}

// A second word of the form worker/password logs in without waiting for the login button. The "-t"
// stays in front, so the workstation is still the client name from the environment.
TEST_F(LoginWindow, CommandLineLogsInAtOnce)
{
    SetCommandLine(QStringLiteral("-t 0001/1111"));
    basZE1Main::Main(QStringLiteral("-t 0001/1111"));
    EXPECT_TRUE(gblnDlgOK) << qPrintable(testsupport::lastBoxText());
    EXPECT_FALSE(frmCircLogo::exists());
    EXPECT_TRUE(frmCircMain::instance()->isVisible());
    EXPECT_EQ(gstrComputer, QStringLiteral("ZOVIDESK"));
}

namespace {
// Re-login as the main window starts it.
void startReLogin(frmCircLogo *logo, bool timed)
{
    // The mode is set first and the re-login details follow, so the status text and the hidden
    // links are applied on top of the login panel.
    logo->SetMode(QStringLiteral("登录"));
    logo->m_bReLogin = true;
    if (timed) {
        logo->ShowStatus(QStringLiteral("登录时间超过8小时，请重新验证密码"));
        // In the timed form the worker stays the one logged in: the number is filled in, its box
        // locked, and the exit and change links hidden. What is left is to enter the password.
        logo->setWorker(gstrWkrNo);
        logo->cboUser->setEnabled(false);
        logo->lblExit->hide();
        logo->lblUpdate->hide();
    } else {
        logo->ShowStatus(QStringLiteral("用户重新登录"));
    }
}
}

// The check overwrites the login globals before it refuses, so a re-login that is given up has to
// bring back the earlier worker with number, password, code flag and rights. The desk is not
// initialised again.
TEST_F(LoginWindow, ReLoginLeftWithoutSuccessRestoresThePreviousWorker)
{
    loginPanel("0002", "2222")->cmdLogin_Click();
    ASSERT_TRUE(gblnDlgOK);
    const QString pwd = gstrWkrPwd;
    const int rights = gvarUserAuth.recordCount();
    // Cleared after the first login, so the check at the end counts the re-login alone.
    m_initialized = 0;

    frmCircLogo *logo = frmCircLogo::instance();
    startReLogin(logo, false);
    // The script has to be queued before runModal(), which does not return until the dialog is
    // finished.
    platform::seam::queueDialog([](QDialog *d) {
        auto *w = static_cast<frmCircLogo *>(d);
        w->setWorker(QStringLiteral("0003"));
        w->setPassword(QStringLiteral("3333"));
        w->cmdLogin_Click();  // refused: no right 4000, but the check has set the globals
        // Answers the question that the exit link asks; it must be waiting before the click.
        platform::seam::queueBoxAnswer(1);
        w->lblExit_Click();
    });
    platform::runModal(logo);
    EXPECT_FALSE(gblnDlgOK);
    EXPECT_EQ(gstrWkrNo, QStringLiteral("0002"));
    EXPECT_EQ(gstrWkrPwd, pwd);
    EXPECT_TRUE(gblnWkrCode2);
    EXPECT_EQ(gvarUserAuth.recordCount(), rights);
    EXPECT_EQ(m_initialized, 0);
    EXPECT_FALSE(frmCircLogo::exists());  // the exit link unloads, the program goes on

    // A re-login left at once also leaves the desk as it was.
    platform::seam::clear();
    // The first round unloaded the form, so the old pointer must not be used again.
    logo = frmCircLogo::instance();
    startReLogin(logo, false);
    platform::seam::queueDialog([](QDialog *d) {
        platform::seam::queueBoxAnswer(1);
        static_cast<frmCircLogo *>(d)->lblExit_Click();
    });
    platform::runModal(logo);
    EXPECT_FALSE(gblnDlgOK);
    EXPECT_EQ(gstrWkrNo, QStringLiteral("0002"));
}

// Escape and closing the window do nothing here, not even ask a question. Only the right password
// ends the dialog, after which the desk is initialised but neither shown nor focused.
TEST_F(LoginWindow, TimedReLoginHasNoWayOutButTheLogin)
{
    loginPanel("0001", "1111")->cmdLogin_Click();
    ASSERT_TRUE(gblnDlgOK);
    // Hidden by hand so that the last checks can tell whether the re-login brings the window back.
    frmCircMain::instance()->hide();
    m_initialized = m_focused = 0;

    frmCircLogo *logo = frmCircLogo::instance();
    startReLogin(logo, true);
    bool stayedOpen = false;
    bool cursorInPassword = false;
    // Capturing by reference works because runModal() returns before these local flags go out of
    // scope. The flags carry the observations out, since the form is finished by the time they are
    // checked.
    platform::seam::queueDialog([&](QDialog *d) {
        auto *w = static_cast<frmCircLogo *>(d);
        cursorInPassword = w->focusWidget() == w->txtPwd;
        QTest::keyClick(w->txtPwd, Qt::Key_Escape);
        w->close();
        // Read after both attempts to leave and before the login, the one moment at which the form
        // must still be open.
        stayedOpen = w->isVisible() && platform::seam::shownBoxes().isEmpty();
        w->setPassword(QStringLiteral("1111"));
        w->cmdLogin_Click();
    });
    platform::runModal(logo);
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(cursorInPassword);  // the worker box is fixed
    EXPECT_TRUE(gblnDlgOK);
    EXPECT_EQ(m_initialized, 1);
    EXPECT_EQ(m_focused, 0);                               // the desk is not shown again
    EXPECT_FALSE(frmCircMain::instance()->isVisible());
    EXPECT_EQ(gstrWkrNo, QStringLiteral("0001"));
}

// In this mode the same form serves as an about box: its exit link reads 关闭, and it goes away by
// itself as soon as the main window becomes active.
TEST_F(LoginWindow, AboutPanelClosesWhenTheDeskTakesTheFocus)
{
    frmCircLogo *logo = frmCircLogo::instance();
    logo->SetMode(QStringLiteral("关于"));
    EXPECT_EQ(logo->lblExit->text(), QStringLiteral("关闭"));
    EXPECT_EQ(logo->lblLib->text(), variantText(GetSysPara(1)));
    // Only the major and minor numbers are compared, so the rest of the version may change without
    // touching the test.
    EXPECT_TRUE(logo->lblVersion->text().startsWith(QStringLiteral("%1.%2.").arg(ZOVI_VERSION_MAJOR).arg(ZOVI_VERSION_MINOR)));
    frmCircMain::instance()->show();
    logo->show();
    logo->activateWindow();
    QApplication::setActiveWindow(logo);
    // Becoming active itself must not close the panel; asserted here so that the later check
    // really measures the change to the main window.
    ASSERT_TRUE(frmCircLogo::exists());
    QApplication::setActiveWindow(frmCircMain::instance());
    EXPECT_FALSE(frmCircLogo::exists());
    EXPECT_TRUE(platform::seam::shownBoxes().isEmpty());  // no question when it is only the about box
}
