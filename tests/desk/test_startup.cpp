// Program start: the status steps, the version check and the ways start-up ends.
#include "dbfixture.h"
#include "modalscript.h"
#include "platformqueue.h"
#include "resetseams.h"
#include "desk/basZE1Main.h"
#include "desk/frmCircLogo.h"
#include "desk/frmCircMain.h"
#include "desk/seams.h"
#include "platform/sound.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QFile>
#include <QStringEncoder>
#include <QTest>
#include <QThread>
#include <libpq-fe.h>

#include <atomic>

using namespace basLibCommon;

// Each test runs Main in this process against the fixture's database. The logo window, the main
// window, the seams and the recorded message boxes outlive a single test, so they are put back on
// both sides of it.
class Startup : public testsupport::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        platform::seam::clear();
        testsupport::ResetSeams();
        frmCircLogo::unload();
    }
    void TearDown() override
    {
        // The Login handlers capture locals of the test body by reference, and those are gone by
        // now, so the seams are reset before the windows are unloaded.
        testsupport::ResetSeams();
        frmCircLogo::unload();
        frmCircMain::unload();
        DbTest::TearDown();
    }
};

TEST_F(Startup, StepsInOrderThenTheLoginPanel)
{
    QString worker, password;
    int logins = 0;
    // Stands in for the real login and copies the boxes at the moment of the call, which shows
    // that both were filled before it.
    desk::Seams().Login = [&](frmCircLogo *logo) {
        ++logins;
        worker = logo->cboUser->currentText();
        password = logo->txtPwd->text();
    };
    // Only the first slash separates worker from password: this gives 0001 and pass/word.
    basZE1Main::Main(QStringLiteral("0001/pass/word"));
    // The whole log is compared, so a missing, repeated or swapped step fails as well.
    const QStringList expected{"检查程序是否已经运行...", "取系统环境变量...", "连接数据库...", "初始化系统使用的基本数据...", "用户登录"};
    EXPECT_EQ(frmCircLogo::instance()->m_statusLog, expected);
    EXPECT_EQ(frmCircLogo::instance()->mode(), QStringLiteral("登录"));
    EXPECT_TRUE(frmCircLogo::instance()->picLogin->isVisible());
    EXPECT_TRUE(frmCircMain::exists());
    EXPECT_FALSE(frmCircMain::instance()->isVisible());
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(worker, QStringLiteral("0001"));
    EXPECT_EQ(password, QStringLiteral("pass/word"));
    // to_regclass gives null for a table that does not exist, which is read here as an empty
    // string. The flag therefore has to be -1 with the table and 0 without it.
    const bool regional = !scalar(QStringLiteral("select to_regclass('qylt_lend_lst_all')")).isEmpty();
    EXPECT_EQ(gintHasLendLstAll, regional ? -1 : 0);
}

TEST_F(Startup, CommandLineForms)
{
    // Zero logins means that the line named no worker and no login was tried. The switch is
    // matched as a whole word and by case, so -tx and -T are taken as worker numbers, while a
    // blank inside a password is kept.
    struct Case {
        const char *line;
        int logins;
        const char *worker, *password;
    } cases[] = {
        {"", 0, "", ""},
        {"0001", 1, "0001", ""},
        {"-t 0001/pw", 1, "0001", "pw"},
        // the switch as the login check reads it: a first word, after blanks or tabs, before either
        {"-t\t0001/pw", 1, "0001", "pw"},
        {" \t-t \t0001/p w", 1, "0001", "p w"},
        {"-t", 0, "", ""},
        {"-t\t", 0, "", ""},
        {"-tx/pw", 1, "-tx", "pw"},
        {"-T/pw", 1, "-T", "pw"},
    };
    for (const auto &c : cases) {
        // A fresh window for each line, so that text left in the boxes by the case before cannot
        // pass for this one's.
        frmCircLogo::unload();
        int logins = 0;
        QString worker, password;
        // Set again in each round because it refers to that round's own variables.
        desk::Seams().Login = [&](frmCircLogo *logo) {
            ++logins;
            worker = logo->cboUser->currentText();
            password = logo->txtPwd->text();
        };
        basZE1Main::Main(QString::fromUtf8(c.line));
        EXPECT_EQ(logins, c.logins) << c.line;
        EXPECT_EQ(worker, QString::fromUtf8(c.worker)) << c.line;
        EXPECT_EQ(password, QString::fromUtf8(c.password)) << c.line;
    }
}

TEST_F(Startup, OtherServerVersionEndsTheProgram)
{
    for (const char *v : {"5.06.12", "", "5.6.1234"}) {
        exec(QStringLiteral("delete from sys_comm_para where sys_para_code = '99'"));
        // The empty entry inserts nothing, so it covers a database with no version row at all.
        if (*v)
            exec(QStringLiteral("insert into sys_comm_para (sys_para_code, sys_para_descr, sys_para_value) values ('99', 'v', '%1')")
                     .arg(QString::fromUtf8(v)));
        // Forgets the previous round's box; otherwise its identical text would satisfy the check
        // below even if this round showed none.
        platform::seam::clear();
        frmCircLogo::unload();
        EXPECT_THROW(basZE1Main::Main(QString()), ProgramEnded) << v;
        EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("客户端和服务端版本不一致。")) << v;
    }
}

TEST_F(Startup, MissingConfigurationEndsWithTheConnectFailure)
{
    QFile::remove(home() + QStringLiteral("/tarvex.ini"));
    EXPECT_THROW(basZE1Main::Main(QString()), ProgramEnded);
    EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("与数据库连接失败，启动失败！"));
    // The last step logged is the third of five, so the start ended before the basic data was
    // initialised.
    EXPECT_EQ(frmCircLogo::instance()->m_statusLog.last(), QStringLiteral("连接数据库..."));
}

// The start reads the messages while another session holds them: a worker number and Return typed into
// the window meanwhile land nowhere once the login panel shows, and no login is tried.
TEST_F(Startup, WhatIsTypedWhileTheStartWaitsDoesNothingAfterIt)
{
    int logins = 0;
    desk::Seams().Login = [&](frmCircLogo *) { ++logins; };
    PGconn *other = PQconnectdb(dsn().toUtf8().constData());
    // A second session for watching, as the first one keeps its transaction open to hold the lock.
    PGconn *watch = PQconnectdb(dsn().toUtf8().constData());
    ASSERT_EQ(PQstatus(other), CONNECTION_OK);
    ASSERT_EQ(testsupport::runOn(other, "begin"), QString());
    // This lock mode conflicts even with a plain select, so reading the messages waits until the
    // transaction ends.
    ASSERT_EQ(testsupport::runOn(other, "lock table msg_mst in access exclusive mode"), QString());
    const testsupport::QueuedTarget onLogin = testsupport::queuedTarget(frmCircLogo::instance());
    const int beeps = platform::beepCount();
    std::atomic<bool> waited{false};
    {
        const testsupport::WhileBlocked operatorTypes(
            [&] {
                // True once the query has succeeded and some session of this database is waiting
                // for a lock, which is the sign that the start has reached the locked table.
                QueryResult r;
                return testsupport::runOn(watch, QStringLiteral("select 1 from pg_stat_activity where datname = "
                                                                "current_database() and wait_event_type = 'Lock'"),
                                          &r)
                           .isEmpty()
                    && r.recordCount() > 0;
            },
            [&] {
                waited = true;
                testsupport::queuedScan(onLogin, QStringLiteral("9"));
                // Leaves time for the keys to arrive while the table is still locked; the commit
                // then lets the start go on.
                QThread::msleep(300);
                testsupport::runOn(other, "commit");
            });
        basZE1Main::Main(QString());
    }
    // Closed only after the inner block has ended, since the callbacks of the object in it use
    // both connections.
    PQfinish(other);
    PQfinish(watch);
    // Runs the event loop so that keys still queued are delivered before the checks; otherwise an
    // empty box might only mean that they had not arrived yet.
    QTest::qWait(300);
    ASSERT_TRUE(waited) << "the start never waited for the other session";
    frmCircLogo *logo = frmCircLogo::instance();
    EXPECT_EQ(logo->mode(), QStringLiteral("登录"));
    EXPECT_FALSE(logo->cboUser->currentText().contains(u'9')) << qPrintable(logo->cboUser->currentText());
    EXPECT_EQ(logins, 0);
    EXPECT_TRUE(platform::seam::shownBoxes().isEmpty()) << qPrintable(testsupport::lastBoxText());
    // The count taken before the start must have risen: the typing was noticed and refused, not
    // simply lost.
    EXPECT_GT(platform::beepCount(), beeps);
}

TEST_F(Startup, DatabaseWithoutMarcTablesEndsTheProgram)
{
    // The connection itself works here, yet the missing table has to end the start with the same
    // message as a failed connection.
    exec(QStringLiteral("alter table marc rename to marc_gone"));
    EXPECT_THROW(basZE1Main::Main(QString()), ProgramEnded);
    EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("与数据库连接失败，启动失败！"));
}

TEST_F(Startup, ReaderPanelFieldSettings)
{
    // The arrays are globals, so all 40 slots are emptied before the load.
    for (int i = 0; i < 40; ++i)
        basZE1Main::gstrRedrFieldCap[i] = basZE1Main::gstrRedrFieldCol[i] = basZE1Main::gstrRedrFieldFlag[i] = QString();
    // Two markers for what the load must leave alone: slot 3 gets a line without a flag part, and
    // slot 5 belongs to a line after it.
    basZE1Main::gstrRedrFieldFlag[3] = QStringLiteral("old");
    basZE1Main::gstrRedrFieldCap[5] = QStringLiteral("kept");
    QDir().mkpath(home() + QStringLiteral("/CFG/LT"));
    QFile f(home() + QStringLiteral("/CFG/LT/ze1_readershow.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringEncoder("GBK").encode(
        QStringLiteral("[读者]\r\nR000=姓名:NAME:1R1C1\r\nR003=欠款:DEBT_FLAG\r\nR005=违章:VOLT_FLAG:1R2C1\r\n")));
    f.close();
    // The R number is the slot. R000 has its three parts and is stored in full; R003 has only two,
    // so the load gives -1 there and R005, though well formed, is not reached.
    EXPECT_EQ(basZE1Main::LoadReaderShowIni(), -1);
    EXPECT_EQ(basZE1Main::gstrRedrFieldCap[0], QStringLiteral("姓名"));
    EXPECT_EQ(basZE1Main::gstrRedrFieldCol[0], QStringLiteral("NAME"));
    EXPECT_EQ(basZE1Main::gstrRedrFieldFlag[0], QStringLiteral("1R1C1"));
    EXPECT_EQ(basZE1Main::gstrRedrFieldCol[3], QStringLiteral("DEBT_FLAG"));
    EXPECT_EQ(basZE1Main::gstrRedrFieldFlag[3], QStringLiteral("old"));  // two parts: flags kept, load stops
    EXPECT_EQ(basZE1Main::gstrRedrFieldCap[5], QStringLiteral("kept"));
}
