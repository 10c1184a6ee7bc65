// Two desks on one copy at the same moment: one returns it from its reader, the other lends it to the
// next. Both writes take the copy before its loan: the lend, which takes the copy without waiting, is
// told it is locked, and neither is failed by the server breaking a circle of waits.
#include "dbfixture.h"
#include "lockwaits.h"

#include <libpq-fe.h>

namespace {

class TwoDesks : public testsupport::DbTest
{
protected:
    // P0000795 (barcode 10000795) is on loan to D0001; D0004 borrows it next.
    static constexpr const char *kProp = "P0000795";

    PGconn *connect()
    {
        PGconn *c = PQconnectdb(dsn().toUtf8().constData());
        EXPECT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
        m_conns.push_back(c);
        return c;
    }
    void TearDown() override
    {
        for (PGconn *c : m_conns)
            PQfinish(c);
        m_conns.clear();
        m_watch = nullptr;
        DbTest::TearDown();
    }

    static QString returnCall(const QString &cert)
    {
        return QStringLiteral("call LT_retbook_new('%1', '%2', '2099-01-01', 0, 0, 'D', NULL, '0001', "
                              "to_char(localtimestamp, 'yyyy-mm-ddhh24:mi:ss'), 'L01')")
            .arg(QLatin1String(kProp), cert);
    }
    static QString lendCall(const QString &cert)
    {
        return QStringLiteral("call LT_lendbook_new('%1', '%2', '2099-01-01', NULL, NULL, '0001', '0', '0', '0', "
                              "'L01', to_char(clock_timestamp(), 'yyyy-mm-ddhh24:mi:ss'), '0')")
            .arg(cert, QLatin1String(kProp));
    }

    // Starts sql on conn without waiting for it.
    static void start(PGconn *conn, const QString &sql) { ASSERT_EQ(PQsendQuery(conn, sql.toUtf8().constData()), 1); }
    // The errors of what conn was running, once it ends ("" when it went through).
    static QString finish(PGconn *conn)
    {
        QStringList errors;
        for (PGresult *r = PQgetResult(conn); r; r = PQgetResult(conn)) {
            const ExecStatusType st = PQresultStatus(r);
            if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
                errors << QString::fromUtf8(PQresultErrorField(r, PG_DIAG_SQLSTATE)) + u' '
                        + QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
            PQclear(r);
        }
        return errors.join(u'\n');
    }
    // Whether conn's statement now waits for a lock.
    bool waitsForALock(PGconn *conn)
    {
        if (!m_watch)
            m_watch = connect();
        return testsupport::waitsForALock(m_watch, QString::number(PQbackendPID(conn)));
    }

private:
    std::vector<PGconn *> m_conns;
    PGconn *m_watch = nullptr;
};

// The return has taken the copy and the loan and is held up before it writes the history; the lend
// starts then. It is told at once that the copy is locked, the return goes through, and nothing waits
// for anything the other holds.
TEST_F(TwoDesks, ALendOfACopyBeingReturnedIsToldItIsLockedAndTheReturnGoesThrough)
{
    PGconn *holder = connect();
    PGconn *returnDesk = connect();
    PGconn *lendDesk = connect();
    // a third session holds the loan's history row, which the return writes after it took the loan
    ASSERT_EQ(testsupport::runOn(holder, "begin"), QString());
    ASSERT_EQ(testsupport::runOn(holder, QStringLiteral("select 1 from lend_hist where prop_no_f = '%1' and "
                                                        "ret_date is null for update")
                                             .arg(QLatin1String(kProp))),
              QString());
    start(returnDesk, QStringLiteral("begin; ") + returnCall(QStringLiteral("D0001")) + QStringLiteral("; commit"));
    ASSERT_TRUE(waitsForALock(returnDesk));
    ASSERT_EQ(testsupport::runOn(lendDesk, "set lock_timeout = '5s'"), QString());
    start(lendDesk, QStringLiteral("begin; ") + lendCall(QStringLiteral("D0004")) + QStringLiteral("; commit"));
    const QString lent = finish(lendDesk);
    // refused without waiting, not by the time-out of a wait
    EXPECT_TRUE(lent.contains(QLatin1String("could not obtain lock on row in relation \"item\""))) << qPrintable(lent);
    ASSERT_EQ(testsupport::runOn(lendDesk, "rollback"), QString());
    ASSERT_EQ(testsupport::runOn(holder, "rollback"), QString());

    EXPECT_EQ(finish(returnDesk).toStdString(), "");
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from lend_lst where prop_no = '%1'").arg(QLatin1String(kProp))),
              QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("select book_lend_flag from item where prop_no = '%1'").arg(QLatin1String(kProp))),
              QStringLiteral("0"));
    // scanned again, the copy is lent
    start(lendDesk, lendCall(QStringLiteral("D0004")));
    EXPECT_EQ(finish(lendDesk).toStdString(), "");
}

// The same pair many times, started together: the lend finds the loan still there (refused by the key),
// finds the copy held by the return (told it is locked) or goes through after it; never a deadlock, and
// the return always goes through.
TEST_F(TwoDesks, ALendAndAReturnOfOneCopyStartedTogetherNeverDeadlock)
{
    PGconn *returnDesk = connect();
    PGconn *lendDesk = connect();
    const QStringList readers{QStringLiteral("D0001"), QStringLiteral("D0004")};
    for (int i = 0; i < 60; ++i) {
        SCOPED_TRACE(i);
        const QString holder = scalar(QStringLiteral("select cert_id from lend_lst where prop_no = '%1'")
                                          .arg(QLatin1String(kProp)));
        ASSERT_FALSE(holder.isEmpty());
        const QString next = holder == readers[0] ? readers[1] : readers[0];
        start(returnDesk, QStringLiteral("begin; ") + returnCall(holder) + QStringLiteral("; commit"));
        start(lendDesk, QStringLiteral("begin; ") + lendCall(next) + QStringLiteral("; commit"));
        const QString returned = finish(returnDesk);
        const QString lent = finish(lendDesk);
        EXPECT_EQ(returned.toStdString(), "");
        EXPECT_FALSE(lent.contains(QLatin1String("40P01"))) << qPrintable(lent);
        if (!lent.isEmpty()) {
            EXPECT_TRUE(lent.startsWith(QLatin1String("23505")) || lent.startsWith(QLatin1String("55P03")))
                << qPrintable(lent);
            ASSERT_EQ(testsupport::runOn(lendDesk, "rollback"), QString());
        }
        // lent again for the next round where the lend came too early
        if (scalar(QStringLiteral("select count(*) from lend_lst where prop_no = '%1'").arg(QLatin1String(kProp)))
            == QLatin1String("0"))
            exec(lendCall(next));
        EXPECT_EQ(scalar(QStringLiteral("select book_lend_flag from item where prop_no = '%1'")
                             .arg(QLatin1String(kProp))),
                  QStringLiteral("1"));
    }
}
}
