// The desk's own circulation log replayed into a copy of the library that has not seen it: the loans,
// returns, fines and suspensions come out as the desk wrote them.
#include "keyentry.h"
#include "modalscript.h"
#include "recoveryfixture.h"
#include "wireddesk.h"

#include "desk/deskglobals.h"
#include "desk/frmAdmAuth.h"
#include "desk/frmCircMain.h"
#include "desk/ltlog.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QThread>
#include <libpq-fe.h>

using testsupport::scan;

namespace {
class RecoveryRoundTrip : public testsupport::WiredDesk<testsupport::RecoveryTest>
{
protected:
    void SetUp() override
    {
        m_timeOfDay = QStringLiteral("10:30:00");
        WiredDesk::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        basZE1Main::gintChkRet = 0;  // no question before an overdue return
    }
    void TearDown() override
    {
        if (!m_second.isEmpty()) {
            basLibCommon::LIB_DB_Disconnect();
            basLibCommon::gstrDbDsn = m_firstDsn;
            basLibCommon::LIB_DB_Connect();
            PGconn *admin = PQconnectdb(adminConn().toUtf8());
            testsupport::runOn(admin, "DROP DATABASE IF EXISTS " + m_second + " WITH (FORCE)");
            PQfinish(admin);
        }
        RecoveryTest::TearDown();
    }
    static QString adminConn()
    {
        return QStringLiteral("host=%1 port=%2 dbname=postgres user=postgres")
            .arg(qEnvironmentVariable("ZOVI_PGHOST"), qEnvironmentVariable("ZOVI_PGPORT"));
    }
    // The program's connection moved to a fresh copy of the demo library.
    void moveToFreshLibrary()
    {
        m_firstDsn = basLibCommon::gstrDbDsn;
        m_second = dbName() + "_fresh";
        PGconn *admin = PQconnectdb(adminConn().toUtf8());
        QString err;
        for (int attempt = 0; attempt < 50; ++attempt) {
            err = testsupport::runOn(admin, "CREATE DATABASE " + m_second + " TEMPLATE "
                                                + qEnvironmentVariable("ZOVI_PGTEMPLATE", QStringLiteral("zovi_tmpl")));
            if (err.isEmpty() || !err.contains("being accessed"))
                break;
            QThread::msleep(100);
        }
        PQfinish(admin);
        ASSERT_TRUE(err.isEmpty()) << err.toStdString();
        basLibCommon::LIB_DB_Disconnect();
        basLibCommon::gstrDbDsn = QString(m_firstDsn).replace("dbname=" + dbName(), "dbname=" + m_second);
        ASSERT_EQ(basLibCommon::LIB_DB_Connect(), 0);
    }
    // What the tables hold for the copies and readers of the round trip, on the program's connection.
    QStringList snapshot(const QString &copies, const QString &readers)
    {
        const QString queries[] = {
            // the daily log writes a "|" inside a field as a blank, so the attachment comes back with one
            "select prop_no, cert_id, lend_date, norm_ret_date, renew_times, replace(attachment, '|', ' '), resp_wkr, rule_no_f, lend_flag, "
            "location_f from lend_lst where prop_no in (" + copies + ") order by prop_no",
            "select cert_id_f, prop_no_f, call_no, marc_rec_no_f, cls_id, location_f, lend_date, ret_date, norm_ret_date, "
            "excd_days, renew_times, resp_wkr, ret_wkr, code1, code2, replace(attachment, '|', ' '), preg_flag, rele_flag, copy_flag, rule_no_f "
            "from lend_hist where prop_no_f in (" + copies + ") order by prop_no_f, lend_date",
            // the desk's fine remark explains its arithmetic; the log does not carry it
            "select cert_id, prop_no, lend_date, time_unit, ret_date, norm_ret_date, rule_no_f, location_f, fine_amt, "
            "debt_deal_flag, resp_wkr from exceed_fine_lst where prop_no in (" + copies + ") order by prop_no, ret_date",
            "select cert_id, punish_date, volt_code, prop_no, location_f, froz_end_date, volt_deal_flag, resp_wkr, remark "
            "from reader_volt_lst where cert_id in (" + readers + ") order by cert_id, punish_date",
            "select * from item where prop_no in (" + copies + ") order by prop_no",
        };
        QStringList out;
        for (const QString &q : queries) {
            QueryResult r;
            EXPECT_EQ(basLibCommon::DbSelect(q, r), 0) << q.toStdString();
            for (int row = 2; row < r.recordCount() + 2; ++row) {
                QStringList cells;
                for (int c = 0; c < r.fieldCount(); ++c)
                    cells << r.text(row, c);
                out << cells.join(u'|');
            }
            out << "--";
        }
        return out;
    }

    QString m_firstDsn, m_second;
};
}

TEST_F(RecoveryRoundTrip, TheDesksLogReplaysIntoAFreshLibraryAsTheDeskWroteIt)
{
    const QString attachment = "update item set attachment = '光盘|1张' where prop_no = 'P0000103'";
    exec(attachment);
    // lend: two day loans (one with an attachment holding "|") and an hour loan to one reader
    w->tbToolBar_ButtonClick(QStringLiteral("Lend"));
    scan(w->txtRedrBarCode, QStringLiteral("R0000113"));
    ASSERT_TRUE(w->txtLendBookBarCode->isEnabled()) << boxes();
    scan(w->txtLendBookBarCode, QStringLiteral("10000101"));
    scan(w->txtLendBookBarCode, QStringLiteral("10000025"));
    scan(w->txtLendBookBarCode, QStringLiteral("10000103"));
    ASSERT_EQ(scalar("select attachment from lend_lst where prop_no = 'P0000103'"), "光盘|1张") << boxes();
    // return: D0002's copy, ten days overdue, with a fine; then D0026's overdue hour loan as a suspension
    w->tbToolBar_ButtonClick(QStringLiteral("Ret"));
    scan(w->txtRetBookBarCode, QStringLiteral("10000002"));
    basZE1Main::gintExceedVolt = 1;
    scan(w->txtRetBookBarCode, QStringLiteral("10000024"));
    basZE1Main::gintExceedVolt = 0;
    // forty-five days on, the day loan with the attachment comes back late
    setServerNow(day(45) + " 10:30:00");
    scan(w->txtRetBookBarCode, QStringLiteral("10000103"));
    ASSERT_EQ(scalar("select count(*) from exceed_fine_lst where prop_no = 'P0000103'"), "1") << boxes();

    const QString copies = "'P0000101','P0000025','P0000002','P0000024','P0000103'";
    const QString readers = "'S000113','D0002','D0026'";
    ASSERT_EQ(scalar("select count(*) from lend_lst where prop_no in ('P0000101','P0000025')"), "2") << boxes();
    ASSERT_EQ(scalar("select count(*) from lend_lst where prop_no in ('P0000002','P0000024')"), "0") << boxes();
    ASSERT_EQ(scalar("select count(*) from exceed_fine_lst where prop_no = 'P0000002' and ret_date like '" + day(0) + "%'"), "1");
    ASSERT_EQ(scalar("select count(*) from reader_volt_lst where cert_id = 'D0026' and punish_date like '" + day(0) + "%'"), "1");
    const QStringList desk = snapshot(copies, readers);
    const QString log = basLTMore::LTLogFileName(basLibCommon::ClientNow().date());
    ASSERT_EQ(readGbkLines(log).size(), 6);

    moveToFreshLibrary();
    // the fixture's own start on the copies' history, as on the first library
    ASSERT_EQ(basLibCommon::LIB_DB_Execute("delete from lend_hist where prop_no_f in ('P0000001','P0000004','P0000025')"), 0);
    ASSERT_EQ(basLibCommon::LIB_DB_Execute(attachment), 0);
    ASSERT_NE(snapshot(copies, readers), desk);  // the fresh library has not seen the desk's work
    const recovery::ImportResult res = import(log);
    EXPECT_EQ(res.imported, 6);
    recovery::Recovery rec(listing());
    QStringList lines;
    for (const recovery::RowOutcome &o : replayAll(rec, &lines))
        EXPECT_TRUE(o.passed && o.reason.isEmpty()) << o.reason.toStdString();
    EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
    EXPECT_EQ(snapshot(copies, readers).join('\n').toStdString(), desk.join('\n').toStdString());
}
