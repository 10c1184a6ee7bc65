// The whole program as it starts at the desk: wired and started as main() does, logged in from its
// command line, a reader card and a copy scanned as keystrokes into the window's boxes, lent and
// then returned; the rows the two transactions leave are read back from the database.
#include "programfixture.h"

#include "desk/deskglobals.h"
#include "runtime/basLibCommon.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

namespace {

// Drives one copy through its whole cycle at the desk: start and login, the reader's card, the
// lend, the switch to return mode, the return. The steps share one window and one database, so
// each relies on the state the last one left; ASSERT guards those a later step builds on, EXPECT
// the details that can fail alone.
TEST_F(ProgramEndToEnd, loggedInFromTheCommandLineLendsAndTakesBackAScannedCopy)
{
    app::RegisterAll();
    // The part before the slash ends up in gstrWkrNo, and the log, loan and history rows below are
    // checked against it.
    basZE1Main::Main(QStringLiteral("0001/1111"));

    // A failed start prints the message boxes it raised, joined by "|", so the reason shows in the
    // test output.
    ASSERT_TRUE(frmCircMain::exists()) << testsupport::boxTexts().join(u'|').toStdString();
    frmCircMain *w = frmCircMain::instance();
    ASSERT_TRUE(w->isVisible()) << testsupport::boxTexts().join(u'|').toStdString();
    EXPECT_EQ(basLibCommon::gstrWkrNo, "0001");
    EXPECT_EQ(basLibCommon::gstrCurLoca, "L01");
    EXPECT_EQ(scalar("select count(*) from log_detl where log_type = '60042' and wkr_no = '0001'"), "1")
        << "the login is logged";
    // The window is made active and its pending events run before any keys are sent; clearing the
    // seam then keeps boxes from the start out of the check after the lend.
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
    platform::seam::clear();

    // Lend: the reader's card, then the copy.
    ASSERT_EQ(w->m_intStatus, 0) << "the desk opens in lend mode";
    // The card has to come first: its code R0000032 resolves to the certificate S000032, which the
    // loan is then booked under.
    scan(w->findChild<QLineEdit *>(QStringLiteral("txtRedrBarCode")), QStringLiteral("R0000032"));
    ASSERT_EQ(basZE1Main::gstrCurCertId, "S000032") << testsupport::boxTexts().join(u'|').toStdString();
    scan(w->findChild<QLineEdit *>(QStringLiteral("txtLendBookBarCode")), QStringLiteral("10000001"));
    EXPECT_TRUE(testsupport::boxTexts().isEmpty()) << testsupport::boxTexts().join(u'|').toStdString();

    // This lend time also serves as the key that finds the same history row again after the
    // return.
    const QString lendTime = day(0) + QStringLiteral("10:30:00");
    const QueryResult loan = check("select cert_id, lend_date, norm_ret_date, resp_wkr from lend_lst "
                                   "where prop_no = 'P0000001'");
    ASSERT_EQ(loan.recordCount(), 1) << "the scanned copy is on loan";
    EXPECT_EQ(loan.text(2, 0), "S000032");
    EXPECT_EQ(loan.text(2, 1), lendTime);
    EXPECT_EQ(loan.text(2, 2), day(30));
    EXPECT_EQ(loan.text(2, 3), "0001");
    // A null ret_date marks the history row of a loan still open.
    EXPECT_EQ(scalar("select count(*) from lend_hist where prop_no_f = 'P0000001' and cert_id_f = 'S000032' "
                     "and lend_date = '" + lendTime + "' and ret_date is null"),
              "1");
    EXPECT_EQ(scalar("select book_lend_flag from item where prop_no = 'P0000001'"), "1");
    EXPECT_EQ(scalar("select count(*) from log_detl where log_type = '41001' and prop_no = 'P0000001' "
                     "and cert_id = 'S000032' and wkr_no = '0001'"),
              "1");

    // Return: F2 is the return mode's key; the copy is scanned into the return box.
    platform::seam::clear();
    // The key goes to the window itself, not to one of its boxes.
    QTest::keyClick(w, Qt::Key_F2);
    ASSERT_EQ(w->m_intStatus, 1) << "F2 switches to return mode";
    scan(w->findChild<QLineEdit *>(QStringLiteral("txtRetBookBarCode")), QStringLiteral("10000001"));
    EXPECT_TRUE(testsupport::boxTexts().isEmpty()) << testsupport::boxTexts().join(u'|').toStdString();

    EXPECT_EQ(scalar("select count(*) from lend_lst where prop_no = 'P0000001'"), "0") << "the loan is gone";
    // Selected by the same copy, certificate and lend time as the open row above, so the return
    // must have completed that row.
    const QueryResult hist = check("select ret_date, ret_wkr, excd_days, code2 from lend_hist "
                                   "where prop_no_f = 'P0000001' and cert_id_f = 'S000032' and lend_date = '"
                                   + lendTime + "'");
    ASSERT_EQ(hist.recordCount(), 1);
    EXPECT_EQ(hist.text(2, 0), lendTime) << "returned at the same server moment";
    EXPECT_EQ(hist.text(2, 1), "0001");
    // Lent and returned on day 0 and due on day 30, so no days are exceeded and no fine row may
    // appear below.
    EXPECT_EQ(hist.text(2, 2), "0");
    EXPECT_EQ(hist.text(2, 3), "L01");
    EXPECT_EQ(scalar("select book_lend_flag from item where prop_no = 'P0000001'"), "0");
    EXPECT_EQ(scalar("select count(*) from log_detl where log_type = '41002' and prop_no = 'P0000001' "
                     "and cert_id = 'S000032' and wkr_no = '0001'"),
              "1");
    EXPECT_EQ(scalar("select count(*) from exceed_fine_lst where prop_no = 'P0000001'"), "0") << "not overdue";
}

// Checks the counter label against the database before and after a loan, and that the label is
// wide enough for its text both times.
TEST_F(ProgramEndToEnd, loanCounterShowsTheReaderTypesMaximum)
{
    app::RegisterAll();
    basZE1Main::Main(QStringLiteral("0001/1111"));
    ASSERT_TRUE(frmCircMain::exists()) << testsupport::boxTexts().join(u'|').toStdString();
    frmCircMain *w = frmCircMain::instance();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
    platform::seam::clear();

    // Read from the reader's type, then pinned to 10 because the expected label texts below spell
    // out "/10".
    const QString maximum = scalar("select t.max_lend_qty from reader r join reader_type t "
                                   "on t.redr_type_code = r.redr_type_code where r.cert_id = 'D0001'");
    // Counted before any scan, so the test doesn't depend on how many loans the reader starts
    // with: with 2, the label must read 2/10 and then 3/10.
    const int loans = scalar("select count(*) from lend_lst where cert_id = 'D0001'").toInt();
    ASSERT_EQ(maximum, "10");
    scan(w->findChild<QLineEdit *>(QStringLiteral("txtRedrBarCode")), QStringLiteral("R0000001"));
    ASSERT_EQ(basZE1Main::gstrCurCertId, "D0001") << testsupport::boxTexts().join(u'|').toStdString();
    auto *counter = w->findChild<QLabel *>(QStringLiteral("lblCurLended"));
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->text(), QStringLiteral("借阅册数(当前/最大)：%1/10").arg(loans));
    // The label shows all of its text once the window has had its events, not "1/1" of "1/10".
    QApplication::processEvents();
    // sizeHint() is the width the current text needs; a narrower label would cut it off.
    EXPECT_GE(counter->width(), counter->sizeHint().width());

    scan(w->findChild<QLineEdit *>(QStringLiteral("txtLendBookBarCode")), QStringLiteral("10000001"));
    // Proves the loan was made first, so a wrong count below points at the label and not at a
    // refused lend.
    ASSERT_EQ(scalar("select cert_id from lend_lst where prop_no = 'P0000001'"), "D0001")
        << testsupport::boxTexts().join(u'|').toStdString();
    EXPECT_EQ(counter->text(), QStringLiteral("借阅册数(当前/最大)：%1/10").arg(loans + 1));
    QApplication::processEvents();
    // Measured again because the new text can be longer, as when 9 becomes 10.
    EXPECT_GE(counter->width(), counter->sizeHint().width());
}
}
