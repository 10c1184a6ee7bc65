#pragma once
// The whole program as main() starts it, on a database of its own: the workstation at the desk L01,
// the server clock on the demo's day, a settings store and a temp folder of the test's own.
#include "dbfixture.h"
#include "modalscript.h"

#include "app/wiring.h"
#include "cashbook/frmMoneyAccount.h"
#include "circ/signature.h"
#include "desk/basZE1Main.h"
#include "desk/frmCircMain.h"
#include "fines/frmLendFine.h"
#include "iteminfo/frmBookInfo.h"
#include "platform/computer.h"
#include "platform/modal.h"
#include "platform/settingsstore.h"
#include "printing/frmPrtABF.h"
#include "readerinfo/frmRedrInfo.h"
#include "reservations/frmPregArri.h"
#include "reservations/frmPregSelect.h"
#include "runtime/basLibCommon.h"

#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <string>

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
        closeWindows();
        frmCircMain::unload();
        platform::setSettingsFolder(QString());
        qputenv("TMPDIR", m_oldTmp);
        DbTest::TearDown();
    }

    // The program started as main() starts it, logged in as worker 0001 from its command line; the
    // desk window active, the boxes of the login forgotten.
    void start()
    {
        app::RegisterAll();
        basZE1Main::Main(QStringLiteral("0001/1111"));
        ASSERT_TRUE(frmCircMain::exists()) << shown();
        w = frmCircMain::instance();
        ASSERT_TRUE(w->isVisible()) << shown();
        QApplication::setActiveWindow(w);
        QApplication::processEvents();
        platform::seam::clear();
    }

    // A desk option as the options dialog stores it, read by the program at its start.
    static void deskSetting(const char *key, const QString &value)
    {
        ASSERT_TRUE(platform::SaveSetting(QStringLiteral("zovi"), QStringLiteral("Settings"), QLatin1String(key), value));
    }

    QLineEdit *box(const char *name) const { return w->findChild<QLineEdit *>(QLatin1String(name)); }

    // The boxes shown since the last clear, for a failure's message.
    static std::string shown() { return testsupport::boxTexts().join(u'|').toStdString(); }

    // Student readers with a valid card and nothing open: no loan, fine, reservation, arrival, fetch
    // request, violation or account row. Their cards, in the order of their readers.
    QStringList plainReaderCards(int count)
    {
        const QueryResult r = check(QStringLiteral(
            "select c.redr_cert_id from reader r join reader_cert c on c.cert_id = r.cert_id and c.cert_flag = '1' "
            "where r.redr_type_code = '01' and r.cert_id like 'S%' and coalesce(r.debt_flag, 0) = 0 "
            "and not exists (select 1 from lend_lst x where x.cert_id = r.cert_id) "
            "and not exists (select 1 from exceed_fine_lst x where x.cert_id = r.cert_id) "
            "and not exists (select 1 from preg_lst x where x.cert_id = r.cert_id) "
            "and not exists (select 1 from preg_arri_lst x where x.cert_id = r.cert_id) "
            "and not exists (select 1 from relegate_lst x where x.cert_id = r.cert_id) "
            "and not exists (select 1 from reader_volt_lst x where x.cert_id = r.cert_id) "
            "and not exists (select 1 from deposit_account_lst x where x.cert_id = r.cert_id) "
            "order by r.cert_id limit %1").arg(count));
        QStringList cards;
        for (int row = 2; row < r.recordCount() + 2; ++row)
            cards << r.text(row, 0);
        return cards;
    }
    QString certOf(const QString &card)
    {
        return scalar("select cert_id from reader_cert where redr_cert_id = '" + card + "'");
    }

    // A loan of the copy written as the desk writes one: lent `lentOffset` days from the demo's day at
    // 09:00 under the rule, due `dueOffset` days from it.
    void lendBySql(const QString &barcode, const QString &cert, int lentOffset, int dueOffset, const QString &rule)
    {
        const QString prop = scalar("select prop_no from item where bar_code = '" + barcode + "'");
        ASSERT_FALSE(prop.isEmpty()) << barcode.toStdString();
        const QString lent = day(lentOffset) + QStringLiteral("09:00:00");
        exec(QStringLiteral("insert into lend_lst (prop_no, cert_id, lend_date, norm_ret_date, rule_no_f, lend_flag, "
                            "resp_wkr) values ('%1', '%2', '%3', '%4', '%5', '%6', '0001')")
                 .arg(prop, cert, lent, day(dueOffset), rule, basLTMore::LendSignature(lent, prop)));
        exec(QStringLiteral("insert into lend_hist (cert_id_f, prop_no_f, call_no, marc_rec_no_f, location_f, lend_date, "
                            "norm_ret_date, rule_no_f, resp_wkr, code1) select '%1', prop_no, call_no, marc_rec_no, "
                            "location, '%2', '%3', '%4', '0001', 'L01' from item where prop_no = '%5'")
                 .arg(cert, lent, day(dueOffset), rule, prop));
        exec("update item set book_lend_flag = '1' where prop_no = '" + prop + "'");
    }

    // The windows a test may leave open beside the desk.
    static void closeWindows()
    {
        if (frmLendFine::exists())
            frmLendFine::unload();
        if (printing::frmPrtABF::exists())
            printing::frmPrtABF::unload();
        if (cashbook::frmMoneyAccount::exists())
            cashbook::frmMoneyAccount::unload();
        if (iteminfo::frmBookInfo::exists())
            iteminfo::frmBookInfo::unload();
        if (readerinfo::frmRedrInfo::exists())
            readerinfo::frmRedrInfo::unload();
        if (frmPregSelect::exists())
            frmPregSelect::unload();
        if (frmPregArri::exists())
            frmPregArri::unload();
    }

    frmCircMain *w = nullptr;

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
