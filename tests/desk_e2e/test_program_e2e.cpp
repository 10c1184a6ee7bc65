// The whole program as it starts at the desk: wired and started as main() does, logged in from its
// command line, a reader card and a copy scanned as keystrokes into the window's boxes, lent and
// then returned; the rows the two transactions leave are read back from the database.
#include "dbfixture.h"
#include "modalscript.h"

#include "app/wiring.h"
#include "desk/basZE1Main.h"
#include "desk/deskglobals.h"
#include "desk/frmCircMain.h"
#include "platform/computer.h"
#include "platform/modal.h"
#include "platform/settingsstore.h"
#include "runtime/basLibCommon.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

class ProgramEndToEnd : public testsupport::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(m_store.isValid());
        platform::setSettingsFolder(m_store.path());
        platform::seam::clear();
        // The lock of the running program lives in the temp folder: one of this process's own, so that
        // another test starting the program at the same time does not make it a second instance. The
        // folder outlives the lock, which the program holds to its end.
        static QTemporaryDir lockFolder;
        m_oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", lockFolder.path().toUtf8());

        // This machine is a workstation of the desk L01 that worker 0001 may use (the demo names the
        // machine it was generated on, which need not be this one).
        const QString machine = basLibCommon::SqlStr(platform::computerName().toUpper());
        exec("insert into loca_comp_lst (comp_name, location) select " + machine + ", 'L01' where not exists "
             "(select 1 from loca_comp_lst where upper(comp_name) = " + machine + ")");
        exec("insert into user_comp_lst (wkr_no, comp_name) select '0001', " + machine + " where not exists "
             "(select 1 from user_comp_lst where wkr_no = '0001' and upper(comp_name) = " + machine + ")");

        // The server clock of every new session stands on the demo's day: the suspension of D0009
        // ended the day before.
        m_today = QDate::fromString(scalar("select froz_end_date from reader_volt_lst where cert_id = 'D0009'"),
                                    QStringLiteral("yyyy-MM-dd"))
                      .addDays(1);
        ASSERT_TRUE(m_today.isValid());
        exec(QStringLiteral("alter database %1 set circ.now = '%2 10:30:00'")
                 .arg(dbName(), m_today.toString(QStringLiteral("yyyy-MM-dd"))));
    }
    void TearDown() override
    {
        frmCircMain::unload();
        platform::setSettingsFolder(QString());
        qputenv("TMPDIR", m_oldTmp);
        DbTest::TearDown();
    }

    // Types the code into the box as a scanner does (the characters, then Enter).
    static void scan(QLineEdit *box, const QString &code)
    {
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isVisible() && box->isEnabled()) << qPrintable(box->objectName());
        QTest::keyClicks(box, code);
        QTest::keyClick(box, Qt::Key_Return);
    }

    QString day(int offset) const { return m_today.addDays(offset).toString(QStringLiteral("yyyy-MM-dd")); }

    QTemporaryDir m_store;
    QByteArray m_oldTmp;
    QDate m_today;
};

TEST_F(ProgramEndToEnd, loggedInFromTheCommandLineLendsAndTakesBackAScannedCopy)
{
    app::RegisterAll();
    basZE1Main::Main(QStringLiteral("0001/1111"));

    ASSERT_TRUE(frmCircMain::exists()) << testsupport::boxTexts().join(u'|').toStdString();
    frmCircMain *w = frmCircMain::instance();
    ASSERT_TRUE(w->isVisible()) << testsupport::boxTexts().join(u'|').toStdString();
    EXPECT_EQ(basLibCommon::gstrWkrNo, "0001");
    EXPECT_EQ(basLibCommon::gstrCurLoca, "L01");
    EXPECT_EQ(scalar("select count(*) from log_detl where log_type = '60042' and wkr_no = '0001'"), "1")
        << "the login is logged";
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
    platform::seam::clear();

    // Lend: the reader's card, then the copy.
    ASSERT_EQ(w->m_intStatus, 0) << "the desk opens in lend mode";
    scan(w->findChild<QLineEdit *>(QStringLiteral("txtRedrBarCode")), QStringLiteral("R0000032"));
    ASSERT_EQ(basZE1Main::gstrCurCertId, "S000032") << testsupport::boxTexts().join(u'|').toStdString();
    scan(w->findChild<QLineEdit *>(QStringLiteral("txtLendBookBarCode")), QStringLiteral("10000001"));
    EXPECT_TRUE(testsupport::boxTexts().isEmpty()) << testsupport::boxTexts().join(u'|').toStdString();

    const QString lendTime = day(0) + QStringLiteral("10:30:00");
    const QueryResult loan = check("select cert_id, lend_date, norm_ret_date, resp_wkr from lend_lst "
                                   "where prop_no = 'P0000001'");
    ASSERT_EQ(loan.recordCount(), 1) << "the scanned copy is on loan";
    EXPECT_EQ(loan.text(2, 0), "S000032");
    EXPECT_EQ(loan.text(2, 1), lendTime);
    EXPECT_EQ(loan.text(2, 2), day(30));
    EXPECT_EQ(loan.text(2, 3), "0001");
    EXPECT_EQ(scalar("select count(*) from lend_hist where prop_no_f = 'P0000001' and cert_id_f = 'S000032' "
                     "and lend_date = '" + lendTime + "' and ret_date is null"),
              "1");
    EXPECT_EQ(scalar("select book_lend_flag from item where prop_no = 'P0000001'"), "1");
    EXPECT_EQ(scalar("select count(*) from log_detl where log_type = '41001' and prop_no = 'P0000001' "
                     "and cert_id = 'S000032' and wkr_no = '0001'"),
              "1");

    // Return: F2 is the return mode's key; the copy is scanned into the return box.
    platform::seam::clear();
    QTest::keyClick(w, Qt::Key_F2);
    ASSERT_EQ(w->m_intStatus, 1) << "F2 switches to return mode";
    scan(w->findChild<QLineEdit *>(QStringLiteral("txtRetBookBarCode")), QStringLiteral("10000001"));
    EXPECT_TRUE(testsupport::boxTexts().isEmpty()) << testsupport::boxTexts().join(u'|').toStdString();

    EXPECT_EQ(scalar("select count(*) from lend_lst where prop_no = 'P0000001'"), "0") << "the loan is gone";
    const QueryResult hist = check("select ret_date, ret_wkr, excd_days, code2 from lend_hist "
                                   "where prop_no_f = 'P0000001' and cert_id_f = 'S000032' and lend_date = '"
                                   + lendTime + "'");
    ASSERT_EQ(hist.recordCount(), 1);
    EXPECT_EQ(hist.text(2, 0), lendTime) << "returned at the same server moment";
    EXPECT_EQ(hist.text(2, 1), "0001");
    EXPECT_EQ(hist.text(2, 2), "0");
    EXPECT_EQ(hist.text(2, 3), "L01");
    EXPECT_EQ(scalar("select book_lend_flag from item where prop_no = 'P0000001'"), "0");
    EXPECT_EQ(scalar("select count(*) from log_detl where log_type = '41002' and prop_no = 'P0000001' "
                     "and cert_id = 'S000032' and wkr_no = '0001'"),
              "1");
    EXPECT_EQ(scalar("select count(*) from exceed_fine_lst where prop_no = 'P0000001'"), "0") << "not overdue";
}

TEST_F(ProgramEndToEnd, loanCounterShowsTheReaderTypesMaximum)
{
    app::RegisterAll();
    basZE1Main::Main(QStringLiteral("0001/1111"));
    ASSERT_TRUE(frmCircMain::exists()) << testsupport::boxTexts().join(u'|').toStdString();
    frmCircMain *w = frmCircMain::instance();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
    platform::seam::clear();

    const QString maximum = scalar("select t.max_lend_qty from reader r join reader_type t "
                                   "on t.redr_type_code = r.redr_type_code where r.cert_id = 'D0001'");
    const int loans = scalar("select count(*) from lend_lst where cert_id = 'D0001'").toInt();
    ASSERT_EQ(maximum, "10");
    scan(w->findChild<QLineEdit *>(QStringLiteral("txtRedrBarCode")), QStringLiteral("R0000001"));
    ASSERT_EQ(basZE1Main::gstrCurCertId, "D0001") << testsupport::boxTexts().join(u'|').toStdString();
    auto *counter = w->findChild<QLabel *>(QStringLiteral("lblCurLended"));
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->text(), QStringLiteral("借阅册数(当前/最大)：%1/10").arg(loans));
    // The label shows all of its text once the window has had its events, not "1/1" of "1/10".
    QApplication::processEvents();
    EXPECT_GE(counter->width(), counter->sizeHint().width());

    scan(w->findChild<QLineEdit *>(QStringLiteral("txtLendBookBarCode")), QStringLiteral("10000001"));
    ASSERT_EQ(scalar("select cert_id from lend_lst where prop_no = 'P0000001'"), "D0001")
        << testsupport::boxTexts().join(u'|').toStdString();
    EXPECT_EQ(counter->text(), QStringLiteral("借阅册数(当前/最大)：%1/10").arg(loans + 1));
    QApplication::processEvents();
    EXPECT_GE(counter->width(), counter->sizeHint().width());
}
}
